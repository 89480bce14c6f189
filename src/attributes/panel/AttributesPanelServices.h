#pragma once

// What the attributes panels and the attribute info pop-up reach of the program's and the open model's
// services. The panels are made with the window, before any model: each getter gives the service present
// when it is called, or none while there is none.

#include <functional>

#include "attributes/panel/LinkServices.h"

namespace qzr::core {
class ExecutionController;
class GuiStateHandler;
}  // namespace qzr::core
namespace qzr::interaction {
class IProjectionSphereController;
class SelectionController;
}  // namespace qzr::interaction
namespace qzr::model {
class DocumentLinkCacheManager;
namespace elements {
class MasterElementStorage;
}
}  // namespace qzr::model
namespace qzr::platform {
class IBrowserClientServices;
class IMessageBoxService;
}  // namespace qzr::platform

namespace qzr::attributes {

class AttributeKeyManager;
class IElementDrawings;
class IThreeDTabSwitcher;
class SearchManagerFactory;

// Each getter gives none until it is set.
struct AttributesPanelServices {
    template <typename T>
    using Getter = std::function<T*()>;
    template <typename T>
    static Getter<T> None() {
        return [] { return static_cast<T*>(nullptr); };
    }

    Getter<core::GuiStateHandler> GuiState = None<core::GuiStateHandler>();
    // Runs the attribute loads.
    Getter<core::ExecutionController> Executor = None<core::ExecutionController>();
    Getter<AttributeKeyManager> Keys = None<AttributeKeyManager>();
    Getter<model::elements::MasterElementStorage> Elements = None<model::elements::MasterElementStorage>();
    // The pointer's picking of the 3D view, whose selected objects the info pop-up shows without a mouse.
    Getter<interaction::SelectionController> Picking = None<interaction::SelectionController>();
    // The drawings an element appears on (the P&ID viewer's).
    Getter<IElementDrawings> Drawings = None<IElementDrawings>();
    Getter<interaction::IProjectionSphereController> ProjectionSpheres =
        None<interaction::IProjectionSphereController>();
    Getter<IThreeDTabSwitcher> ThreeDTabs = None<IThreeDTabSwitcher>();
    // The document links of the open model.
    Getter<model::DocumentLinkCacheManager> LinkCaches = None<model::DocumentLinkCacheManager>();
    Getter<SearchManagerFactory> SearchManagers = None<SearchManagerFactory>();
    Getter<platform::IMessageBoxService> MessageBoxes = None<platform::IMessageBoxService>();
    // The remote browser client in control, if any.
    Getter<platform::IBrowserClientServices> BrowserClient = None<platform::IBrowserClientServices>();
    // What the panel's links open with.
    LinkServices Links;
};

}  // namespace qzr::attributes
