/*
 * Turns pointer rays into the position of a measure point and keeps its label text and snap
 * outlines in step. A drag runs BeginDrag, Drag, EndDrag; Drag hands its ray to FindSnap, which
 * picks or keeps an object, looks for a hit on it and moves the point through SetPosition, where
 * the axis locks apply and the change event is raised. UpdateVisualizers then gathers colliders
 * around the new position, so the move has to come first. The active collider, the candidates and
 * the overlay map belong together, and RemoveAllVisualizers empties all three.
 */
#include "tools/measuring/MeasureNode.h"

#include "core/services/InstanceLocator.h"
#include "core/units/UnitSystemConverter.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "interaction/picking/MeshControllerRaycaster.h"
#include "interaction/picking/RaycastColliders.h"
#include "interaction/picking/RaycastManager.h"
#include "interaction/picking/SketchItemRaycaster.h"
#include "math/conversions/CoordinateConversions.h"
#include "shell/overlays/LineOverlays.h"
#include "shell/overlays/PointOverlays.h"
#include "tools/measuring/RaycastColliderVisualizer.h"

namespace qzr::tools {

using math::types::Ray;
using math::types::Vector3;

// The second and third arguments swap places: scene up is y, while engineering coordinates have up
// last. SetLabels("E", "U", "N") yields " E", " N", " U", the same as the defaults; the leading
// blank parts the label from the number in RenderText.
void PositionLabel::SetLabels(const std::string& x, const std::string& y, const std::string& z) {
    _labelAxisX = " " + x;
    _labelAxisY = " " + z;
    _labelAxisZ = " " + y;
}

std::string PositionLabel::RenderText(const MeasureNode& node) const {
    const auto e = math::Extensions::ToLargeEngineeringCoordinates(node.Position());
    using core::UnitSystemConverter;
    std::string text = "<color=#FFFFFFFF>" + UnitSystemConverter::GenerateOutputDependingOnUnit(e.X) +
                       _labelAxisX + "\n" + UnitSystemConverter::GenerateOutputDependingOnUnit(e.Y) +
                       _labelAxisY + "\n" + UnitSystemConverter::GenerateOutputDependingOnUnit(e.Z) +
                       _labelAxisZ + "</color>";
    // FindSnap sets a diameter for a circle hit and 0 for other hits, so this line shows up only
    // on circles.
    if (node.Diameter > 0.0F) {
        text += "\n<color=#FFFFFFFF>" + UnitSystemConverter::GenerateOutputDependingOnUnit(node.Diameter) +
                " \xC3\x98</color>";
    }
    return text;
}

bool PositionLabel::ShownFor(const MeasureNode& node, float screenDepth) const {
    return screenDepth > 0.0F && (AlwaysVisible || node.ShowPositionInformation);
}

MeasureNode::MeasureNode(MeasureRaycasting raycasting, shell::OverlayCameraSource camera)
    : _raycasting(std::move(raycasting)), _camera(std::move(camera)) {}

// The outlines go before the scene object that carries the line and point helpers they were built
// with. OnDestroyed is not raised here, only in Destroy.
MeasureNode::~MeasureNode() {
    RemoveAllVisualizers();
    if (_overlayObject) {
        engine::Destroy(_overlayObject.Get());
    }
}

void MeasureNode::SetPosition(const Vector3& value) {
    // Squared lengths are compared, so 1e-10 stands for a move of 1e-5. The comparison is with the
    // position after locking, not with the unlocked one.
    if ((value - _position).sqrMagnitude() < 1e-10F) {
        return;
    }
    _position = value;
    // Keeps the value as asked for, before the locks overwrite it. With y locked at 2, a value of
    // (5, 7, 1) gives position (5, 2, 1) and unlocked position (5, 7, 1).
    _unlockedPosition = value;
    if (_lockX) {
        _position.x = _lockedX;
    }
    if (_lockY) {
        _position.y = _lockedY;
    }
    if (_lockZ) {
        _position.z = _lockedZ;
    }
    _onPositionChanged.Invoke(*this);
}

// Locking freezes the coordinate the node has at this moment. Unlocking moves nothing: the axis
// follows again from the next SetPosition. The y and z setters work alike.
void MeasureNode::SetLockAxisX(bool value) {
    _lockX = value;
    if (value) {
        _lockedX = _position.x;
    }
}

void MeasureNode::SetLockAxisY(bool value) {
    _lockY = value;
    if (value) {
        _lockedY = _position.y;
    }
}

void MeasureNode::SetLockAxisZ(bool value) {
    _lockZ = value;
    if (value) {
        _lockedZ = _position.z;
    }
}

void MeasureNode::Release() {
    const int before = _connected;
    _connected = std::max(0, _connected - 1);
    // Testing the former count means only the step from 1 to 0 ends the node; a Release with no
    // users leaves the count at 0 and does nothing more.
    if (before == 1) {
        Destroy();
    }
}

void MeasureNode::Destroy() {
    if (_destroyed) {
        return;
    }
    // Set before the event, so that a listener calling Destroy again returns at once and
    // OnDestroyed is raised a single time.
    _destroyed = true;
    _dragging = false;
    _currentActiveObject.reset();
    RemoveAllVisualizers();
    _onDestroyed.Invoke(*this);
}

void MeasureNode::BeginDrag() {
    _dragging = true;
    // Forgetting the held object makes the first Drag of this gesture pick a new one by raycast.
    _currentActiveObject.reset();
    RemoveAllVisualizers();
    ShowPositionInformation = true;
    _onBeginDragAction.Invoke(*this);
}

void MeasureNode::Drag(const Ray& ray, float fovFactor) {
    if (!_dragging || _destroyed) {
        return;
    }
    FindSnap(ray, fovFactor);
}

void MeasureNode::EndDrag() {
    _dragging = false;
    _currentActiveObject.reset();
    RemoveAllVisualizers();
    ShowPositionInformation = false;
}

std::optional<interaction::RayHitInfo> MeasureNode::FindBestSpherecastHit(
    interaction::RaycastManager& raycasts, const Ray& ray, float fovFactor,
    const std::optional<interaction::ObjectInfo>& object, bool ignoreSurfaces) {
    // The search radius grows with distance, which keeps its size on the screen constant: with
    // fovFactor 1 it is 0.1 at distance 10 and 1 at distance 100.
    const interaction::RadiusFunction radius = [fovFactor](float d) {
        return fovFactor * d * _snapSearchRadius / 100.0F;
    };
    if (object) {
        return BestOf(raycasts.Spherecast(ray, radius, *object), ignoreSurfaces);
    }
    return BestOf(raycasts.Spherecast(ray, radius), ignoreSurfaces);
}

bool MeasureNode::IsSupportedCollider(const interaction::IRaycastCollider* collider) {
    return dynamic_cast<const interaction::PointRaycastCollider*>(collider) != nullptr ||
           dynamic_cast<const interaction::EdgeRaycastCollider*>(collider) != nullptr ||
           dynamic_cast<const interaction::CircleRaycastCollider*>(collider) != nullptr;
}

void MeasureNode::RemoveAllVisualizers() {
    _activeCollider.reset();
    _candidates.clear();
    for (auto& [collider, visualizer] : _raycastColliderVisualizer) {
        visualizer->Dispose();
    }
    _raycastColliderVisualizer.clear();
}

void MeasureNode::MakeOrUpdateVisualizer(const std::shared_ptr<interaction::IRaycastCollider>& collider,
                                         bool active) {
    if (!IsSupportedCollider(collider.get())) {
        return;
    }
    // A collider that already has an overlay only changes between active and candidate look, so
    // overlays are reused from one Drag to the next.
    if (const auto found = _raycastColliderVisualizer.find(collider);
        found != _raycastColliderVisualizer.end()) {
        found->second->SetDrawAsActiveHit(active);
        return;
    }
    if (!_overlayObject) {
        _overlayObject = engine::SceneObject::Create("MeasureNodeOverlays");
        _lineRendererHelper = _overlayObject->AddComponent<shell::LineRendererHelper>(_camera);
        _pointRendererHelper = _overlayObject->AddComponent<shell::PointRendererHelper>(_camera);
    }
    if (!_lineRendererHelper || !_pointRendererHelper) {
        return;
    }
    _raycastColliderVisualizer.emplace(
        collider, std::make_unique<RaycastColliderVisualizer>(*collider, *_lineRendererHelper,
                                                              *_pointRendererHelper, active));
}

void MeasureNode::ShowVisualizers() {
    std::vector<const interaction::IRaycastCollider*> wanted;
    if (_activeCollider) {
        MakeOrUpdateVisualizer(_activeCollider, true);
        wanted.push_back(_activeCollider.get());
    }
    // NearestCandidates leaves out the active collider; otherwise this loop would set its overlay
    // back to the candidate look.
    for (const auto& candidate : _candidates) {
        MakeOrUpdateVisualizer(candidate, false);
        wanted.push_back(candidate.get());
    }
    // Sorted for the binary search below. The raw pointers stay valid because _activeCollider and
    // _candidates own the colliders throughout.
    std::sort(wanted.begin(), wanted.end());
    for (auto it = _raycastColliderVisualizer.begin(); it != _raycastColliderVisualizer.end();) {
        if (std::binary_search(wanted.begin(), wanted.end(), it->first.get())) {
            ++it;
        } else {
            it->second->Dispose();
            it = _raycastColliderVisualizer.erase(it);
        }
    }
}

void MeasureNode::UpdateVisualizers(const std::optional<interaction::ObjectInfo>& object,
                                    std::shared_ptr<interaction::IRaycastCollider> active) {
    // A surface hit's collider is not a supported type and leaves no active collider. This must be
    // set before the candidates are gathered, since it is the one they exclude.
    _activeCollider = active && IsSupportedCollider(active.get()) ? std::move(active) : nullptr;
    _candidates.clear();
    if (!object) {
        ShowVisualizers();
        return;
    }
    if (object->ObjectType == interaction::ObjectType::Element) {
        if (auto* mesh = _raycasting.Meshes ? _raycasting.Meshes() : nullptr) {
            _candidates = NearestCandidates(
                mesh->GetNearestColliders(*object, _position, interaction::ColliderFilter::All),
                _activeCollider.get(), _position);
        }
    } else if (object->ObjectType == interaction::ObjectType::SketchObject) {
        if (auto* sketch = _raycasting.SketchItems ? _raycasting.SketchItems() : nullptr) {
            _candidates = NearestCandidates(
                sketch->GetNearestColliders(*object, _position, interaction::ColliderFilter::All),
                _activeCollider.get(), _position);
        }
    }
    ShowVisualizers();
}

// Slides the point onto the ray at its present distance from the ray's origin, which relies on a
// direction of unit length. From origin (0, 0, 0), a point at (3, 4, 0) and direction (0, 0, 1)
// give (0, 0, 5). The normal is cleared because the point no longer lies on a surface.
void MeasureNode::KeepCameraDistance(const Ray& ray) {
    const float d = (_position - ray.origin()).magnitude();
    SetPosition(ray.origin() + d * ray.direction());
    Normal.reset();
}

void MeasureNode::FindSnap(const Ray& ray, float fovFactor) {
    interaction::RaycastManager* raycasts = _raycasting.Raycasts ? _raycasting.Raycasts() : nullptr;
    if (raycasts == nullptr) {
        KeepCameraDistance(ray);
        return;
    }
    std::optional<interaction::ObjectInfo> object;
    // Holding on to one object keeps the point from jumping to whatever passes in front of it
    // during a drag. Once the object leaves the cone, this call finds no object, and the next one
    // picks afresh.
    if (KeepActiveObject && _currentActiveObject) {
        // A held object stays while it lies within the wide focus cone around the ray.
        const interaction::RadiusFunction focus = [fovFactor](float d) {
            // Seven times the snap radius: with fovFactor 1 and distance 10, the object is held
            // within 0.7 of the ray.
            return fovFactor * d * _objectFocusSearchRadius / 100.0F;
        };
        bool hit = false;
        for (const auto& first : raycasts->Spherecast(ray, focus, *_currentActiveObject)) {
            (void)first;
            hit = true;
            break;
        }
        if (hit) {
            object = _currentActiveObject;
        } else {
            _currentActiveObject.reset();
        }
    } else {
        for (const auto& first : raycasts->Raycast(ray)) {
            interaction::ObjectInfo info = first.ObjectInfo;
            // A hit on a part is replaced by its element, so the hold and the snap search are not
            // confined to that part.
            if (info.ObjectType == interaction::ObjectType::MeshPart) {
                info = interaction::ObjectInfo(info.ElementId);
            }
            object = info;
            _currentActiveObject = info;
            break;
        }
        if (!object) {
            _currentActiveObject.reset();
        }
    }
    if (object) {
        // Surfaces are left out here, so a vertex or edge near the ray wins over the surface right
        // under it.
        std::optional<interaction::RayHitInfo> hit =
            FindBestSpherecastHit(*raycasts, ray, fovFactor, object, true);
        if (!hit) {
            // With no vertex or edge in reach, the first plain hit on the same object is taken.
            for (auto& first : raycasts->Raycast(ray, *object)) {
                hit = std::move(first);
                break;
            }
        }
        if (hit) {
            SetPosition(hit->Location);
            Normal = hit->SurfaceNormal;
            // The cast gives null for other colliders and for a hit without one, which sets the
            // diameter to 0. A circle of radius 0.25 gives 0.5.
            const auto* circle = dynamic_cast<const interaction::CircleRaycastCollider*>(hit->Collider.get());
            Diameter = circle != nullptr ? 2.0F * circle->Radius : 0.0F;
            // SetPosition has just run the listeners, and one of them may have ended the drag or
            // the node; outlines drawn then would stay behind.
            if (_dragging) {
                UpdateVisualizers(object, hit->Collider);
            }
            return;
        }
    }
    // Either no object is held or the ray misses the held one. In the second case the candidates
    // around the moved point are still shown, with none active.
    KeepCameraDistance(ray);
    if (!object) {
        RemoveAllVisualizers();
    } else if (_dragging) {
        UpdateVisualizers(object, nullptr);
    }
}

}  // namespace qzr::tools
