#pragma once

// Runs a shell command for a test that checks our output with another program.

#include <cstddef>
#include <cstdio>
#include <string>

namespace qzr::testing {

// Everything the command wrote to its standard output, byte for byte. `status`, when given, receives its
// exit status as pclose gives it, or -1 when no shell could be started. Standard error goes to the
// test's own unless the command redirects it.
inline std::string CommandOutput(const std::string& command, int* status = nullptr) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        if (status != nullptr) {
            *status = -1;
        }
        return output;
    }
    char buffer[4096];
    for (std::size_t read = 0; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, read);
    }
    const int result = pclose(pipe);
    if (status != nullptr) {
        *status = result;
    }
    return output;
}

// Everything the command wrote, standard output and standard error together, with its exit status.
inline std::string RunCommand(const std::string& command, int& status) {
    return CommandOutput(command + " 2>&1", &status);
}

}  // namespace qzr::testing
