/*
 * Builds a temporary program folder with its user folders and runs the application object on them
 * inside the test's process. The constructor points the XDG variables at the temporary root and
 * fills it. A test may then change the ini file or the registration tool before it calls
 * runProgram, which reads whatever is there at that moment.
 */
#include "ProgramFixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "zezoz2/Zezoz2App.h"

namespace fs = std::filesystem;

ProgramFixture::ProgramFixture() {
    _bin = _root.file("bin");
    setenv("XDG_DATA_HOME", _root.file("data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", _root.file("config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", _root.file("run").c_str(), 1);
    makeProgramFolder();
}

void ProgramFixture::makeProgramFolder() {
    // Old folders go first, because the copies and links below fail on names that already exist.
    for (const char* folder : {"bin", "data", "config", "run"}) {
        fs::remove_all(_root.file(folder));
    }
    fs::create_directories(_bin);
    const fs::path built(DVR_BIN_DIR);
    fs::copy(built / "lang", _bin + "/lang", fs::copy_options::recursive);
    fs::copy(built / "lnf", _bin + "/lnf", fs::copy_options::recursive);
    for (const char* file : {"libZirovezo.so", "regsvr", "Zezoz2"}) {
        fs::create_symlink(built / file, _bin + "/" + file);
    }
    writeIni(defaultIni());
    fs::create_directories(_root.file("run"));
    // The XDG rules ask for a runtime folder that its owner alone can enter.
    fs::permissions(_root.file("run"), fs::perms::owner_all);
}

ProgramFixture::~ProgramFixture() = default;

std::string ProgramFixture::defaultIni() {
    return "[ZEZOZ2]\nLanguage=lang\nLnf=lnf/zezoz2\n\n[IMS]\nAddress1=\nPort1=\nAddress2=\nPort2=\n";
}

void ProgramFixture::writeIni(const std::string& text) {
    // The GPS map service stays on loopback: a refused port unless the test gives its own.
    const std::string gps = text.find("[GPS]") == std::string::npos
                                ? "\n[GPS]\nTileAddress=http://127.0.0.1:1/{z}/{x}/{y}.png\nCheckHost=127.0.0.1\nCheckPort=1\n"
                                : "";
    std::ofstream(_bin + "/app.ini", std::ios::trunc) << text << gps;
}

void ProgramFixture::replaceRegistrationTool(const std::string& script) {
    // The name is a link to the built tool. Without this removal the stream would write through
    // the link into the built file.
    fs::remove(_bin + "/regsvr");
    std::ofstream(_bin + "/regsvr") << "#!/bin/sh\n" << script << "\n";
    fs::permissions(_bin + "/regsvr", fs::perms::owner_all);
}

int ProgramFixture::runProgram(const std::vector<std::string>& arguments) {
    std::vector<std::string> texts = {_bin + "/Zezoz2"};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of texts, so texts must not grow or change after this
    // loop.
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    Zezoz2App application(_bin);
    return application.run(static_cast<int>(texts.size()), argv.data());
}

std::string ProgramFixture::passwordArgument(const std::string& text) {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    // Nobody reads yet, so the text has to fit into the pipe's buffer or the write would block.
    EXPECT_EQ(::write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(ends[1]);
    return "/passwdfd:" + std::to_string(ends[0]);
}

std::string ProgramFixture::pngPath(const std::string& name) const {
    fs::create_directories(DVR_TEST_PNG_DIR);
    return std::string(DVR_TEST_PNG_DIR) + "/" + name + ".png";
}
