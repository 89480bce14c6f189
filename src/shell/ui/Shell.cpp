#include "shell/ui/Shell.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/logging/IDebugLogger.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/EngineView.h"
#include "engine/ui/ScreenCanvas.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/access/IStatusBar.h"
#include "platform/auth/AuthenticationManager.h"
#include "platform/auth/IWaitBoxService.h"
#include "shell/ILoadingScreen.h"
#include "shell/MenuItemManager.h"
#include "shell/ModeSetter.h"
#include "shell/Statusbar.h"
#include "shell/localization/LocalizationInstaller.h"
#include "shell/ui/AuthenticationViewer.h"
#include "shell/ui/CalendarPopup.h"
#include "shell/ui/CanvasRescaler.h"
#include "shell/ui/CloseMessageManager.h"
#include "shell/ui/ContextMenuManager.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/FontSwitcher.h"
#include "shell/ui/LoadDocumentProxy.h"
#include "shell/ui/LoadingScreen.h"
#include "shell/ui/MainMenu.h"
#include "shell/ui/MessageBoxManager.h"
#include "shell/ui/PanMode.h"
#include "shell/ui/ScrollComponents.h"
#include "shell/ui/ScrollingTabStrip.h"
#include "shell/ui/SettingsControllerService.h"
#include "shell/ui/SettingsPanel.h"
#include "shell/ui/ShellInstaller.h"
#include "shell/ui/ShellTemplates.h"
#include "shell/ui/SmallControls.h"
#include "shell/ui/SorviPidSettingsPanel.h"
#include "shell/ui/StatusbarController.h"
#include "shell/ui/TabButtonController.h"
#include "shell/ui/TooltipManager.h"
#include "shell/ui/WaitBoxService.h"

namespace qzr::shell {

namespace {

// Keeps a bar at the bottom of its parent, as wide as the parent and as high as its contents ask, above
// the parent's other children.
class BottomBarPlacement final : public QObject {
public:
    // The bar (a child of the shell's root) covers the bottom of `area`, the 3D view, wherever the menus
    // beside and above it put the view.
    BottomBarPlacement(QWidget* area, QWidget* bar) : QObject(bar), _area(area), _bar(bar) {
        area->installEventFilter(this);
        bar->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool areaChanged =
            watched == _area && (event->type() == QEvent::Resize || event->type() == QEvent::Move);
        const bool barChanged =
            watched == _bar && (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest);
        if (areaChanged || barChanged) {
            Place();
        }
        return false;
    }

private:
    void Place() {
        const QRect area(_area->mapTo(_bar->parentWidget(), QPoint(0, 0)), _area->size());
        const int height = std::min(_bar->sizeHint().height(), area.height());
        _bar->setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
        _bar->raise();
    }

    QWidget* _area;
    QWidget* _bar;
};

}  // namespace

ShellWidgets CreateShell(engine::EngineView* view, QWidget* parent, interaction::IMainCameraInterface* camera,
                         interaction::Selection* selection, CommandTable& commands, ShellRun run) {
    auto* root = new QWidget(parent);
    root->setObjectName("Shell");
    const ShellServices services = InstallShellServices(*root, commands, std::move(run));
    platform::IMessageBoxService& boxes = *services.Boxes;
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Many open tabs scroll in the strip rather than widen the window.
    auto* strip = new ScrollingTabStrip(root);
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
    new BottomBarPlacement(view, bar);

    // The menus: the top menu bar over the view, the side menu beside it.
    const MainMenuWidgets menu = CreateMainMenu(root, services, camera, selection);
    auto* topRow = new QWidget(root);
    topRow->setObjectName("TopMenuRow");
    auto* topRowLayout = new QHBoxLayout(topRow);
    topRowLayout->setContentsMargins(0, 0, 0, 0);
    topRowLayout->setSpacing(0);
    topRowLayout->addWidget(menu.TopMenu, 1);
    topRowLayout->addWidget(menu.ExpandTopMenu);
    topRowLayout->addStretch(0);
    auto* middle = new QWidget(root);
    middle->setObjectName("MenuAndView");
    auto* middleLayout = new QHBoxLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    middleLayout->setSpacing(0);
    middleLayout->addWidget(menu.SideMenu);
    middleLayout->addWidget(view, 1);

    layout->addWidget(strip);
    layout->addWidget(topRow);
    layout->addWidget(middle, 1);

    LoadingScreen::CreateLoadingCanvas(view->screenCanvas());

    engine::SceneObject* shell = engine::SceneObject::Create("Shell");
    shell->AddComponent<WindowController>();
    shell->AddComponent<StandaloneWindowMaximizer>();
    shell->AddComponent<TabButtonController>(strip, boxes, strip->Row());
    shell->AddComponent<StatusbarController>(bar, text);
    auto* quit = shell->AddComponent<CloseMessageManager>(boxes, services.Executor, services.BrowserClient);
    // The interface's font takes the current language's default font first.
    shell->AddComponent<FontSwitcher>();
    // The one view mode, from the features' mode messages; the menus follow it.
    shell->AddComponent<ModeSetter>(services.Messages, services.GuiState);
    // The settings panel, a tab over the 3D view.
    shell->AddComponent<SettingsPanelController>(view->screenCanvas(), services);
    shell->AddComponent<SorviPidSettingsPanelController>(view->screenCanvas(), services);
    // The pan modes of the sheets and of the PDF tabs, over the view both draw in.
    for (const auto& [key, uiid] :
         {std::pair{core::ConfigKey::SorviPidPanMode, interaction::UIID::SorviPidPanMode},
          std::pair{core::ConfigKey::PDFPanMode, interaction::UIID::PDFPanMode}}) {
        shell->AddComponent<PanModeUpdater>(
            new BasePanHandler(view, PanCursor(), key, uiid, services.GuiState));
    }
    // The dialogs and panels on the screen canvas follow the device's and the user's scale. Scaled at
    // once: hiding the canvas for a frame would hide the loading screen that opens with the window.
    shell->AddComponent<CanvasRescaler>(new CanvasScaler(view->screenCanvas()), services.Messages)
        ->ShowDelayed = false;
    return {root, quit, services.StartScreen};
}

bool ShellAllowsQuit(CloseMessageManager* quit, bool toStartScreen) {
    return quit == nullptr || quit->HandleWantsToQuit(toStartScreen);
}

}  // namespace qzr::shell
