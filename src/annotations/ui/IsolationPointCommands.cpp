#include "annotations/ui/IsolationPointCommands.h"

#include <memory>

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "annotations/sheets/IsolationPoints.h"
#include "annotations/sheets/SvgCommentManager.h"
#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "shell/CommandTable.h"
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

// While a browser client holds control its own dialog answers and `forClient` gets its file.
void Ask(shell::OpenSaveEnum mode, shell::FileChooserManager::StringCallback chosen,
         shell::FileChooserManager::PathCallback forClient) {
    shell::FileChooserManager* files = IsolationPointFileChooser();
    if (files == nullptr) {
        return;
    }
    try {
        files->ShowWithClientRoute(mode, IsolationPointHelper().Extension(), std::move(chosen),
                                   std::move(forClient));
    } catch (const base::InvalidOperationError& error) {
        // Another file dialog is open: it keeps the user's attention.
        core::Logger().LogWarning(error.what());
    }
}

}  // namespace

// On the isolation-point group: hides it whenever it would show while the sheets' custom attributes are
// known to plan no isolation points. They load after the menu is made, and with every model, so it looks
// again now and then.
class SorviPidIsolationPoints final : public QObject {
public:
    explicit SorviPidIsolationPoints(QWidget& controls) : QObject(&controls), _controls(controls) {
        controls.installEventFilter(this);
        auto* timer = new QTimer(this);
        timer->setInterval(250);
        connect(timer, &QTimer::timeout, this, [this] { Apply(); });
        timer->start();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &_controls && event->type() == QEvent::Show && Hidden()) {
            QTimer::singleShot(0, this, [this] { Apply(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static bool Hidden() {
        const SheetServices services = IsolationPointServices();
        return !SvgCommentManager::IsIsolationPointSession(
                    services != nullptr ? services->CustomAttributeStores() : nullptr)
                    .value_or(true);
    }
    void Apply() {
        if (Hidden() && _controls.isVisible()) {
            _controls.hide();
        }
    }

    QWidget& _controls;
};

void InstallIsolationPointCommands(shell::CommandTable& commands, QWidget* window) {
    if (window != nullptr) {
        if (auto* controls = window->findChild<QWidget*>("GroupSorviPidIsolationPoints")) {
            new SorviPidIsolationPoints(*controls);
        }
    }
    commands.Set(UIID::SorviPidSaveIsolationPoints, [] { StoreIsolationPointConfiguration(); });
    commands.Set(UIID::SorviPidLoadIsolationPoints, [] {
        Ask(
            shell::OpenSaveEnum::Open, [](const std::string& path) { LoadOrm(path); },
            [](platform::RequestPath upload) {
                // The upload carries the client's file: it is read from the request, not from this computer.
                core::ExecutionController::StartStepRoutine(LoadPoints(
                    std::make_shared<IsolationPointHelper>(IsolationPointServices()), std::move(upload), {}));
            });
    });
}

void StoreIsolationPointConfiguration() {
    Ask(
        shell::OpenSaveEnum::Save,
        [](const std::string& path) {
            IsolationPointHelper(IsolationPointServices())
                .StoreIsolationPointState(path, [path](const std::string& error) {
                    if (error.empty()) {
                        Report("App/IsolationPoints/TXT_Saved", path, false);
                    }
                });
        },
        [](const platform::RequestPath& target) {
            // The browser client in control gets the container as a download; nothing is written here.
            const std::string name = shell::ChosenFileName(target);
            IsolationPointHelper(IsolationPointServices())
                .StoreIsolationPointState(
                    name,
                    [name](const std::string& error) {
                        if (error.empty()) {
                            Report("App/IsolationPoints/TXT_Saved", name, false);
                        } else {
                            core::Logger().LogError(error);
                        }
                    },
                    [target](std::vector<std::uint8_t> bytes,
                             std::function<void(const std::string& error)> done) {
                        shell::SendToClient(target, std::move(bytes),
                                            [done](const std::optional<std::string>& failure) {
                                                if (done) {
                                                    done(failure.value_or(""));
                                                }
                                            });
                    });
        });
}

void LoadOrm(const std::string& location, std::function<void(bool)> done) {
    // Each load has a helper of its own, kept by its routine until the load ends.
    core::ExecutionController::StartStepRoutine(
        LoadPoints(std::make_shared<IsolationPointHelper>(IsolationPointServices()),
                   platform::RequestPath(location), std::move(done)));
}

void UninstallIsolationPointCommands(shell::CommandTable& commands) {
    commands.Remove(UIID::SorviPidSaveIsolationPoints);
    commands.Remove(UIID::SorviPidLoadIsolationPoints);
}

}  // namespace qzr::annotations
