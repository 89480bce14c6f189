#include "annotations/markup/MarkupController.h"
#include "annotations/ui/MarkupPanel.h"
#include "core/services/InstanceLocator.h"
#include "pid/controller/SorviPidSeams.h"
#include "shell/ui/ColorPickerManager.h"
#include "trees/TreeManager.h"

namespace qzr::annotations {

MarkupPanelInstallation InstallMarkupPanel(QMainWindow& window, engine::EngineView& view,
                                           shell::CommandTable& commands) {
    // The target handler and the tree come with each model, the PDF tabs and the colour pickers with the
    // window: each is asked for when it is used.
    MarkupPanelServices services;
    services.TargetHandler = [] { return core::InstanceLocator::Resolve<MarkupTargetHandler>(); };
    services.Tree = [] { return core::InstanceLocator::Resolve<trees::TreeManager>(); };
    services.ColorPickers = [] { return core::InstanceLocator::Resolve<shell::ColorPickerManager>(); };
    services.PdfTabs = [] { return core::InstanceLocator::Resolve<pid::IPdfTabBar>(); };
    return AddMarkupPanel(window, view, std::move(services), commands);
}

}  // namespace qzr::annotations
