#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qzr::core {

class CommandLineHelper;

// How numbers shown to the user are written and read. The program always uses the invariant culture.
struct CultureInformation {
    std::string_view Name;  // empty for the invariant culture
    std::string_view NumberDecimalSeparator;
    std::string_view NumberGroupSeparator;
};

// Values of the running application that the start screen, the command line and start-up write and that
// code everywhere reads. They live on the main thread, except ApiTcpPort, which the command server also
// writes from its network threads.
class Globals {
public:
    static constexpr std::int32_t DefaultApiTcpPort = 40123;

    // The path or address of the loaded model package as opened; empty while none is loaded.
    static inline std::string LoadedProjectPath;
    static inline bool CommandLineInitiated = false;
    static inline std::atomic<std::int32_t> ApiTcpPort{DefaultApiTcpPort};
    // Runs inside a host window; a quit request then goes ahead at once.
    static inline bool IsEmbeddedWindow = false;
    static inline std::optional<std::string> QzrInstanceId;
    static inline std::int32_t StartupWindowWidth = 0;
    static inline std::int32_t StartupWindowHeight = 0;
    // The graphics device index forced on the command line.
    static inline std::int32_t ForceDeviceIndex = 0;
    // The launcher's base directory, trimmed; none when the option is absent or blank.
    static inline std::optional<std::string> BaseDirectory;

    // The invariant culture: "." between the integer and the fraction, "," between digit groups.
    static const CultureInformation& UiCultureInformation();

    // Takes over what the command line says about the running application: the API port; an embedded
    // window when a parent window handle that is not blank is given; the base directory and the
    // instance identifier trimmed, when not blank; the start-up window size and the device index.
    // Options that are absent leave their value as it is. The model path is not a global: the caller
    // hands it on as the start-up query.
    static void ApplyCommandLine(const CommandLineHelper& commandLine);

    // Back to the values the program starts with.
    static void Reset();
};

}  // namespace qzr::core
