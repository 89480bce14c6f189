/*
 * Turns the arguments into run options, prints the help and checks paths before they are used.
 * Parsing takes out the options of this program and hands the rest, in order, to the start-up
 * option reader; the rules that involve several options are checked after that. The two path
 * checks stand apart from parsing: they return a message for a problem and nothing when they find
 * none, and they create no files or folders.
 */
#include "app/RunOptions.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/Ascii.h"
#include "base/Errors.h"
#include "model/files/ModelFilePathProvider.h"

namespace qzr::app {

namespace {

namespace fs = std::filesystem;
using shared::Texture::ImageFileFormat;

// The views point into string literals, which live for the whole run. An empty value marks an
// option that takes none.
struct RunOption {
    std::string_view name;  // with its dashes
    std::string_view value;
    std::string_view meaning;
};

// Feeds the help text and the test for known options, but not the parsing: a new option needs a
// row here and a branch in ParseRunOptions.
constexpr RunOption kRunOptions[] = {
    {"--help", "", "print these options and exit (also -h)"},
    {"--version", "", "print the version and exit"},
    {"--offscreen", "", "render on a headless OpenGL context instead of opening a window"},
    {"--screenshot", "FILE", "with --offscreen: write the last picture to FILE (.png, .jpg or .jpeg)"},
    {"--frames", "N", "with --offscreen: the frames to run before the picture (default 3)"},
    {"--language", "CODE", "show the texts in this language (en, de), also in later runs"},
};

// Compares only the part before "=", so "--frames=7" is found as "--frames". "-h" has no row of
// its own and is tested apart.
bool IsRunOption(std::string_view argument) {
    if (argument == "-h") {
        return true;
    }
    const std::string_view name = argument.substr(0, argument.find('='));
    return std::any_of(std::begin(kRunOptions), std::end(kRunOptions),
                       [&](const RunOption& option) { return option.name == name; });
}

// Whether the argument after an option that needs a value is an option instead. A leading "-" before a
// digit is a negative number and counts as a value.
bool IsOptionLike(std::string_view argument) {
    if (IsRunOption(argument) || core::CommandLineHelper::IsOption(argument)) {
        return true;
    }
    // A lone "-" and an empty argument count as values, "-3" too, while "-model" does not.
    return argument.size() > 1 && argument[0] == '-' && !(argument[1] >= '0' && argument[1] <= '9');
}

// The limit of six characters keeps the sum at 999999 or below, so it cannot overflow before the
// range check. Once a character is no digit, the flag stays false: "1e3" reads 1, fails at "e" and
// is refused. Signs and spaces are refused the same way.
std::int32_t ParseFrames(const std::string& text) {
    std::int32_t frames = 0;
    bool whole = !text.empty() && text.size() <= 6;
    for (char c : text) {
        whole = whole && c >= '0' && c <= '9';
        frames = whole ? frames * 10 + (c - '0') : 0;
    }
    if (!whole || frames < 1 || frames > 100000) {
        throw base::ArgumentError("'--frames' needs a whole number from 1 to 100000, not '" + text + "'");
    }
    return frames;
}

}  // namespace

RunOptions ParseRunOptions(std::span<const std::string> arguments) {
    RunOptions options;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        // Can move the loop index on, so a branch must call it once at most.
        auto value = [&]() -> std::string {
            // Text after the first "=" is taken as it stands, even with a leading "-" or a further
            // "=": "--screenshot=a=b.png" gives "a=b.png".
            if (equals != std::string::npos) {
                return argument.substr(equals + 1);
            }
            if (i + 1 >= arguments.size()) {
                throw base::ArgumentError("'" + name + "' needs a value");
            }
            // Otherwise "--screenshot --frames 2" would take "--frames" as the file name and leave
            // "2" over.
            if (IsOptionLike(arguments[i + 1])) {
                throw base::ArgumentError("'" + name + "' needs a value, not the option '" +
                                          arguments[i + 1] + "' (write " + name +
                                          "=VALUE for a value that starts with '-')");
            }
            // Steps over the value, so that the loop does not read it again as an argument of its
            // own.
            return arguments[++i];
        };
        auto noValue = [&]() {
            if (equals != std::string::npos) {
                throw base::ArgumentError("'" + name + "' takes no value");
            }
        };
        if (name == "--help" || name == "-h") {
            noValue();
            options.help = true;
        } else if (name == "--version") {
            noValue();
            options.version = true;
        } else if (name == "--offscreen") {
            noValue();
            options.offscreen = true;
        } else if (name == "--screenshot") {
            options.screenshot = value();
        } else if (name == "--frames") {
            options.frames = ParseFrames(value());
        } else if (name == "--language") {
            options.language = value();
        } else {
            // Kept whole, with any "=" part, because the start-up reader splits it itself.
            rest.push_back(argument);
        }
    }
    // Comes before the return for help and version, so an error raised here is reported even with
    // "--help".
    options.commandLine = core::CommandLineHelper(rest);
    if (options.help || options.version) {
        return options;
    }
    // Waits until all arguments are read, so "--screenshot" may stand before "--offscreen". The
    // format is checked first: "shot.gif" without "--offscreen" is reported for its extension.
    if (!options.screenshot.empty()) {
        options.screenshotFormat = ScreenshotFormatOf(options.screenshot);
        if (options.screenshotFormat == ImageFileFormat::Unknown) {
            throw base::ArgumentError("'--screenshot' writes PNG (.png) or JPEG (.jpg, .jpeg) files, not '" +
                                      options.screenshot + "'");
        }
        if (!options.offscreen) {
            throw base::ArgumentError("'--screenshot' needs '--offscreen'");
        }
    }
    return options;
}

std::string HelpText() {
    std::string text =
        "Usage: qzrviewer [OPTION]...\n"
        "Opens the QZR Viewer window, or with --offscreen renders without a display.\n"
        "An option's value follows it as the next argument or after '=' (--width=800).\n\n";
    auto line = [&](std::string_view name, std::string_view value, std::string_view meaning) {
        std::string left = "  " + std::string(name);
        if (!value.empty()) {
            left += " " + std::string(value);
        }
        // Meanings start at column 30, or two spaces after a longer left part: "  --help" is 8
        // characters and is padded to 30, while a left part of 29 grows to 31.
        left.resize(std::max<std::size_t>(left.size() + 2, 30), ' ');
        text += left + std::string(meaning) + "\n";
    };
    for (const RunOption& option : kRunOptions) {
        line(option.name, option.value, option.meaning);
    }
    for (const core::CommandLineHelper::OptionHelp& option : core::CommandLineHelper::Help()) {
        line("--" + std::string(option.name), option.value, option.meaning);
    }
    text += "\nArguments it does not know are ignored with a warning.\n";
    return text;
}

ImageFileFormat ScreenshotFormatOf(const std::string& path) {
    // Only the last extension counts, dot included: "png" and ".png" as whole file names have none
    // and give Unknown.
    const std::string extension = base::Ascii::Lower(fs::path(path).extension().string());
    if (extension == ".png") {
        return ImageFileFormat::Png;
    }
    if (extension == ".jpg" || extension == ".jpeg") {
        return ImageFileFormat::Jpeg;
    }
    return ImageFileFormat::Unknown;
}

std::optional<std::string> LogFileProblem(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    // Must come before the existence test, which would call an empty path missing.
    if (folder.empty()) {
        return std::nullopt;  // the current folder
    }
    // With an error code the file system calls do not throw; a folder that cannot be queried reads
    // as missing.
    std::error_code error;
    if (!fs::exists(folder, error)) {
        return "the folder of the log file '" + path + "' does not exist";
    }
    if (!fs::is_directory(folder, error)) {
        return "the log file '" + path + "' is not inside a folder";
    }
    return std::nullopt;
}

std::optional<std::string> ModelPackageProblem(const std::string& path) {
    if (path.find("://") != std::string::npos) {
        return std::nullopt;
    }
    std::error_code error;
    fs::path folder(path);
    // A start-up link may follow the folder with a query ("plant/?uid=...").
    if (!fs::exists(folder, error) && path.find('?') != std::string::npos) {
        // Reached only when the path as given does not exist, so a folder with "?" in its name is
        // still found. "plant/?uid=abc" becomes "plant/", while the messages keep quoting the full
        // path.
        folder = path.substr(0, path.find('?'));
    }
    if (!fs::exists(folder, error)) {
        return "the model package '" + path + "' does not exist";
    }
    if (!fs::is_directory(folder, error)) {
        return "the model package '" + path + "' is not a folder";
    }
    const std::string projectInfo = model::ModelFilePathProvider().GetProjectInfoFilePath().Url;
    // The provider's path has to be relative, since joining an absolute one would drop the folder.
    if (!fs::is_regular_file(folder / projectInfo, error)) {
        return "'" + path + "' is not a model package: it has no " + projectInfo;
    }
    return std::nullopt;
}

}  // namespace qzr::app
