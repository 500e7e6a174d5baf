/*
 * Starts the two zone tools as real child processes and judges them from outside, by what reaches
 * the recorder fixture, by exit status and by standard error. Program builds the child's
 * arguments, environment and descriptors, spawns it, and kills and reaps it on destruction if it
 * still runs. The first test hands over a password through a pipe and follows the login up to the
 * zone query and the video mask. The second starts the tools with bad command lines and expects
 * each to end by itself, so it waits for the exit before it reads the error text.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "ZoneFixture.h"
#include "protocol/live/LivePacketType.h"
#include "support/recorder/LoginVerifier.h"

extern char** environ;

namespace {
// A zone tool started as the main program starts it, the password written into a pipe.
class Program {
public:
    // A null password means no pipe and no added /passwdfd argument, so a test can pass its own.
    // The arguments are taken by value because one may be appended and argv later points into
    // them.
    Program(const std::string& name, std::vector<std::string> arguments, const std::string* password) {
        int pipeFds[2] = {-1, -1};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (password) {
            // With close-on-exec on both ends the child keeps just the copy made as descriptor 5.
            // If it also inherited the write end, its read would never meet the end of the data.
            EXPECT_EQ(0, ::pipe2(pipeFds, O_CLOEXEC));
            // The child inherits the read end as descriptor 5.
            posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 5);
            arguments.push_back("/passwdfd:5");
        }
        // Truncating matters: a later Program can live at the same address and so get the same
        // file name, and must not show the earlier text.
        const int errors = ::open(_errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        posix_spawn_file_actions_adddup2(&actions, errors, STDERR_FILENO);
        const std::string path = std::string(ZONECONFIG_BIN_DIR) + "/" + name;
        // argv holds bare pointers into path and arguments, so both must stay unchanged from here
        // until posix_spawn returns.
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        std::vector<std::string> env{"QT_QPA_PLATFORM=offscreen"};
        // An inherited platform setting is left out, so the child sees one QT_QPA_PLATFORM entry,
        // the offscreen one.
        for (char** e = environ; *e; ++e) {
            if (std::string(*e).rfind("QT_QPA_PLATFORM=", 0) != 0) {
                env.emplace_back(*e);
            }
        }
        std::vector<char*> envp;
        for (std::string& e : env) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        EXPECT_EQ(0, posix_spawn(&_pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()));
        posix_spawn_file_actions_destroy(&actions);
        ::close(errors);
        // The parent drops its read end, since the child has its own copy, then writes and closes
        // the write end so that the reader sees end of file.
        if (password) {
            ::close(pipeFds[0]);
            EXPECT_EQ(static_cast<ssize_t>(password->size()), ::write(pipeFds[1], password->data(), password->size()));
            ::close(pipeFds[1]);
        }
    }
    // _pid is positive just while the child has not been reaped, so a process id that the system
    // may have given to another process is never killed.
    ~Program() {
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            wait();
        }
    }
    // Blocks without a time limit and retries when a signal interrupts the wait. Returns the exit
    // code, or -1 when the child was ended by a signal. Call it once per child: afterwards _pid is
    // -1, which waitpid takes as any child.
    int wait() {
        int status = 0;
        while (::waitpid(_pid, &status, 0) < 0 && errno == EINTR) {
        }
        _pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Call after wait(), because until the child has ended the file may hold part of its text. A
    // file that cannot be opened gives an empty string.
    std::string errors() {
        std::string text;
        if (FILE* file = std::fopen(_errorPath.c_str(), "r")) {
            char buffer[512];
            size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
                text.append(buffer, n);
            }
            std::fclose(file);
        }
        return text;
    }

private:
    pid_t _pid = -1;
    // Process id and object address together keep apart the files of programs that live at the
    // same time.
    std::string _errorPath = "/tmp/zoneconfig-errors-" + std::to_string(::getpid()) + "-" +
                             std::to_string(reinterpret_cast<uintptr_t>(this));
};

// Writes the high half of a byte first, so 0x4F becomes "4f". Reading through unsigned char keeps
// bytes above 0x7F from giving a negative index.
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}
} // namespace

TEST(ProgramTest, ToolsLogInWithThePipedPasswordAndAskForTheirZone) {
    struct Case {
        const char* program;
        uint8_t algorithm;
        int encryptionType;
        uint16_t zonePacket;
        std::vector<uint8_t> query;
    };
    // Algorithm 0 goes with a 16-byte digest and 1 with 32 bytes. The last case pairs algorithm 0
    // with type 2 and is the one whose login must fail.
    for (const Case& c : {Case{"Dovazoredo", 0, 0, LIVE_MESSAGE_PRIVACY_ZONE, {1, 3, 0, 0}},
                          Case{"Zezavovozu", 1, 0, LIVE_MESSAGE_MOTION_ZONE, {1, 3, 0, 0, 0, 0, 0, 0}},
                          Case{"Dovazoredo", 1, 2, LIVE_MESSAGE_PRIVACY_ZONE, {1, 3, 0, 0}},
                          Case{"Zezavovozu", 0, 2, LIVE_MESSAGE_MOTION_ZONE, {1, 3, 0, 0, 0, 0, 0, 0}}}) {
        RecorderConfig config;
        config.algorithm = c.algorithm;
        config.password = "s3cret pass";
        ZoneRecorderFixture fixture;
        fixture.recorder.setConfig(config);
        // Type 2 carries the recorder's stored digest as 64 hexadecimal characters.
        const std::string password =
            c.encryptionType == 2 ? hex(saltedDigest(config.password, config.saltBytes, c.algorithm)) + std::string(
                                        c.algorithm == 0 ? 32 : 0, '0')
                                  : config.password;
        Program program(c.program,
                        {"/addr:127.0.0.1", "/port:" + std::to_string(fixture.recorder.port()), "/user:admin",
                         "/enctype:" + std::to_string(c.encryptionType), "/camera:3"},
                        &password);
        RecorderConnection* connection = fixture.recorder.connection(0, std::chrono::seconds(20));
        ASSERT_NE(nullptr, connection) << c.program;
        // Either outcome ends the wait, so a refused login is judged at once instead of after 20
        // seconds.
        ASSERT_TRUE(waitUntil([&] { return connection->loggedIn() || connection->lastLogin().result != 0; },
                              std::chrono::seconds(20)));
        const LoginCheck login = connection->lastLogin();
        // The 16-byte digest gives 32 hexadecimal characters, and 32 zeros bring it to the 64 that
        // type 2 takes.
        if (c.encryptionType == 2 && c.algorithm == 0) {
            // A SHA-256-sized stored digest does not fit an MD5 recorder: the login fails with its reason.
            EXPECT_NE(1, login.result) << c.program;
            continue;
        }
        EXPECT_EQ(1, login.result) << c.program << " type " << c.encryptionType;
        EXPECT_EQ(c.algorithm == 0 ? 16 : 32, login.passwordDigestSize);
        EXPECT_EQ(c.query, fixture.bodies(c.zonePacket, 1, 0).at(0)) << c.program;
        // The mask has the bit of camera 3 alone, 1 << 3 = 8, sent with the high byte first.
        EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 8}), fixture.bodies(LIVE_MESSAGE_VIDEO_MASK, 1, 0).at(0));
    }
}

TEST(ProgramTest, RefusedCommandLinesEndWithStatus2BeforeAnyWindow) {
    struct Case {
        std::vector<std::string> arguments;
        const char* reason;
    };
    // The values lie just outside the range, such as camera 256 and port 65536, or are missing.
    // The upper-case switch with a dash shows that a password is refused in that spelling too.
    for (const Case& c : {Case{{"/addr:127.0.0.1", "/port:9000", "/passwd:1234", "/camera:0"}, "pipe"},
                          Case{{"/addr:127.0.0.1", "-PASSWD:1234", "/port:9000"}, "pipe"},
                          Case{{"/addr:127.0.0.1", "/port:9000", "/camera:256"}, "camera"},
                          Case{{"/addr:127.0.0.1", "/port:65536"}, "port"},
                          Case{{"/addr:127.0.0.1"}, "port"},
                          // A descriptor that is no number is refused, not read as standard input.
                          Case{{"/addr:127.0.0.1", "/port:9000", "/passwdfd:x1"}, "\"x1\" is not a number"},
                          Case{{"/addr:127.0.0.1", "/port:9000", "/passwdfd:"}, "\"\" is not a number"},
                          Case{{"/addr:127.0.0.1", "/port:9000", "/passwdfd:-1"}, "is not a number"}}) {
        for (const char* name : {"Dovazoredo", "Zezavovozu"}) {
            Program program(name, c.arguments, nullptr);
            // wait() comes before errors() so that the text is complete. A tool that accepted the
            // line and kept running would hold the test here.
            EXPECT_EQ(2, program.wait()) << name << " " << c.arguments.back();
            EXPECT_NE(std::string::npos, program.errors().find(c.reason)) << program.errors();
        }
    }
}
