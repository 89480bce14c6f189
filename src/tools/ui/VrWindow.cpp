#include "tools/ui/VrWindow.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <vector>

#include "engine/ui/EngineView.h"
#include "engine/ui/ScreenCanvas.h"
#include "tools/vr/VrController.h"

namespace qzr::tools {

void InstallVrWindow(QMainWindow& window, engine::EngineView& view, vr::VrController& vr) {
    struct Hidden {
        std::vector<QPointer<QWidget>> widgets;
    };
    auto hidden = std::make_shared<Hidden>();
    vr.SetTabPanel([hidden, mainWindow = QPointer<QMainWindow>(&window),
                    canvas = QPointer<QWidget>(view.screenCanvas())](bool enabled) {
        if (!enabled) {
            hidden->widgets.clear();
            std::vector<QWidget*> panels;
            if (canvas) {
                panels.push_back(canvas);
            }
            if (mainWindow) {
                for (QDockWidget* dock : mainWindow->findChildren<QDockWidget*>()) {
                    panels.push_back(dock);
                }
            }
            for (QWidget* panel : panels) {
                if (panel->isVisible()) {
                    hidden->widgets.emplace_back(panel);
                    panel->hide();
                }
            }
            return;
        }
        for (const QPointer<QWidget>& panel : hidden->widgets) {
            if (panel) {
                panel->show();
            }
        }
        hidden->widgets.clear();
    });
    // The window goes before the VR switch of the run: the callback must not outlive what it hides.
    QObject::connect(&window, &QObject::destroyed, [controller = engine::Ref<vr::VrController>(&vr)] {
        if (vr::VrController* live = controller.Get()) {
            live->SetTabPanel({});
        }
    });
}

}  // namespace qzr::tools
