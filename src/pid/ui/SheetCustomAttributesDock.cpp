/*
 * Puts the custom attributes editor of the sheets into a dock that starts hidden and is opened by
 * a command. The sheets' selection events feed the editor whether or not the dock is visible, and
 * the command's row calls `Show`. Both the subscription and the row last exactly as long as the
 * installation.
 */
#include "pid/ui/SheetCustomAttributesDock.h"

#include <QDockWidget>
#include <QPointer>

#include <utility>
#include <vector>

#include "attributes/ui/AttributesUiInstaller.h"
#include "attributes/ui/CustomAttributesPanel.h"
#include "interaction/input/UiIds.h"
#include "pid/ui/SheetSelection.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "shell/CommandTable.h"

namespace qzr::pid {

SheetCustomAttributesInstallation::SheetCustomAttributesInstallation(QWidget& window,
                                                                     shell::CommandTable& commands)
    : _commands(commands), _dock(new QDockWidget(&window)) {
    _dock->setObjectName("SheetCustomAttributesDock");
    // Without the floatable feature the user can move the dock between areas or close it, but not
    // detach it from the window.
    _dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);
    // It is told the sheets' selection below.
    _panel = new attributes::CustomAttributesPanel(attributes::AttributeSource::SorviPid, nullptr,
                                                   attributes::OpenModelCustomAttributeServices(), _dock);
    _panel->setObjectName("SheetCustomAttributesPanel");
    _dock->setWidget(_panel);
    _dock->hide();
    _selection = SorviPidElementHighlighter::OnSelectionChanged().Subscribe(
        [panel = QPointer<attributes::CustomAttributesPanel>(_panel)](
            const SorviPidSelectionChangedEventArgs& e) {
            if (panel == nullptr) {
                return;
            }
            // The comparison below depends on order, so sorting makes the same elements announced
            // in another order give the same list.
            std::vector<model::elements::ElementIdentifier> selected = SortedSheetSelection(e);
            // The sheets announce their selection again now and then; the rows are made once per selection.
            if (panel->Editor().Selection() != selected) {
                panel->Editor().OnSelectionChanged(std::move(selected));
            }
        });
    _commands.Set(interaction::UIID::ShowSorvipidCustomAttributePanel, [this] { Show(); });
}

SheetCustomAttributesInstallation::~SheetCustomAttributesInstallation() {
    // The row's handler holds `this`, so it has to leave the table, which lives longer, before
    // this object is gone.
    _commands.Remove(interaction::UIID::ShowSorvipidCustomAttributePanel);
    SorviPidElementHighlighter::OnSelectionChanged().Unsubscribe(_selection);
}

void SheetCustomAttributesInstallation::Show() const {
    // Runs at each showing, so a model opened after the dock was built is connected before the
    // panel appears.
    _panel->ConnectServices();
    _dock->show();
    _dock->raise();
}

std::unique_ptr<SheetCustomAttributesInstallation> InstallSheetCustomAttributesPanel(
    QWidget& window, shell::CommandTable& commands) {
    return std::make_unique<SheetCustomAttributesInstallation>(window, commands);
}

}  // namespace qzr::pid
