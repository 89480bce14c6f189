#pragma once

// What the mapper keeps of a projection it shows, and the handle with which the user drags an orthogonal
// projection's planes along their normal: with the left Control key held, a left-button drag on any plane
// moves all planes of the projection together; when the drag ends, the distance moved goes, in
// centimetres, into the mapping controller's axis offset and so into the next stored mapping. Without the
// Control key a drag or a scroll on a plane moves the camera as if the plane were not there.

#include <functional>
#include <optional>
#include <vector>

#include "core/ids/Guid.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"
#include "tools/projection/ProjectionConfiguration.h"

namespace qzr::engine {
class Camera;
class SceneObject;
}  // namespace qzr::engine

namespace qzr::tools {

// A plane of a projection; reads empty once the scene has destroyed it.
using ProjectionPlane = engine::Ref<engine::SceneObject>;

struct ActiveOrthogonalProjection {
    core::Guid Identifier;
    // The planes in the order they were built; empty for the sphere kinds.
    std::vector<ProjectionPlane> ProjectionQuads;
    // Centimetres along the pinned axis.
    float AxisOffset = 0;
    OrthogonalMappingAxisPinning AxisPinning = OrthogonalMappingAxisPinning::None;

    // The scene offset the pinning and offset stand for: the engineering axis the pinning holds fixed.
    static math::types::Vector3 CalculateAxisPinningOffset(OrthogonalMappingAxisPinning axisPinning,
                                                           float axisOffset);
    static math::types::Vector3 AxisPinningOffset(const ProjectionConfiguration* configuration);
    math::types::Vector3 AxisPinningOffset() const {
        return CalculateAxisPinningOffset(AxisPinning, AxisOffset);
    }
};

// One pointer event as the handle needs it: the button, where it was pressed and where it is now (screen
// pixels), and the camera that saw the press.
struct AxisPinningPointerEvent {
    int Button = 0;  // 0 left, 1 right, 2 middle
    math::types::Vector2 PressPosition;
    math::types::Vector2 Position;
    const engine::Camera* PressCamera = nullptr;
};

class AxisPinningOffsetDragHandler final : public engine::Component {
public:
    using engine::Component::Component;

    // The normal (scene axes) and every plane of the projection, moved together; `shiftItself` moves
    // this plane on top of the list.
    void Init(const math::types::Vector3& normalVector, std::vector<ProjectionPlane> planes,
              bool shiftItself);
    static constexpr int SelectionPriority() { return 1; }
    bool IsDragging() const { return _isDragging; }

    // Whether the left Control key is held (the input facade by default).
    std::function<bool()> ControlHeld;
    // Camera moves and zooms for drags and scrolls the handle does not take.
    std::function<void(const AxisPinningPointerEvent&)> PassDragToCamera;
    std::function<void(float)> PassScrollToCamera;
    // Receives the signed centimetres of a finished drag (the mapping controller's axis offset).
    std::function<void(float)> AddAxisOffset;

    void OnBeginDrag(const AxisPinningPointerEvent& e);
    void OnDrag(const AxisPinningPointerEvent& e);
    void OnEndDrag(const AxisPinningPointerEvent& e);
    void OnScroll(float delta);

    // The part of `movement` along the normal's strongest axis, along the normal.
    static math::types::Vector3 AlignVectorAlongNormalVector(const math::types::Vector3& movement,
                                                             const math::types::Vector3& normal);
    static bool VectorDirectionMatches(const math::types::Vector3& a, const math::types::Vector3& b);

    // The colliders of the plane are enabled only while the Control key is held.
    bool CollidersActive() const { return _colliderActive; }
    void Update() override;

    bool MoveOnDrag = false;
    math::types::Vector3 Direction;

private:
    bool Control() const;

    math::types::Vector3 _startDragPosition;
    std::vector<ProjectionPlane> _projectionTextures;
    math::types::Vector3 _normalVector;
    bool _colliderActive = true;
    math::types::Vector3 _mouseScreenPosition;
    math::types::Vector3 _clickOffset;
    bool _shiftItself = false;
    bool _isDragging = false;
};

}  // namespace qzr::tools
