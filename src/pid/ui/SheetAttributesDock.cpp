/*
 * Builds a dock for the attributes of the elements selected on a sheet, and a pop-up for the
 * element under the pointer. Selections announced by the sheets' highlighter are sorted and passed
 * to the panel's controller, which also decides whether the dock is raised. The pop-up takes
 * another road: its hit provider reads the hovered elements from the viewer's current sheet. The
 * installation subscribes when it is made and unsubscribes when it goes.
 */
#include "pid/ui/SheetAttributesDock.h"

#include <QDockWidget>
#include <QPointer>

#include <algorithm>
#include <optional>
#include <vector>

#include "attributes/ui/AttributeInfoPopup.h"
#include "attributes/ui/AttributesDocks.h"
#include "attributes/ui/AttributesPanel.h"
#include "attributes/ui/AttributesUiInstaller.h"
#include "pid/controller/SorviPidController.h"
#include "pid/ui/SheetSelection.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidView.h"

namespace qzr::pid {

namespace {

// The sheet element under the pointer, when the shown sheet draws it.
std::optional<model::elements::ElementIdentifier> SheetElementUnderPointer(const SorviPidController* sheets) {
    SorviPidView* view = sheets != nullptr ? sheets->CurrentView() : nullptr;
    if (view == nullptr || view->ElementHighlighter == nullptr || view->ElementContainer == nullptr ||
        view->ElementHighlighter->OnMouserOverElements.empty()) {
        return std::nullopt;
    }
    // Several elements can be under the pointer at once; the first in the highlighter's own order
    // stands for them.
    const auto element = *view->ElementHighlighter->OnMouserOverElements.begin();
    // An element without a path in this sheet's container is not drawn here, so it counts as no
    // hit.
    if (view->ElementContainer->GetPath(element) == nullptr) {
        return std::nullopt;
    }
    return element;
}

}  // namespace

SheetAttributesInstallation::SheetAttributesInstallation(QWidget& window, QWidget& view,
                                                         interaction::Selection& selection,
                                                         const attributes::AttributesDockServices& services,
                                                         std::function<SorviPidController*()> viewer) {
    const attributes::AttributesDock made = attributes::CreateAttributesDock(
        window, attributes::AttributeSource::SorviPid, selection, "SheetAttributesDock",
        "App/AttributesPanel/TXT_SheetAttributes", services);
    _dock = made.Dock;
    _panel = made.Panel;
    // The window owns the dock and may delete it and its panel before this subscription ends, so
    // the handler holds guarded pointers that turn null instead of `this`.
    _selection = SorviPidElementHighlighter::OnSelectionChanged().Subscribe(
        [panel = QPointer<attributes::AttributesPanel>(_panel),
         dock = QPointer<QDockWidget>(_dock)](const SorviPidSelectionChangedEventArgs& e) {
            if (panel == nullptr) {
                return;
            }
            const std::vector<model::elements::ElementIdentifier> selected = SortedSheetSelection(e);
            // The sheets announce their selection again now and then; only a new one comes to the front.
            auto shown = panel->Controller().CurrentlySelectedObjects();
            // Both lists must be in the same order to compare: {7, 3} in the panel and {3, 7}
            // announced are one selection.
            std::sort(shown.begin(), shown.end());
            // Taken before the panel is told, because the comparison needs what it showed until
            // now.
            const bool changed = shown != selected;
            panel->Controller().OnSelectionChanged(selected);
            // An emptied selection still reaches the panel but leaves the front tab alone.
            if (dock != nullptr && changed && !selected.empty()) {
                dock->raise();
            }
        });
    auto* popup = new attributes::AttributeInfoPopup(&view, selection, services.MainCamera,
                                                     attributes::OpenModelAttributesPanelServices(),
                                                     attributes::AttributeSource::SorviPid);
    popup->setObjectName("SheetAttributeInfoPopup");
    // The position passed in is ignored, since the highlighter already knows what is hovered. The
    // viewer is asked for at each call, so null simply means no hit.
    popup->Viewer().SetHitProvider([viewer = std::move(viewer)](const math::types::Vector2&) {
        return SheetElementUnderPointer(viewer ? viewer() : nullptr);
    });
}

SheetAttributesInstallation::~SheetAttributesInstallation() {
    SorviPidElementHighlighter::OnSelectionChanged().Unsubscribe(_selection);
}

std::unique_ptr<SheetAttributesInstallation> InstallSheetAttributesPanel(
    QWidget& window, QWidget& view, interaction::Selection& selection,
    const attributes::AttributesDockServices& services, std::function<SorviPidController*()> viewer) {
    return std::make_unique<SheetAttributesInstallation>(window, view, selection, services,
                                                         std::move(viewer));
}

}  // namespace qzr::pid
