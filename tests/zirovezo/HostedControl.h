#pragma once

// What the tests that host the control share: registration by regsvr and the folder of rendered pictures.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

inline int regsvr(const std::string& arguments) {
    const int status = std::system((std::string(DVR_TEST_REGSVR) + " /s " + arguments).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string pngPath(const std::string& name) {
    std::filesystem::create_directories(DVR_TEST_PNG_DIR);
    return std::string(DVR_TEST_PNG_DIR) + "/" + name + ".png";
}
