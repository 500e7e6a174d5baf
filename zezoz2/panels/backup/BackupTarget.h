#pragma once

#include <string>

// Whether a backup cannot be written into the folder: it sits on a read-only mount or on an optical disc's
// file system (ISO 9660, UDF). A folder that cannot be looked at is not refused here.
bool isUnwritableBackupFolder(const std::string& folder);
