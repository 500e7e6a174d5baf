#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModalDriver.h"
#include "support/TempDir.h"

// A program folder of the test beside the built programs: "app.ini", the language files and the theme
// copied, the control library, the registration tool and the program linked; the user's folders in a
// temporary folder. The real application object runs on it in the test's process.
class ProgramFixture : public ::testing::Test {
public:
    ProgramFixture();
    ~ProgramFixture() override;

    // Runs the application with the arguments (after the program's name); its exit status.
    int runProgram(const std::vector<std::string>& arguments);
    // A pipe whose read end the program gets as "/passwdfd:N" with the text written and the write end
    // closed; the argument.
    std::string passwordArgument(const std::string& text);

    // A fresh program folder and fresh user folders.
    void makeProgramFolder();
    // Rewrites "app.ini" of the program folder.
    void writeIni(const std::string& text);
    // Replaces the registration tool by a script.
    void replaceRegistrationTool(const std::string& script);

    std::string dataFile(const std::string& name) const { return _root.file("data") + "/bin/" + name; }
    const std::string& bin() const { return _bin; }
    std::string pngPath(const std::string& name) const;

    static std::string defaultIni();

    TempDir _root;
    std::string _bin;
    ModalDriver _driver;
};
