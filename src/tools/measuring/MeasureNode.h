#pragma once

// One measure point: a handle the user drags over the 3D view and the scene point that follows it. While
// it is dragged the node snaps to the geometry under the pointer: first to a vertex or an edge of the
// object held for the drag, else to its surface, else it keeps its distance from the camera. Each scene
// axis can be locked. Segments count their use of a node; the last one to let go ends it.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/messages/Event.h"
#include "engine/scene/Ref.h"
#include "interaction/picking/ObjectInfo.h"
#include "interaction/picking/RayHitInfo.h"
#include "interaction/picking/RaycastColliders.h"
#include "math/types/Color.h"
#include "math/types/Ray.h"
#include "math/types/Vector3.h"
#include "model/files/PriorityQueue.h"
#include "shell/overlays/LineOverlays.h"

namespace qzr::engine {
class SceneObject;
}

namespace qzr::shell {
class LineRendererHelper;
class PointRendererHelper;
}  // namespace qzr::shell

namespace qzr::interaction {
class MeshControllerRaycaster;
class RaycastManager;
class SketchItemRaycaster;
}  // namespace qzr::interaction

namespace qzr::tools {

class MeasureNode;
class RaycastColliderVisualizer;

// Where a measure point snaps: the raycasts of the scene, and the colliders near a hit on the model's meshes
// or on a sketch item; each getter gives none while it is not there (the point then keeps its distance to
// the camera, or shows no snap candidates).
struct MeasureRaycasting {
    std::function<interaction::RaycastManager*()> Raycasts;
    std::function<interaction::MeshControllerRaycaster*()> Meshes;
    std::function<interaction::SketchItemRaycaster*()> SketchItems;
};

// A measurement's label on the screen: a text with colour tags and up to three buttons. The layer over
// the 3D view draws it and calls the buttons' actions.
class MeasureResultView {
public:
    std::string ResultText;
    bool Visible = true;
    bool DeleteButton = false;
    bool EditButton = false;
    bool AddButton = false;
    std::function<void()> OnDelete;
    std::function<void()> OnEdit;
    std::function<void()> OnAdd;
    // Whether the label follows AutoFollowTarget by itself, every frame, rather than being placed by its
    // owner (the node labels of a chain, which stay on their point while the node's handle is hidden).
    bool AutoFollow = false;
    // Where the label hangs, as a scene point; drawn only while that point lies in front of the camera.
    math::types::Vector3 AutoFollowTarget;
};

// The coordinate label of a node: its engineering coordinates with the axis labels, and the diameter of
// a circle the node snapped to.
class PositionLabel {
public:
    enum class Alignment : std::int32_t { Left = 0, Right = 1 };

    bool AlwaysVisible = false;
    bool IsEditable = false;
    bool IsDeletable = false;
    Alignment LabelAlignment = Alignment::Left;
    MeasureResultView Label;

    // The controller's labels in scene order (x, up, z), kept in engineering order.
    void SetLabels(const std::string& x, const std::string& y, const std::string& z);
    // The label's text for the node as it stands now.
    std::string RenderText(const MeasureNode& node) const;
    // Shown when the node is in front of the camera and either always or while asked for.
    bool ShownFor(const MeasureNode& node, float screenDepth) const;

private:
    std::string _labelAxisX = " E";
    std::string _labelAxisY = " N";
    std::string _labelAxisZ = " U";
};

class MeasureNode : public std::enable_shared_from_this<MeasureNode> {
public:
    static constexpr float _snapSearchRadius = 1.0F;
    static constexpr float _objectFocusSearchRadius = 7.0F;
    static constexpr float _searchMaxDepthBehindRaycast = 0.01F;
    static constexpr std::size_t _maxColliderVisualizer = 200;

    // Orders the snap candidates' distances farthest first.
    struct ReverseFloatComparer {
        bool operator()(float a, float b) const { return a > b; }
    };

    // The node's snap outlines keep their size on the screen for the camera `camera` gives.
    MeasureNode(MeasureRaycasting raycasting, shell::OverlayCameraSource camera);
    ~MeasureNode();
    MeasureNode(const MeasureNode&) = delete;
    MeasureNode& operator=(const MeasureNode&) = delete;

    const math::types::Vector3& Position() const { return _position; }
    // Ignored within 1e-5 of the present position; locked axes keep their locked coordinates.
    void SetPosition(const math::types::Vector3& value);
    // Exactly as given: no locks, no event, the unlocked position kept.
    void SetPositionLockOverride(const math::types::Vector3& value) { _position = value; }
    const math::types::Vector3& UnlockedPosition() const { return _unlockedPosition; }

    bool LockAxisX() const { return _lockX; }
    bool LockAxisY() const { return _lockY; }
    bool LockAxisZ() const { return _lockZ; }
    void SetLockAxisX(bool value);
    void SetLockAxisY(bool value);
    void SetLockAxisZ(bool value);
    int LockedAxisCount() const { return (_lockX ? 1 : 0) + (_lockY ? 1 : 0) + (_lockZ ? 1 : 0); }

    std::optional<math::types::Vector3> Normal;
    float Diameter = 0.0F;
    bool ShowPositionInformation = false;
    bool KeepActiveObject = true;
    // The colour the handle is drawn in; none: the measuring tools' own.
    std::optional<math::types::Color> Tint;
    // The handle is shown and takes the pointer only while the node is active.
    bool Active = true;
    // The node label of a chain, when the node belongs to one.
    std::unique_ptr<MeasureResultView> AdditionalResultView;
    std::unique_ptr<PositionLabel> Label;

    int ConnectedMeasurementsCount() const { return _connected; }
    void Connect() { ++_connected; }
    // The last user to let go ends the node.
    void Release();
    bool Destroyed() const { return _destroyed; }
    // Ends the node whoever uses it (a point measurement that goes, a handle's owner).
    void Destroy();

    core::Event<MeasureNode&>& OnPositionChanged() { return _onPositionChanged; }
    core::Event<MeasureNode&>& OnBeginDragAction() { return _onBeginDragAction; }
    core::Event<MeasureNode&>& OnDestroyed() { return _onDestroyed; }

    // Pointer input of the handle. `ray` runs from the camera through the pointer; `fovFactor` is
    // 2 tan(half the vertical field of view), so that fovFactor × d is the view height at distance d.
    void BeginDrag();
    void Drag(const math::types::Ray& ray, float fovFactor);
    void EndDrag();
    void Tap() { ShowPositionInformation = !ShowPositionInformation; }
    bool Dragging() const { return _dragging; }
    // The snap display of a drag: the collider the node snapped to, and the nearest vertex, edge and
    // circle colliders of the held object around the node (at most 200, nearest kept), both empty when
    // no drag goes on. Only point, edge and circle colliders are shown.
    const std::shared_ptr<interaction::IRaycastCollider>& ActiveCollider() const { return _activeCollider; }
    const std::vector<std::shared_ptr<interaction::IRaycastCollider>>& SnapCandidates() const {
        return _candidates;
    }
    // The overlays now drawn for the snap display, by collider.
    const std::map<std::shared_ptr<interaction::IRaycastCollider>,
                   std::unique_ptr<RaycastColliderVisualizer>>&
    Visualizers() const {
        return _raycastColliderVisualizer;
    }
    static bool IsSupportedCollider(const interaction::IRaycastCollider* collider);
    // The candidates among `colliders` (nearest box first or in any order) that the display keeps.
    template <typename Colliders>
    static std::vector<std::shared_ptr<interaction::IRaycastCollider>> NearestCandidates(
        Colliders&& colliders, const interaction::IRaycastCollider* active,
        const math::types::Vector3& position);

    // The object the drag snaps to, while one is held.
    const std::optional<interaction::ObjectInfo>& CurrentActiveObject() const { return _currentActiveObject; }

    // Of the sphere-cast hits along the ray (radius 1 % of the view height, restricted to `object`), the
    // first vertex or edge, or a vertex no more than 1 cm behind the first hit; surfaces skipped when asked.
    static std::optional<interaction::RayHitInfo> FindBestSpherecastHit(
        interaction::RaycastManager& raycasts, const math::types::Ray& ray, float fovFactor,
        const std::optional<interaction::ObjectInfo>& object, bool ignoreSurfaces);
    // The walk of FindBestSpherecastHit over hits in the raycast manager's order.
    template <typename Hits>
    static std::optional<interaction::RayHitInfo> BestOf(Hits&& hits, bool ignoreSurfaces);

private:
    void FindSnap(const math::types::Ray& ray, float fovFactor);
    void KeepCameraDistance(const math::types::Ray& ray);
    void UpdateVisualizers(const std::optional<interaction::ObjectInfo>& object,
                           std::shared_ptr<interaction::IRaycastCollider> active);
    void RemoveAllVisualizers();
    // Draws the active collider and the candidates, and drops the overlays of the others.
    void ShowVisualizers();
    void MakeOrUpdateVisualizer(const std::shared_ptr<interaction::IRaycastCollider>& collider, bool active);

    math::types::Vector3 _position;
    math::types::Vector3 _unlockedPosition;
    bool _lockX = false;
    bool _lockY = false;
    bool _lockZ = false;
    float _lockedX = 0.0F;
    float _lockedY = 0.0F;
    float _lockedZ = 0.0F;
    int _connected = 0;
    bool _destroyed = false;
    bool _dragging = false;
    std::optional<interaction::ObjectInfo> _currentActiveObject;
    std::shared_ptr<interaction::IRaycastCollider> _activeCollider;
    std::vector<std::shared_ptr<interaction::IRaycastCollider>> _candidates;
    // The node's object with its line and point pools, made at the first snap display.
    engine::Ref<engine::SceneObject> _overlayObject;
    MeasureRaycasting _raycasting;
    shell::OverlayCameraSource _camera;
    engine::Ref<shell::LineRendererHelper> _lineRendererHelper;
    engine::Ref<shell::PointRendererHelper> _pointRendererHelper;
    std::map<std::shared_ptr<interaction::IRaycastCollider>, std::unique_ptr<RaycastColliderVisualizer>>
        _raycastColliderVisualizer;
    core::Event<MeasureNode&> _onPositionChanged;
    core::Event<MeasureNode&> _onBeginDragAction;
    core::Event<MeasureNode&> _onDestroyed;
};

template <typename Colliders>
std::vector<std::shared_ptr<interaction::IRaycastCollider>> MeasureNode::NearestCandidates(
    Colliders&& colliders, const interaction::IRaycastCollider* active,
    const math::types::Vector3& position) {
    // A queue with the farthest kept candidate at its head; once full, a farther candidate ends the walk.
    model::PriorityQueue<float, std::shared_ptr<interaction::IRaycastCollider>, ReverseFloatComparer> queue;
    float farthest = 0.0F;
    bool wasFull = false;
    for (auto&& collider : colliders) {
        if (!collider || collider.get() == active || !IsSupportedCollider(collider.get())) {
            continue;
        }
        const float distance = collider->Bounds().SqrDistance(position);
        if (wasFull && distance > farthest) {
            break;
        }
        queue.Enqueue(distance, collider);
        if (static_cast<std::size_t>(queue.Count()) > _maxColliderVisualizer) {
            float dropped = 0.0F;
            std::shared_ptr<interaction::IRaycastCollider> farther;
            queue.Dequeue(dropped, farther);
            wasFull = true;
            farthest = queue.PeekKey();
        } else {
            farthest = std::max(farthest, distance);
            wasFull = wasFull || static_cast<std::size_t>(queue.Count()) == _maxColliderVisualizer;
        }
    }
    std::vector<std::shared_ptr<interaction::IRaycastCollider>> kept;
    kept.reserve(static_cast<std::size_t>(queue.Count()));
    float distance = 0.0F;
    std::shared_ptr<interaction::IRaycastCollider> collider;
    while (queue.Count() > 0) {
        queue.Dequeue(distance, collider);
        kept.push_back(std::move(collider));
    }
    return kept;
}

template <typename Hits>
std::optional<interaction::RayHitInfo> MeasureNode::BestOf(Hits&& hits, bool ignoreSurfaces) {
    std::optional<interaction::RayHitInfo> result;
    std::optional<float> firstDistance;
    bool first = true;
    for (auto&& hit : hits) {
        if (ignoreSurfaces && hit.HitType == interaction::RayHitType::Surface) {
            continue;
        }
        if (!firstDistance) {
            result = hit;
            firstDistance = hit.Distance;
            first = false;
            continue;
        }
        if (hit.Distance > *firstDistance + _searchMaxDepthBehindRaycast) {
            break;
        }
        if (first || hit.HitType == interaction::RayHitType::Point) {
            result = hit;
            first = false;
            if (hit.HitType == interaction::RayHitType::Point) {
                break;
            }
        }
    }
    return result;
}

}  // namespace qzr::tools
