/*
 * Turns a click on a page area into a 3D selection: the area's GUIDs are looked up in the
 * registry, those found become the exclusive selection, and the camera fit and tab switch follow
 * only if something ends up selected.
 */
#include "pid/controller/ClickableArea.h"

#include <span>

#include "attributes/search/SearchManagers.h"
#include "interaction/camera/CameraFittingController.h"
#include "interaction/selection/Selection.h"
#include "model/elements/MasterElementStorage.h"

namespace qzr::pid {

void ClickableArea::OnClick(interaction::Selection* selection, interaction::CameraFittingController* fitting,
                            const model::elements::MasterElementStorage* elements,
                            attributes::IThreeDTabSwitcher* tabs) {
    if (selection == nullptr) {
        return;
    }
    std::vector<model::elements::ElementIdentifier> existing;
    if (const auto* master = elements) {
        for (const core::Guid& uid : ids) {
            model::elements::ElementIdentifier id;
            if (master->GetThreeDElementStorage().TryGetElementStorageIdentifier(uid, id)) {
                existing.push_back(id);
            }
        }
    }
    selection->SetSelection(std::span<const model::elements::ElementIdentifier>(existing),
                            interaction::SelectOperation::Exclusive);
    // Reads back what the selection holds now rather than trusting the list passed in. When it is
    // empty the click ends here: camera and tab stay, and the area keeps its hover colour.
    const auto& selected = selection->SelectedObjectIds();
    if (selected.empty()) {
        return;
    }
    if (fitting != nullptr) {
        const std::vector<model::elements::ElementIdentifier> objects(selected.begin(), selected.end());
        fitting->FitObjects(objects, true);
    }
    if (tabs != nullptr) {
        tabs->SwitchTo3DTab();
    }
    _color = NormalColor;
}

}  // namespace qzr::pid
