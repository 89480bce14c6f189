#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "core/CommandLineHelper.h"
#include "core/Globals.h"
#include "core/IDebugLogger.h"
#include "qzr/Version.h"

namespace {

// Exit code for a command line we cannot use, as shells and launchers expect for usage errors.
constexpr int kUsageError = 2;

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    qzr::core::CommandLineHelper commandLine;
    try {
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
    return 0;
}
