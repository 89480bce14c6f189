#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace qzr::testing {

// A helper program of a test (a loopback stand-in of a server, say), started with its arguments; the
// constructor blocks until the program prints its first line ("ready <port> ...") or a minute has passed.
// The program is stopped (SIGTERM) and waited for when the object goes.
class ReadyProcess {
public:
    explicit ReadyProcess(std::vector<std::string> arguments);
    ~ReadyProcess();
    ReadyProcess(const ReadyProcess&) = delete;
    ReadyProcess& operator=(const ReadyProcess&) = delete;

    // The first line, without its line break; empty when the program never said it.
    const std::string& ReadyLine() const { return _line; }
    // The words of the ready line after the first, as numbers (0 where a word is none).
    std::vector<int> Ports() const;

private:
    pid_t _pid = -1;
    std::string _line;
};

}  // namespace qzr::testing
