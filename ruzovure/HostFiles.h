#pragma once

#include <string>

// The folder of the process's main program (not of this library); empty when it cannot be had.
std::string HostProgramFolder();

// The file's bytes up to the first zero byte, read as narrow text and made wide; empty when the
// file is missing or cannot be read. Others may read the file meanwhile.
std::u16string ReadTextFile(const std::string& path);
