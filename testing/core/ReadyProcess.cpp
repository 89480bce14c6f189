/*
 * Starts a program with its standard output on a pipe and reads that pipe until the first line
 * break. The constructor does the whole exchange and keeps only that line, which Ports later
 * splits into numbers; the destructor ends the process.
 */
#include "testing/core/ReadyProcess.h"

#include <csignal>
#include <sstream>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qzr::testing {

// Taken by value because argv needs writable strings. The first argument must be the program's
// path, as posix_spawn does not search PATH.
ReadyProcess::ReadyProcess(std::vector<std::string> arguments) {
    int pipeEnds[2];
    if (arguments.empty() || ::pipe(pipeEnds) != 0) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        // After a failed spawn the value of _pid is unspecified, and the destructor signals any
        // positive one.
        _pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    std::string text;
    pollfd wait{pipeEnds[0], POLLIN, 0};
    while (_pid > 0 && text.find('\n') == std::string::npos && ::poll(&wait, 1, 60000) > 0) {
        char buffer[256];
        const ssize_t read = ::read(pipeEnds[0], buffer, sizeof buffer);
        // Zero means the program closed its output without finishing a line; ReadyLine then stays
        // empty, even if part of a line came.
        if (read <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(read));
    }
    ::close(pipeEnds[0]);
    const auto end = text.find('\n');
    if (end != std::string::npos) {
        _line = text.substr(0, end);
    }
}

ReadyProcess::~ReadyProcess() {
    if (_pid > 0) {
        ::kill(_pid, SIGTERM);
        int status = 0;
        ::waitpid(_pid, &status, 0);
    }
}

std::vector<int> ReadyProcess::Ports() const {
    std::istringstream words(_line);
    std::string word;
    words >> word;
    std::vector<int> ports;
    while (words >> word) {
        try {
            ports.push_back(std::stoi(word));
        } catch (const std::exception&) {
            // Keeps the positions: "ready 8080 - 8443" gives 8080, 0, 8443.
            ports.push_back(0);
        }
    }
    return ports;
}

}  // namespace qzr::testing
