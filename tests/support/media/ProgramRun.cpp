/*
 * Forks and executes a program with one of its streams led into a pipe, collects the output until
 * end of file and only then waits for the exit status, since a child facing a full, unread pipe
 * would block.
 */
#include "ProgramRun.h"

#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

ProgramResult runProgram(const std::vector<std::string>& arguments, int stream) {
    int ends[2];
    if (pipe(ends) != 0)
        throw std::runtime_error("pipe failed");
    pid_t child = fork();
    if (child == 0) {
        dup2(ends[1], stream);
        close(ends[0]);
        close(ends[1]);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails; the nonzero status makes succeeded false.
        _exit(127);
    }
    // While the parent held this end open, read would never report end of file.
    close(ends[1]);
    ProgramResult result;
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
        result.output.append(buffer, std::size_t(n));
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    result.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}
