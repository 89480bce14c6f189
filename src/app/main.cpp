#include <algorithm>
#include <exception>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/OffscreenRun.h"
#include "app/ui/MainWindow.h"
#include "core/services/CommandLineHelper.h"
#include "core/services/Globals.h"
#include "core/logging/IDebugLogger.h"
#include "qzr/Version.h"

namespace {

// Exit code for a command line we cannot use, as shells and launchers expect for usage errors.
constexpr int kUsageError = 2;

// How this run shows itself; these options are the program's own and not part of the start-up command line.
struct RunMode {
    bool versionOnly = false;  // "--version": report and exit
    bool offscreen = false;    // "--offscreen": no window, draw into a headless context
    std::string screenshot;    // "--screenshot FILE": with --offscreen, write the last picture
    int frames = 3;            // "--frames N": with --offscreen, frames to run before the picture
};

// Takes the run-mode options out of the arguments; fails with a message for a missing or bad value.
RunMode TakeRunMode(std::vector<std::string>& arguments) {
    RunMode mode;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= arguments.size()) {
                throw std::invalid_argument("option '" + argument + "' needs a value");
            }
            return arguments[++i];
        };
        if (argument == "--version") {
            mode.versionOnly = true;
        } else if (argument == "--offscreen") {
            mode.offscreen = true;
        } else if (argument == "--screenshot") {
            mode.screenshot = value();
        } else if (argument == "--frames") {
            const std::string text = value();
            std::size_t used = 0;
            int frames = -1;
            try {
                frames = std::stoi(text, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            if (used != text.size() || frames < 1 || frames > 100000) {
                throw std::invalid_argument("'--frames' needs a whole number from 1 to 100000, not '" + text +
                                            "'");
            }
            mode.frames = frames;
        } else {
            rest.push_back(argument);
        }
    }
    if (!mode.screenshot.empty() && !mode.offscreen) {
        throw std::invalid_argument("'--screenshot' needs '--offscreen'");
    }
    arguments = std::move(rest);
    return mode;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    qzr::core::CommandLineHelper commandLine;
    RunMode mode;
    try {
        mode = TakeRunMode(arguments);
        commandLine = qzr::core::CommandLineHelper(arguments);
    } catch (const std::exception& error) {
        std::cerr << "qzrviewer: " << error.what() << "\n";
        return kUsageError;
    }

    if (commandLine.LogFile && !commandLine.LogFile->empty()) {
        try {
            qzr::core::SetLogger(std::make_shared<qzr::core::SpdlogDebugLogger>(*commandLine.LogFile));
        } catch (const std::exception& error) {
            std::cerr << "qzrviewer: cannot write the log file '" << *commandLine.LogFile
                      << "': " << error.what() << "\n";
            return kUsageError;
        }
    }
    qzr::core::Globals::ApplyCommandLine(commandLine);

    const std::string title = std::string("QZR Viewer ") + qzr::ApplicationVersion;
    std::cout << title << "\n";
    qzr::core::Logger().Log(title);
    for (const auto& [name, value] : commandLine.GivenOptions()) {
        std::cout << name << ": " << value << "\n";
    }
    for (const std::string& argument : commandLine.UnknownArguments) {
        std::cerr << "qzrviewer: ignoring unknown argument '" << argument << "'\n";
    }
    if (mode.versionOnly) {
        return 0;
    }
    if (mode.offscreen) {
        qzr::app::OffscreenOptions options;
        options.width = commandLine.Width.value_or(1280);
        options.height = commandLine.Height.value_or(720);
        if (options.width < 1 || options.height < 1) {
            std::cerr << "qzrviewer: the picture needs a positive width and height\n";
            return kUsageError;
        }
        options.frames = mode.frames;
        options.screenshotPath = mode.screenshot;
        return qzr::app::RunOffscreen(options);
    }
    return qzr::app::RunWindow(argc, argv, std::max<int>(commandLine.Width.value_or(1280), 320),
                               std::max<int>(commandLine.Height.value_or(800), 240));
}
