#pragma once

// The one current selection of the program and its change events. The selection has two halves that are
// never both in use: selected 3D model elements, whose selected flag lives in the element registry, and
// selected interactive objects (ISelectable), which are told themselves. A click in the 3D view picks
// through the raycast manager and applies a select operation, in the selection installed when the
// controller woke; a long press on a touch screen toggles. Everything else selects through the Selection
// its installer hands it and listens to the two events, raised in this order: OnElementSelectionChanged,
// then (after the colourise button state is set) OnSelectionChanged. The static highlight colour and hold
// act on the installed selection.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

#include "base/Generator.h"
#include "core/ids/Guid.h"
#include "core/jobs/ExecutionController.h"
#include "core/jobs/Routine.h"
#include "core/messages/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "interaction/camera/LoadedModelServices.h"
#include "interaction/camera/LockCounter.h"
#include "interaction/input/Gesture.h"
#include "interaction/input/IPointerTarget.h"
#include "interaction/picking/ObjectInfo.h"
#include "interaction/picking/RayHitInfo.h"
#include "interaction/selection/Selection.h"
#include "math/types/Bounds.h"
#include "math/types/Color.h"
#include "math/types/Vector2.h"
#include "model/ids/ElementIdentifier.h"

namespace qzr::engine {
class Camera;
}
namespace qzr::model::elements {
class ElementStorage;
}

namespace qzr::interaction {

class DelayedEventSystem;
class IMainCameraInterface;
class ISelectable;
class IVrController;
class SceneColliderRaycaster;
class SelectionBoundingBoxDrawer;

class SelectionController final : public engine::Component, public IEventSystemRaycaster {
public:
    static constexpr float _holdThreshold = 0.75F;
    static constexpr math::types::Color DefaultHighlightColor{1.0F, 0.0F, 0.0F, 1.0F};

    // Picks in the picture of `camera` (none: nothing is picked by pointer) through the raycast manager of
    // `model`.
    SelectionController(const IMainCameraInterface* camera, LoadedModelServices model);
    ~SelectionController() override;

    static bool MultiselectActive;
    static math::types::Color HighlightColor();
    static void SetHighlightColor(const math::types::Color& color);
    static void ResetHighlightColor();

    static bool ShouldSelectionHappen();
    static std::unique_ptr<LockCounter::HaltHandle> HaltSelectable();

    static SelectionController* Instance();

    // The model elements the GUIDs stand for, in order; a folder of the model hierarchy stands for every
    // element below it, nearer levels first. A GUID the model lacks stands for nothing. Without the
    // hierarchy tree only element GUIDs are known.
    static std::vector<model::elements::ElementIdentifier> GetElementIds(std::span<const core::Guid> uids);

    static bool ShouldMultiselect();
    static SelectOperation CheckAutoSelect(SelectOperation operation);

    // The first hit of the raycast manager, or none.
    std::optional<RayHitInfo> GetSelectedElementId(const math::types::Ray& ray) const;
    std::optional<RayHitInfo> GetSelectedElementId(const math::types::Vector2& pointerPosition) const;
    // Selects what the event's pick found (its model hit travels in the event system's result); an event
    // that did not come through the event system is picked here.
    void PerformSelection(const PointerEventData& eventData, SelectOperation operation);

    // Pointer handling of the 3D view.
    void OnPointerClick(const PointerEventData& eventData);
    void OnPointerDown(const PointerEventData& eventData);
    void OnPointerUp();
    void OnBeginDrag();
    // The event system's pick: one result, naming the management object (or the hit scene object or
    // sketch item's object), with the hit's priority as its depth; the largest distance without a hit.
    void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList) override;

    SelectionBoundingBoxDrawer* SelectionRenderer() const { return _selectionRenderer.Get(); }
    bool IsInitialized() const { return _isInitialized; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool Initialize();
    const engine::Camera* EventCamera() const;
    std::optional<RayHitInfo> ModelHitOf(const PointerEventData& eventData) const;
    core::Routine TouchSelection(PointerEventData eventData);
    void StopTouchSelection();

    const IMainCameraInterface* _camera;
    LoadedModelServices _model;
    bool _isInitialized = false;
    bool _touchMultiSelected = false;
    std::optional<core::RoutineHandle> _touchSelectionRoutine;
    engine::Ref<SelectionBoundingBoxDrawer> _selectionRenderer;
    std::unique_ptr<SceneColliderRaycaster> _sceneColliderRaycaster;
    model::elements::ElementStorage* _subscribedStorage = nullptr;
    std::uint64_t _propertyToken = 0;
    std::optional<std::uint64_t> _guiToken;
    core::Event<const PointerEventData&>::Token _clickToken = 0;
    core::Event<const PointerEventData&>::Token _downToken = 0;
    core::Event<const PointerEventData&>::Token _dragToken = 0;
    core::Event<const PointerEventData&>::Token _upToken = 0;
    IVrController* _vrController = nullptr;
    std::uint64_t _vrToken = 0;
    DelayedEventSystem* _eventSystem = nullptr;
    struct Seams;
    std::unique_ptr<Seams> _seams;
};

}  // namespace qzr::interaction
