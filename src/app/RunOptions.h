#pragma once

// The program's command line as a whole: the start-up options (core::CommandLineHelper) and the options
// of this program that say how the run shows itself (help, version, a window or a headless picture).

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/services/CommandLineHelper.h"
#include "shared/images/TextureConverter.h"

namespace qzr::app {

// The first size of the window, and of the picture of a headless run.
inline constexpr std::int32_t kDefaultWidth = 1280;
inline constexpr std::int32_t kDefaultHeight = 800;

struct RunOptions {
    bool help = false;       // "--help", "-h": print the options and exit
    bool version = false;    // "--version": print the version and exit
    bool offscreen = false;  // "--offscreen": no window, draw into a headless context
    std::string screenshot;  // "--screenshot FILE": with --offscreen, write the last picture
    shared::Texture::ImageFileFormat screenshotFormat = shared::Texture::ImageFileFormat::Unknown;
    std::int32_t frames = 3;              // "--frames N": with --offscreen, frames to run before the picture
    std::optional<std::string> language;  // "--language CODE": the language of the texts ("en", "de")
    core::CommandLineHelper commandLine;
};

// Reads the arguments (without the program name). A command line we cannot use is a base::ArgumentError
// or base::FormatError whose message says why, for the caller to report as a usage error.
RunOptions ParseRunOptions(std::span<const std::string> arguments);

// The text of "--help": a usage line, then one line per option with its meaning.
std::string HelpText();

// The picture format a screenshot file name asks for by its extension (.png, .jpg, .jpeg in any case);
// Unknown for any other name.
shared::Texture::ImageFileFormat ScreenshotFormatOf(const std::string& path);

// Why a log file cannot be opened without creating folders: its folder is missing or is no folder.
std::optional<std::string> LogFileProblem(const std::string& path);

// Why a local model package cannot be opened: the folder is missing, or holds no package. Web addresses
// and links are left to the loader.
std::optional<std::string> ModelPackageProblem(const std::string& path);

}  // namespace qzr::app
