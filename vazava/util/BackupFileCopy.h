#pragma once

#include <cstdint>
#include <string>

class File;

// Appends a whole file to an open backup file in chunks of 1 MiB; the bytes copied. The self-playing
// backup puts its program files in front of the storage this way. SystemException when the source
// cannot be read or the backup written.
uint64_t appendFileToBackup(const std::string& sourcePath, File& backup);
