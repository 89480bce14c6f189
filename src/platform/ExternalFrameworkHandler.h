#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qzr::platform {

// Encodes the availability probe and reads its answer. The message schema belongs to the model file
// layer, which installs the real codec; the handler itself moves byte blocks only.
class IExternalFrameworkCodec {
public:
    virtual ~IExternalFrameworkCodec() = default;
    // The probe message, encoded.
    virtual std::vector<std::uint8_t> EncodeTestMessage() const = 0;
    // The `Available` flag of a probe answer; none when the block is another message.
    virtual std::optional<bool> DecodeTestResult(std::span<const std::uint8_t> reply) const = 0;
};

// The channel to the native framework library of a program that hosts the viewer. The library is only
// ever loaded from the installation folder or from an absolute path that the settings give, so a file
// dropped into the working directory or another user-writable relative place is never run.
//
// Calls are made from one thread at a time; replies arrive on the calling thread before the call
// returns.
class ExternalFrameworkHandler {
public:
    struct Options {
        // Where the program is installed; empty: the folder of the running executable.
        std::filesystem::path installationFolder;
        // A library file to load instead of the installation folder's; must be absolute.
        std::optional<std::filesystem::path> libraryPath;
        // The application data folder the host's framework folder is found from; empty: the
        // installation folder.
        std::filesystem::path applicationDataFolder;
        std::shared_ptr<const IExternalFrameworkCodec> codec;
    };

    static constexpr std::string_view LibraryName = "ExternalFrameworkNative";

    // Replaces the options; unloads a library loaded before and clears the availability flag.
    static void Configure(Options options);

    // Loads the library and passes it the search path of the host's framework. Logs
    // "Initializing ExternalFramework...", "ExternalFramework searchPath: <path>" and
    // "Initializing ExternalFramework done.". False when no library could be loaded.
    static bool Initialize();

    // Whether the host's framework is present and takes requests (set by TestAvailability).
    static bool IsAvailable();
    // Sends the probe and returns (and keeps as IsAvailable) the Available flag of its answer, false
    // for any other answer or a failure, which is logged.
    static bool TestAvailability();

    // Hands an encoded message to the host. Each reply block goes to resultAction; a resultAction that
    // fails is logged and the block is reported to the host as not taken. The host's error texts are
    // logged as "ExternalFramework error: " and a line break before the text.
    // Throws NotSupportedError "ExternalFramework is not available on this platform." while the
    // framework is not available, and an error naming typeName when the host refuses the message.
    static void HandleMessage(std::string_view typeName, std::span<const std::uint8_t> message,
                              const std::function<void(std::span<const std::uint8_t>)>& resultAction);

    // The library file that Initialize loads with the current options (for diagnostics); empty when
    // the options name no acceptable file.
    static std::filesystem::path LibraryFile();
};

}  // namespace qzr::platform
