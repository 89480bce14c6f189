#pragma once

// The registry of the TCP ports of all running viewer instances: a JSON array of ports in a file that
// every instance opens exclusively, adds its port to at start and removes it from at the end.
//
// The file lives in "Skelvane/PortRegistry" under the user's runtime folder ($XDG_RUNTIME_DIR), or
// under the temporary folder where there is none. A folder that is not the user's own (pre-created by
// someone else in a shared temporary folder) and a registry that is a symbolic link are refused.

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

namespace qzr::shared {

class PortList {
public:
    using ErrorCallback = std::function<void(const std::exception&)>;

    struct Options {
        std::filesystem::path Folder;  // the folder that holds the file "PortRegistry"
        int Attempts = 11;
        std::chrono::milliseconds RetryDelay{100};
        // Waits between attempts; the thread sleeps unless a caller (a test) says otherwise.
        std::function<void(std::chrono::milliseconds)> Wait;
    };
    static Options DefaultOptions();
    // The registry file in the options' folder.
    static std::filesystem::path FilePath(const Options& options);

    static constexpr std::uint64_t MaxPort = 65535;
    // The ports of a registry's text. Text that is no JSON array, and entries that are no whole number
    // from 0 to MaxPort, are reported to onError and left out.
    static std::vector<std::int32_t> ParsePorts(std::string_view content, const ErrorCallback& onError);

    static void AddPort(std::int32_t port, const ErrorCallback& onError);
    static void RemovePort(std::int32_t port, const ErrorCallback& onError);
    static void AddPort(std::int32_t port, const ErrorCallback& onError, const Options& options);
    static void RemovePort(std::int32_t port, const ErrorCallback& onError, const Options& options);
};

}  // namespace qzr::shared
