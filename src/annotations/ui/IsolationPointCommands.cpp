#include "annotations/ui/IsolationPointCommands.h"

#include <memory>

#include "annotations/sheets/IsolationPoints.h"
#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "shell/MenuCommands.h"
#include "shell/Statusbar.h"
#include "shell/Texts.h"
#include "shell/ui/FileChooserManager.h"

namespace qzr::annotations {

namespace {

using interaction::UIID;

void Report(const std::string& term, const std::string& what, bool isError) {
    shell::Statusbar::Register(shell::Localize(term) + what, std::nullopt, 5.0, isError, true);
}

core::Routine LoadPoints(std::shared_ptr<IsolationPointHelper> helper, platform::RequestPath path,
                         std::function<void(bool)> done) {
    const std::string name = path.Url;
    core::Routine load = helper->Load(std::move(path), [name, done = std::move(done)](bool ok) {
        Report(ok ? "App/IsolationPoints/TXT_Loaded" : "App/IsolationPoints/TXT_NotLoaded", name, !ok);
        if (done) {
            done(ok);
        }
    });
    co_yield std::move(load);
}

void Ask(shell::OpenSaveEnum mode, shell::FileChooserManager::StringCallback chosen) {
    auto* files = core::InstanceLocator::Resolve<shell::FileChooserManager>();
    if (files == nullptr) {
        return;
    }
    try {
        files->Show(mode, IsolationPointHelper().Extension(), std::move(chosen));
    } catch (const base::InvalidOperationError& error) {
        // Another file dialog is open: it keeps the user's attention.
        core::Logger().LogWarning(error.what());
    }
}

}  // namespace

void InstallIsolationPointCommands() {
    shell::MenuCommands::Set(UIID::SorviPidSaveIsolationPoints, [] {
        Ask(shell::OpenSaveEnum::Save, [](const std::string& path) {
            IsolationPointHelper().StoreIsolationPointState(path, [path](const std::string& error) {
                if (error.empty()) {
                    Report("App/IsolationPoints/TXT_Saved", path, false);
                }
            });
        });
    });
    shell::MenuCommands::Set(UIID::SorviPidLoadIsolationPoints, [] {
        Ask(shell::OpenSaveEnum::Open, [](const std::string& path) { LoadOrm(path); });
    });
}

void LoadOrm(const std::string& location, std::function<void(bool)> done) {
    // Each load has a helper of its own, kept by its routine until the load ends.
    core::ExecutionController::StartStepRoutine(LoadPoints(std::make_shared<IsolationPointHelper>(),
                                                           platform::RequestPath(location), std::move(done)));
}

void UninstallIsolationPointCommands() {
    shell::MenuCommands::Remove(UIID::SorviPidSaveIsolationPoints);
    shell::MenuCommands::Remove(UIID::SorviPidLoadIsolationPoints);
}

}  // namespace qzr::annotations
