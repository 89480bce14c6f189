#pragma once

// One clickable area over a shown drawing page: the 3D objects that a region of the page stands for. The
// pointer over it shows it stronger; a click selects exactly those objects, fits the camera to them and
// shows the 3D tab.

#include <vector>

#include "core/ids/Guid.h"
#include "engine/scene/Component.h"
#include "math/types/Color.h"

namespace qzr::attributes {
class IThreeDTabSwitcher;
}
namespace qzr::interaction {
class CameraFittingController;
class Selection;
}  // namespace qzr::interaction
namespace qzr::model::elements {
class MasterElementStorage;
}

namespace qzr::pid {

class ClickableArea final : public engine::Component {
public:
    std::vector<core::Guid> ids;
    math::types::Color NormalColor{1, 0, 0, 0.1F};
    math::types::Color MouseOverColor{1, 0, 0, 0.4F};

    // The first GUID, or the nil GUID.
    core::Guid Id() const { return ids.empty() ? core::Guid() : ids.front(); }
    void SetId(const core::Guid& id) { ids = {id}; }
    // The colour the area shows now.
    const math::types::Color& CurrentColor() const { return _color; }

    void OnPointerEnter() { _color = MouseOverColor; }
    void OnPointerExit() { _color = NormalColor; }
    // Selects the area's objects in `selection`, the 3D view's (none: the click does nothing), and fits the
    // camera to them with `fitting` (none: the camera stays). The objects are found in `elements`, the
    // registry of every element (none: the click selects nothing). With objects selected, `tabs` shows
    // the 3D view's tab (none: the tab stays).
    void OnClick(interaction::Selection* selection, interaction::CameraFittingController* fitting,
                 const model::elements::MasterElementStorage* elements, attributes::IThreeDTabSwitcher* tabs);

protected:
    void Awake() override { _color = NormalColor; }

private:
    math::types::Color _color{1, 0, 0, 0.1F};
};

}  // namespace qzr::pid
