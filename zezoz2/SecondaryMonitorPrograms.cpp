/*
 * Chooses, starts and ends the programs for the second monitor. commandLine only turns a setting
 * into a program name and switches; start adds the folder and, where needed, the password, and
 * keeps the running child in _children. endAll, which the destructor also calls, ends the children
 * and empties the list, so calling it again does nothing.
 */
#include "zezoz2/SecondaryMonitorPrograms.h"

#include "oem/Oem.h"
#include "oem/OemCode.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/ChildProcess.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/DebugSink.h"
#include "platform/sys/ProcessStart.h"
#include "zezoz2/ProgramState.h"

using platform::sys::ChildProcess;

std::optional<SecondaryMonitorPrograms::CommandLine>
SecondaryMonitorPrograms::commandLine(int32_t setting, const Oem& edition, int32_t editionCode, const std::string& user) {
    CommandLine line;
    if (setting == 1 || setting == 2) {
        line.program = edition.exeFileName();
        // For setting 1 and user "ann" the full list is /run:slave, /service:live, /user:ann,
        // /monitor:secondary and, except in the kOemBIRCH edition, /window:max.
        line.arguments = {"/run:slave", setting == 1 ? "/service:live" : "/service:playback", "/user:" + user};
        line.takesPassword = true;
    } else if (setting == 3) {
        line.program = edition.callbackExeFileName();
    } else {
        return std::nullopt;
    }
    line.arguments.push_back("/monitor:secondary");
    if (editionCode != kOemBIRCH) {
        line.arguments.push_back("/window:max");
    }
    return line;
}

SecondaryMonitorPrograms::SecondaryMonitorPrograms() = default;

SecondaryMonitorPrograms::~SecondaryMonitorPrograms() {
    endAll();
}

void SecondaryMonitorPrograms::start(int32_t setting, const std::string& user, const std::string& password) {
    // Programs are started by their full path in the program folder, never looked up.
    const OemIdentifier& identifier = *OemIdentifier::getInstance();
    const std::optional<CommandLine> line = commandLine(setting, *identifier.getOem(), identifier.getCode(), user);
    if (!line) {
        return;
    }
    const std::string folder = ProgramState::programFolder();
    const std::string path = folder + "/" + platform::sys::linuxFileName(platform::sys::wideToUtf8(line->program));
    std::optional<platform::sys::PipedSecret> secret;
    if (line->takesPassword) {
        // The password travels on a pipe and not among the arguments, because other processes can
        // read a process's command line.
        secret = platform::sys::PipedSecret{"/passwdfd:", password};
    }
    std::unique_ptr<ChildProcess> child = ChildProcess::start(path, line->arguments, folder, secret);
    if (secret) {
        // This copy of the password is overwritten before the result is looked at, so that it also
        // happens when the program did not start.
        secret->secret.assign(secret->secret.size(), '\0');
    }
    if (!child) {
        platform::sys::debugOutput(("Secondary monitor program not started: " + path + "\n").c_str());
        return;
    }
    _children.push_back(std::move(child));
}

void SecondaryMonitorPrograms::endAll() {
    for (const std::unique_ptr<ChildProcess>& child : _children) {
        child->end();
    }
    _children.clear();
}

int32_t SecondaryMonitorPrograms::processId(size_t index) const {
    // An index that is not below size() makes at() throw std::out_of_range.
    return static_cast<int32_t>(_children.at(index)->id());
}
