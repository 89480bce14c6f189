#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qzr::core {

// The program's command line. An option is written "--name value", "--name=value", "-name value" or
// "-name=value"; names are matched exactly as spelled below. An option that takes a value takes the next
// argument even when it starts with "-" (a negative width), unless that argument looks like an option
// (IsOption): then the value is missing, and "--name=value" is the way to give such a value. Arguments we do
// not know are kept in UnknownArguments and otherwise ignored, because hosts and launchers pass options of
// their own. A value that does not parse, a missing value, a value given to a switch, or an option given
// twice is an error (FormatError for a value that is not a number of the option's type, ArgumentError
// otherwise); nothing is partly filled in then, since the constructor throws.
class CommandLineHelper {
public:
    CommandLineHelper() = default;
    // The arguments without the program name.
    explicit CommandLineHelper(std::span<const std::string> arguments);

    std::optional<std::string> ModelPath;           // "model": the start-up link query
    std::optional<std::uint16_t> ApiTcpPort;        // "apitcpport"
    std::optional<std::string> BaseDirectory;       // "baseDirectory"
    std::optional<std::string> ParentHwnd;          // "parentHWND": the host window we are embedded in
    std::optional<std::string> QzrInstanceId;       // "instanceId"
    std::optional<std::int16_t> Width;              // "width"
    std::optional<std::int16_t> Height;             // "height"
    std::optional<std::uint16_t> ForceDeviceIndex;  // "force-device-index"
    std::optional<std::string> LogFile;             // "logFile"

    // Switches of the Windows graphics and crash handling; accepted and ignored elsewhere.
    bool ForceDriverTypeWarp = false;  // "force-driver-type-warp"
    bool ForceD3D11 = false;           // "force-d3d11"
    bool SilentCrashes = false;        // "silent-crashes"

    std::vector<std::string> UnknownArguments;

    // Whether an argument reads as an option rather than as a value: anything starting with "--", and our
    // options written with one "-".
    static bool IsOption(std::string_view argument);

    // The arguments with every occurrence of the option `name` left out, its value too (given after "="
    // or as the next argument), and everything else as it stands.
    static std::vector<std::string> WithoutOption(std::span<const std::string> arguments,
                                                  std::string_view name);

    // One entry per option, in table order, for the help text.
    struct OptionHelp {
        std::string_view name;
        std::string_view value;  // "N", "PATH", ...; empty for a switch
        std::string_view meaning;
    };
    static std::vector<OptionHelp> Help();

    // The options that were given, in the order of the table above, as (name, value) with the value as
    // text ("true" for a switch). For start-up logging.
    std::vector<std::pair<std::string, std::string>> GivenOptions() const;
};

}  // namespace qzr::core
