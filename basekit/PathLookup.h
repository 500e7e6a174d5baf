#pragma once

#include <string>

// Windows file names match without regard to case. The path of the existing entry that the given path
// names that way: the path itself when it exists as written; otherwise each folder and name is matched
// without regard to case, and the part from the first one that matches nothing stays as written (so a
// new file lands in the existing folder). Case folds by Unicode upper case.
std::string lookupPath(const std::string& path);
