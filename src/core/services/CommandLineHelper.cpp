/*
 * Parses the program's arguments into typed fields by means of one table of options, which also
 * drives the help text and the list of given options. The constructor splits each argument into a
 * name and an optional inline value, looks the name up in the table and lets the matching row's
 * store function convert the text and fill its field. Help reads the rows' texts, while
 * GivenOptions runs their show functions on a filled object. IsOption decides where a value ends
 * and an option begins, and both the constructor and WithoutOption rely on it, so they agree on
 * which argument is a value.
 */
#include "core/services/CommandLineHelper.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "base/Ascii.h"
#include "base/Errors.h"

namespace qzr::core {

namespace {

enum class Kind { Value, Switch };

// One row of the table. The views point at string literals, so they stay valid for the whole run.
struct Option {
    std::string_view name;
    Kind kind;
    std::string_view value;    // what the value is, for the help text ("N", "PATH"); empty for a switch
    std::string_view meaning;  // one line for the help text
    // Stores the parsed value; `text` is the raw value, empty for a switch.
    std::function<void(CommandLineHelper&, std::string_view name, std::string_view text)> store;
    // Gives the field's value as text, or nullopt when the option was not given, which keeps it
    // out of GivenOptions.
    std::function<std::optional<std::string>(const CommandLineHelper&)> show;
};

// A whole number the way the invariant culture reads one: white space around it, an optional sign,
// decimal digits only.
template <typename T>
T ParseNumber(std::string_view name, std::string_view text) {
    // Quotes the raw text, not the trimmed digits, so the message shows what was typed. It never
    // returns; the return type only lets callers write "return fail()".
    const auto fail = [&]() -> T {
        throw base::FormatError("Option '" + std::string(name) + "' needs a whole number from " +
                                std::to_string(std::numeric_limits<T>::min()) + " to " +
                                std::to_string(std::numeric_limits<T>::max()) + ", got '" +
                                std::string(text) + "'.");
    };
    std::string_view digits = text;
    while (!digits.empty() && base::Ascii::IsSpace(digits.front())) {
        digits.remove_prefix(1);
    }
    while (!digits.empty() && base::Ascii::IsSpace(digits.back())) {
        digits.remove_suffix(1);
    }
    // At most one sign is taken: "+-5" leaves "-5", whose "-" then fails the digit check.
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    // Catches empty text, white space alone and a lone sign, which would otherwise pass the loop
    // below as 0.
    if (digits.empty()) {
        return fail();
    }
    // Accumulate as a wide magnitude and stop as soon as it leaves the range, so long inputs cannot wrap.
    constexpr std::int64_t limit = 1 << 20;
    // The cap of 1048576 lies above the range of both 16-bit types in use; a T with a wider range
    // needs a higher cap. For "99999999" the loop stops at the seventh digit, with magnitude
    // 9999999.
    std::int64_t magnitude = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return fail();
        }
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit) {
            return fail();
        }
    }
    // The sign is applied before the range check, so "-32768" fits std::int16_t although 32768
    // does not, and "-0" is a valid 0 for an unsigned type.
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) {
        return fail();
    }
    return static_cast<T>(value);
}

template <typename T>
std::optional<std::string> ShowNumber(const std::optional<T>& value) {
    return value ? std::optional<std::string>(std::to_string(*value)) : std::nullopt;
}

// An unset switch gives nullopt rather than "false", so GivenOptions lists just the switches that
// were set.
std::optional<std::string> ShowSwitch(bool on) {
    return on ? std::optional<std::string>("true") : std::nullopt;
}

// The field is a template argument, so the lambdas need no capture and each row is bound to its
// member at compile time. The text is copied into a string because the view points into the
// caller's arguments.
template <std::optional<std::string> CommandLineHelper::*Field>
Option TextOption(std::string_view name, std::string_view value, std::string_view meaning) {
    return {name,
            Kind::Value,
            value,
            meaning,
            [](CommandLineHelper& helper, std::string_view, std::string_view text) {
                helper.*Field = std::string(text);
            },
            [](const CommandLineHelper& helper) { return helper.*Field; }};
}

// T must match the field's own type, since it sets both the accepted range and the range named in
// the error message.
template <typename T, std::optional<T> CommandLineHelper::*Field>
Option NumberOption(std::string_view name, std::string_view meaning) {
    return {name,
            Kind::Value,
            "N",
            meaning,
            [](CommandLineHelper& helper, std::string_view optionName, std::string_view text) {
                helper.*Field = ParseNumber<T>(optionName, text);
            },
            [](const CommandLineHelper& helper) { return ShowNumber(helper.*Field); }};
}

template <bool CommandLineHelper::*Field>
Option SwitchOption(std::string_view name, std::string_view meaning) {
    return {name,
            Kind::Switch,
            {},
            meaning,
            [](CommandLineHelper& helper, std::string_view, std::string_view) { helper.*Field = true; },
            [](const CommandLineHelper& helper) { return ShowSwitch(helper.*Field); }};
}

// Built on first use and never changed afterwards, so the addresses of its rows are stable; the
// constructor uses them to recognise an option. Row order is the order of Help and GivenOptions.
const std::vector<Option>& Options() {
    static const std::vector<Option> options = {
        TextOption<&CommandLineHelper::ModelPath>(
            "model", "PATH", "the model package to open: a folder, a web address or a link"),
        NumberOption<std::uint16_t, &CommandLineHelper::ApiTcpPort>("apitcpport",
                                                                    "the local TCP port of the command API"),
        TextOption<&CommandLineHelper::BaseDirectory>("baseDirectory", "PATH",
                                                      "the folder of the program that started the viewer"),
        TextOption<&CommandLineHelper::ParentHwnd>("parentHWND", "ID",
                                                   "the host window to show the viewer in"),
        TextOption<&CommandLineHelper::QzrInstanceId>("instanceId", "ID", "this viewer's name for its host"),
        NumberOption<std::int16_t, &CommandLineHelper::Width>("width", "the width of the window or picture"),
        NumberOption<std::int16_t, &CommandLineHelper::Height>("height",
                                                               "the height of the window or picture"),
        NumberOption<std::uint16_t, &CommandLineHelper::ForceDeviceIndex>(
            "force-device-index", "the graphics adapter to use, counted from 0"),
        TextOption<&CommandLineHelper::LogFile>("logFile", "FILE",
                                                "also write the log to FILE (its folder must exist)"),
        SwitchOption<&CommandLineHelper::ForceDriverTypeWarp>("force-driver-type-warp",
                                                              "accepted for Windows hosts; no effect here"),
        SwitchOption<&CommandLineHelper::ForceD3D11>("force-d3d11",
                                                     "accepted for Windows hosts; no effect here"),
        SwitchOption<&CommandLineHelper::SilentCrashes>("silent-crashes",
                                                        "accepted for Windows hosts; no effect here"),
    };
    return options;
}

// Both views point into the argument that was split, which must outlive them. "--model=" has an
// inline value that is empty, while "--model" has none, and the next argument is then looked at.
struct Split {
    std::string_view name;
    std::optional<std::string_view> inlineValue;
};

// "--name=value" or "-name" → name and the value after "=", if any; not an option → empty name.
Split SplitOption(std::string_view argument) {
    if (argument.size() < 2 || argument[0] != '-') {
        return {};
    }
    // One or two leading dashes are removed, no more: "---width" gives the name "-width", which
    // matches no row. "--" gives an empty name.
    std::string_view body = argument.substr(argument[1] == '-' ? 2 : 1);
    // The first "=" splits, so "--model=a=b" gives "model" and "a=b".
    if (const auto equals = body.find('='); equals != std::string_view::npos) {
        return {body.substr(0, equals), body.substr(equals + 1)};
    }
    return {body, std::nullopt};
}

const Option* FindOption(std::string_view name) {
    for (const Option& option : Options()) {
        if (option.name == name) {
            return &option;
        }
    }
    return nullptr;
}

}  // namespace

// Walks the arguments once, from left to right. An unknown option takes no value with it: in
// "--other 5" both arguments end up in UnknownArguments.
CommandLineHelper::CommandLineHelper(std::span<const std::string> arguments) {
    std::vector<const Option*> seen;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const Split split = SplitOption(argument);
        const Option* option = split.name.empty() ? nullptr : FindOption(split.name);
        if (!option) {
            UnknownArguments.push_back(argument);
            continue;
        }
        const std::string name(option->name);
        // Compares table rows, not spellings, so "--width 1 -width=2" counts as the same option
        // twice.
        if (std::find(seen.begin(), seen.end(), option) != seen.end()) {
            throw base::ArgumentError("Option '" + name + "' is given more than once.");
        }
        seen.push_back(option);

        if (option->kind == Kind::Switch) {
            if (split.inlineValue) {
                throw base::ArgumentError("Option '" + name + "' takes no value.");
            }
            option->store(*this, name, {});
            continue;
        }
        std::string_view value;
        if (split.inlineValue) {
            value = *split.inlineValue;
        } else if (i + 1 < arguments.size() && !IsOption(arguments[i + 1])) {
            // Advancing i consumes the value, so the next round does not examine it as an argument
            // of its own.
            value = arguments[++i];
        } else {
            throw base::ArgumentError("Option '" + name + "' needs a value.");
        }
        option->store(*this, name, value);
    }
}

// "-5" splits to the name "5", which is no option, so it can be a value; "-model" and "-model=x"
// cannot. Any text starting with "--" counts as an option, known or not.
bool CommandLineHelper::IsOption(std::string_view argument) {
    return argument.starts_with("--") || FindOption(SplitOption(argument).name) != nullptr;
}

// Unlike the constructor it does not throw: repeated options are all removed, and a missing or
// malformed value is no error.
std::vector<std::string> CommandLineHelper::WithoutOption(std::span<const std::string> arguments,
                                                          std::string_view name) {
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const Split split = SplitOption(arguments[i]);
        if (split.name != name) {
            kept.push_back(arguments[i]);
            continue;
        }
        // The next argument is skipped under the same conditions as in the constructor, and the
        // two must change together. With "--model --width 800" only "--model" goes, because
        // "--width" reads as an option. For a name outside the table no following value is
        // dropped, since it is not known to take one.
        const Option* option = FindOption(split.name);
        if (option != nullptr && option->kind != Kind::Switch && !split.inlineValue &&
            i + 1 < arguments.size() && !IsOption(arguments[i + 1])) {
            ++i;
        }
    }
    return kept;
}

std::vector<CommandLineHelper::OptionHelp> CommandLineHelper::Help() {
    std::vector<OptionHelp> help;
    for (const Option& option : Options()) {
        help.push_back({option.name, option.value, option.meaning});
    }
    return help;
}

// Values are rebuilt from the parsed fields, so a number appears in plain form: " +640 " is listed
// as "640".
std::vector<std::pair<std::string, std::string>> CommandLineHelper::GivenOptions() const {
    std::vector<std::pair<std::string, std::string>> given;
    for (const Option& option : Options()) {
        if (auto value = option.show(*this)) {
            given.emplace_back(std::string(option.name), std::move(*value));
        }
    }
    return given;
}

}  // namespace qzr::core
