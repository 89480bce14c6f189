#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "api/links/MobileDeeplinkHandler.h"
#include "app/OffscreenRun.h"
#include "app/RunOptions.h"
#include "app/ui/MainWindow.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/CommandLineHelper.h"
#include "core/services/Globals.h"
#include "core/services/MemoryController.h"
#include "core/services/MemoryController.h"
#include "model/files/ProjectInfoRepository.h"
#include "platform/auth/RedirectChannel.h"
#include "platform/http/UriRedaction.h"
#include "platform/settings/StoredSettings.h"
#include "shell/localization/LocalizationInstaller.h"

namespace {

// Exit code for a command line we cannot use, as shells and launchers expect for usage errors.
constexpr int kUsageError = 2;

int UsageError(const std::string& text) {
    std::cerr << "qzrviewer: " << text << "\nTry 'qzrviewer --help' for the options.\n";
    return kUsageError;
}

// Starts the program again in this process, with the same arguments but the model to open: the next run
// shows the start screen. Returns only when the program cannot be started again.
void RestartOnTheStartScreen(const std::vector<std::string>& arguments) {
    std::vector<std::string> kept = qzr::core::CommandLineHelper::WithoutOption(arguments, "model");
    kept.insert(kept.begin(), "qzrviewer");
    std::vector<char*> argv;
    for (std::string& argument : kept) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    qzr::core::Logger().Log("Starting again on the start screen");
    qzr::core::SetLogger(nullptr);  // the log file is written out before the program is replaced
    ::execv("/proc/self/exe", argv.data());
    std::cerr << "qzrviewer: cannot start again on the start screen: " << std::strerror(errno) << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    // Before any thread: the allocator fixes its number of heaps when the first thread of its own asks.
    qzr::core::MemoryController::ShareHeapsAmongThreads();
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    // Started by the desktop with a link of the program's scheme (a login redirect or a command link): the
    // running viewer takes it.
    if (arguments.size() == 1 && qzr::platform::RedirectChannel::IsRedirect(arguments[0])) {
        try {
            const auto problem = qzr::platform::RedirectChannel::Send(
                arguments[0], qzr::platform::RedirectChannel::SocketPath());
            if (problem) {
                const bool login = qzr::api::MobileDeeplinkHandler::IsLoginRedirect(arguments[0]);
                std::cerr << "qzrviewer: "
                          << (login ? *problem : std::string("no running viewer takes the link")) << "\n";
                return 1;
            }
            return 0;
        } catch (const std::exception& error) {
            std::cerr << "qzrviewer: " << error.what() << "\n";
            return 1;
        }
    }
    qzr::app::RunOptions run;
    try {
        run = qzr::app::ParseRunOptions(arguments);
    } catch (const std::exception& error) {
        return UsageError(error.what());
    }
    const qzr::core::CommandLineHelper& commandLine = run.commandLine;
    if (!commandLine.UnknownArguments.empty()) {
        std::string list;
        for (const std::string& argument : commandLine.UnknownArguments) {
            list += (list.empty() ? "'" : ", '") + argument + "'";
        }
        std::cerr << "qzrviewer: ignoring unknown arguments: " << list << "\n";
    }
    if (run.help) {
        std::cout << qzr::app::HelpText();
        return 0;
    }
    if (run.version) {
        // The version as the settings' About shows it and saved files record it.
        std::cout << "qzrviewer " << qzr::model::ProjectInfoRepository::GetApplicationVersion() << "\n";
        return 0;
    }

    if (commandLine.LogFile && !commandLine.LogFile->empty()) {
        if (const auto problem = qzr::app::LogFileProblem(*commandLine.LogFile)) {
            return UsageError(*problem);
        }
        try {
            qzr::core::SetLogger(std::make_shared<qzr::core::SpdlogDebugLogger>(*commandLine.LogFile));
        } catch (const std::exception& error) {
            return UsageError("cannot write the log file '" + *commandLine.LogFile + "': " + error.what());
        }
    }
    if (commandLine.ModelPath) {
        if (const auto problem = qzr::app::ModelPackageProblem(*commandLine.ModelPath)) {
            std::cerr << "qzrviewer: " << *problem << "\n";
            return 1;
        }
    }
    qzr::core::Globals::ApplyCommandLine(commandLine);

    qzr::core::Logger().Log("QZR Viewer " + qzr::model::ProjectInfoRepository::GetApplicationVersion());
    // The texts in the language asked for here, else the last run's, else the desktop's.
    qzr::platform::StoredSettings* settings = nullptr;
    try {
        settings = &qzr::platform::StoredSettings::Current();
    } catch (const std::exception& error) {
        qzr::core::Logger().LogWarning(std::string("The language is not remembered: ") + error.what());
    }
    if (const auto problem = qzr::shell::InstallLocalization(settings, run.language)) {
        return UsageError(*problem);
    }
    for (const auto& [name, value] : commandLine.GivenOptions()) {
        qzr::core::Logger().Log("Option " + name + ": " + qzr::platform::RedactText(value));
    }
    if (run.offscreen) {
        qzr::app::OffscreenOptions options;
        options.width = commandLine.Width.value_or(qzr::app::kDefaultWidth);
        options.height = commandLine.Height.value_or(qzr::app::kDefaultHeight);
        if (options.width < 1 || options.height < 1) {
            return UsageError("the picture needs a positive width and height");
        }
        options.frames = run.frames;
        options.screenshotPath = run.screenshot;
        options.screenshotFormat = run.screenshotFormat;
        // The start scene opens the package named here.
        qzr::core::Globals::LoadedProjectPath = commandLine.ModelPath.value_or("");
        return qzr::app::RunOffscreen(options);
    }
    const int code = qzr::app::RunWindow(
        argc, argv, std::max<int>(commandLine.Width.value_or(qzr::app::kDefaultWidth), 320),
        std::max<int>(commandLine.Height.value_or(qzr::app::kDefaultHeight), 240), commandLine.ModelPath);
    if (code == 0 && qzr::app::StartScreenRestartRequested()) {
        // Another model: this run has let go of everything; the next one starts on the start screen.
        RestartOnTheStartScreen(arguments);
    }
    return code;
}
