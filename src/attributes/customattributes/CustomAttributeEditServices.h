#pragma once

// What the editing of the selection's custom values reaches of the open model: its stores, the value
// events, the executor of the loads, and the displays that show the edited objects (the 3D view's boxes
// and colours, the sheets' highlight and comments). Each getter gives the service present when it is
// called, none until it is set.

#include <functional>
#include <memory>

#include "model/files/AttributeSource.h"

namespace qzr::core {
class ExecutionController;
}
namespace qzr::interaction::views {
class CustomAttributeBoundingBoxDrawer;
}
namespace qzr::model {
namespace elements {
class MasterElementStorage;
}
namespace render {
class MeshController;
}
}  // namespace qzr::model

namespace qzr::attributes {

class AttributeEventManager;
class CustomAttributeStore;
class ISheetAttributeComments;
class ISheetEditHighlight;

struct CustomAttributeEditServices {
    template <typename T>
    using Getter = std::function<T*()>;
    template <typename T>
    static Getter<T> None() {
        return [] { return static_cast<T*>(nullptr); };
    }

    // The custom attribute store of a source.
    std::function<std::shared_ptr<CustomAttributeStore>(model::AttributeSource)> Store =
        [](model::AttributeSource) { return std::shared_ptr<CustomAttributeStore>(); };
    // The value events of every source (a linked code list follows its predecessor's value).
    Getter<AttributeEventManager> Events = None<AttributeEventManager>();
    Getter<core::ExecutionController> Executor = None<core::ExecutionController>();
    Getter<model::elements::MasterElementStorage> Elements = None<model::elements::MasterElementStorage>();
    // Recolours the 3D view after a change of the coloured attribute's values.
    Getter<model::render::MeshController> Meshes = None<model::render::MeshController>();
    // The boxes round the 3D objects being edited.
    Getter<interaction::views::CustomAttributeBoundingBoxDrawer> Boxes =
        None<interaction::views::CustomAttributeBoundingBoxDrawer>();
    Getter<ISheetEditHighlight> SheetHighlight = None<ISheetEditHighlight>();
    Getter<ISheetAttributeComments> SheetComments = None<ISheetAttributeComments>();
};

}  // namespace qzr::attributes
