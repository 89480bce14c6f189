#include "shell/ui/Shell.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "core/services/InstanceLocator.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/EngineView.h"
#include "engine/ui/ScreenCanvas.h"
#include "platform/access/IStatusBar.h"
#include "shell/ILoadingScreen.h"
#include "shell/Statusbar.h"
#include "shell/localization/LocalizationInstaller.h"
#include "shell/ui/CanvasRescaler.h"
#include "shell/ui/CloseMessageManager.h"
#include "shell/ui/ContextMenuManager.h"
#include "shell/ui/FontSwitcher.h"
#include "shell/ui/LoadingScreen.h"
#include "shell/ui/MessageBoxManager.h"
#include "shell/ui/ShellTemplates.h"
#include "shell/ui/StatusbarController.h"
#include "shell/ui/TabButtonController.h"
#include "shell/ui/TooltipManager.h"

namespace qzr::shell {

namespace {

// Failed requests of the data access reach the status bar through this.
class StatusbarErrors final : public platform::IStatusBar {
public:
    void ShowError(const std::string& text, double fadeSeconds) override {
        Statusbar::Register(text, std::nullopt, fadeSeconds, true);
    }
};

// The loading screen for code without widgets.
class LoadingScreenService final : public ILoadingScreen {
public:
    void SetEnabled(bool value) override { LoadingScreen::SetEnabled(value); }
    bool Enabled() const override { return LoadingScreen::Enabled(); }
    void SetText(std::string text) override { LoadingScreen::SetText(std::move(text)); }
    void SetProgress(float value) override { LoadingScreen::SetProgress(value); }
    void InitialiseSteps(int allSteps, int expectedSubSteps) override {
        LoadingScreen::InitialiseSteps(allSteps, expectedSubSteps);
    }
    void NextStep() override { LoadingScreen::NextStep(); }
    void NextSubStep() override { LoadingScreen::NextSubStep(); }
};

// Keeps a bar at the bottom of its parent, as wide as the parent and as high as its contents ask, above
// the parent's other children.
class BottomBarPlacement final : public QObject {
public:
    BottomBarPlacement(QWidget* parent, QWidget* bar) : QObject(bar), _parent(parent), _bar(bar) {
        parent->installEventFilter(this);
        bar->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool parentResized = watched == _parent && event->type() == QEvent::Resize;
        const bool barChanged =
            watched == _bar && (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest);
        if (parentResized || barChanged) {
            Place();
        }
        return false;
    }

private:
    void Place() {
        const int height = std::min(_bar->sizeHint().height(), _parent->height());
        _bar->setGeometry(0, _parent->height() - height, _parent->width(), height);
        _bar->raise();
    }

    QWidget* _parent;
    QWidget* _bar;
};

template <class Service>
void RegisterService() {
    if (core::InstanceLocator::Resolve<Service>() == nullptr) {
        core::InstanceLocator::RegisterInstance<Service>(std::make_shared<Service>(), true);
        core::InstanceLocator::MarkLongLived<Service>();
    }
}

void RegisterServices() {
    RegisterTermLocalizer();
    if (core::InstanceLocator::Resolve<ILoadingScreen>() == nullptr) {
        core::InstanceLocator::RegisterInstance<ILoadingScreen>(std::make_shared<LoadingScreenService>(),
                                                                true);
        core::InstanceLocator::MarkLongLived<ILoadingScreen>();
    }
    RegisterService<MessageBoxManager>();
    RegisterService<TooltipManager>();
    RegisterService<ContextMenuManager>();
    if (core::InstanceLocator::Resolve<platform::IMessageBoxService>() == nullptr) {
        core::InstanceLocator::RegisterInstance<platform::IMessageBoxService>(
            std::make_shared<PlatformMessageBoxService>(*core::InstanceLocator::Resolve<MessageBoxManager>()),
            true);
        core::InstanceLocator::MarkLongLived<platform::IMessageBoxService>();
    }
    if (core::InstanceLocator::Resolve<platform::IStatusBar>() == nullptr) {
        core::InstanceLocator::RegisterInstance<platform::IStatusBar>(std::make_shared<StatusbarErrors>(),
                                                                      true);
    }
}

}  // namespace

QWidget* CreateShell(engine::EngineView* view, QWidget* parent) {
    RegisterDialogTemplates();
    RegisterServices();

    auto* root = new QWidget(parent);
    root->setObjectName("Shell");
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* strip = new QWidget(root);
    strip->setObjectName("TabStrip");
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(4, 2, 4, 2);
    stripLayout->setSpacing(2);
    stripLayout->addStretch(1);
    strip->hide();

    auto* bar = new QWidget(root);
    bar->setObjectName("Statusbar");
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(6, 2, 6, 2);
    auto* text = new QLabel(bar);
    text->setObjectName("StatusText");
    barLayout->addWidget(text);
    // The bar lies over the bottom of the 3D view rather than beside it: it hides when it has nothing to
    // say and grows a line per message, and the view keeps its size through all of it, so the picture
    // never jumps.
    bar->setAutoFillBackground(true);
    bar->hide();
    new BottomBarPlacement(root, bar);

    layout->addWidget(strip);
    layout->addWidget(view, 1);

    LoadingScreen::CreateLoadingCanvas(view->screenCanvas());

    engine::SceneObject* shell = engine::SceneObject::Create("Shell");
    shell->AddComponent<TabButtonController>(strip);
    shell->AddComponent<StatusbarController>(bar, text);
    shell->AddComponent<CloseMessageManager>();
    // The interface's font takes the current language's default font first.
    shell->AddComponent<FontSwitcher>();
    // The dialogs and panels on the screen canvas follow the device's and the user's scale. Scaled at
    // once: hiding the canvas for a frame would hide the loading screen that opens with the window.
    shell->AddComponent<CanvasRescaler>(new CanvasScaler(view->screenCanvas()))->ShowDelayed = false;
    return root;
}

bool ShellAllowsQuit() {
    CloseMessageManager* manager = CloseMessageManager::Instance();
    return manager == nullptr || manager->HandleWantsToQuit();
}

}  // namespace qzr::shell
