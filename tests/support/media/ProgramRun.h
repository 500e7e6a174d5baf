#pragma once

#include <string>
#include <vector>

// What a program wrote on the stream it was asked for, and whether it exited with 0.
struct ProgramResult {
    bool succeeded = false;
    std::string output;
};

// Runs a program without a shell, reading what it writes on `stream` (STDOUT_FILENO or STDERR_FILENO);
// std::runtime_error when no pipe can be made.
ProgramResult runProgram(const std::vector<std::string>& arguments, int stream);
