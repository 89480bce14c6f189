#pragma once

// Runs a shell command for a test that checks our output with another program, and gives everything
// the command wrote (standard output and standard error) with its exit status.

#include <cstdio>
#include <string>

namespace qzr::testing {

inline std::string RunCommand(const std::string& command, int& status) {
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    char buffer[4096];
    while (pipe != nullptr && fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    status = pipe != nullptr ? pclose(pipe) : -1;
    return output;
}

}  // namespace qzr::testing
