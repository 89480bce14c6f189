/*
 * Keeps the view's camera on the animated camera item and runs the fly that pulls back from it. A
 * change of an item's attribute calls Follow, which reads the six values into a scene place and
 * moves the view there. StartFlyAnimation works out two places and hands them to the routine Fly,
 * which moves the view one step each time it is resumed. Both paths share _followed: the fly sets
 * it to its starting place, so writing the same values again does not stop it, while a real move
 * does.
 */
#include "tools/animation/AnimatedCameraController.h"

#include <algorithm>
#include <cmath>

#include "attributes/changeable/ElementAttributeStore.h"
#include "core/jobs/ExecutionController.h"
#include "core/time/Time.h"
#include "engine/scene/Transform.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "math/conversions/CoordinateConversions.h"
#include "math/text/NumberText.h"
#include "tools/animation/AnimationEditorController.h"

namespace qzr::tools::animation {

AnimatedCameraController::AnimatedCameraController(interaction::IMainCameraInterface* camera)
    : _camera(camera) {}

AnimatedCameraController::~AnimatedCameraController() {
    // The routine works on members of this object, so it must not be resumed once they are gone.
    core::ExecutionController::StopRoutine(_fly);
}

IAnimatableItem* AnimatedCameraController::AddCamera(const core::Guid& uid) {
    if (IAnimatableItem* known = Find(uid)) {
        return known;
    }
    auto camera = AnimatableItem::MakeCamera(uid, MainCameraPlace());
    // The place is filled in before the handlers are attached, so making a camera does not move
    // the view. The captured pointer stays good when the owner moves into the vector, because the
    // item itself stays where it is.
    for (const auto& [key, provider] : camera->Attributes().Attributes()) {
        provider->ValueChanged().Subscribe(
            [this, item = camera.get()](const std::optional<std::string>&) { Follow(*item); });
    }
    _cameras.push_back(std::move(camera));
    return _cameras.back().get();
}

IAnimatableItem* AnimatedCameraController::Find(const core::Guid& uid) const {
    for (const auto& camera : _cameras) {
        if (camera->Uid() == uid) {
            return camera.get();
        }
    }
    return nullptr;
}

void AnimatedCameraController::Remove(const IAnimatableItem* item) {
    std::erase_if(_cameras, [item](const auto& owned) { return owned.get() == item; });
    if (_cameras.empty()) {
        SetPreviewActive(false);
    }
}

void AnimatedCameraController::RestoreCameras(const AnimationConfiguration& configuration) {
    for (const auto& dependency : configuration.Sketches) {
        for (const auto& [uid, name] : dependency.Configuration) {
            if (name == AnimationEditorController::AnimatedCameraSketchName) {
                // An identifier already present keeps its item; a new one starts at the view's
                // current place.
                AddCamera(uid);
            }
        }
    }
}

IAnimatableItem* AnimatedCameraController::CameraSketchItem() const {
    return _cameras.empty() ? nullptr : _cameras.back().get();
}

std::array<double, 6> AnimatedCameraController::MainCameraPlace() const {
    if (_camera == nullptr) {
        return {};
    }
    const engine::Transform& container = _camera->CameraContainer();
    const auto position = math::Extensions::ToLargeEngineeringCoordinates(container.position());
    const auto rotation = math::Extensions::ToEngineeringCameraRotation(container.eulerAngles());
    return {position.X, position.Y, position.Z, rotation.X, rotation.Y, rotation.Z};
}

std::optional<AnimatedCameraController::Place> AnimatedCameraController::ItemPlace(
    const IAnimatableItem& item) const {
    double values[6] = {};
    // Attributes() is not const, hence the cast; the lookup below just reads.
    auto& store = const_cast<IAnimatableItem&>(item).Attributes();
    const auto& providers = store.Attributes();
    for (std::size_t i = 0; i < 6; ++i) {
        const auto it = providers.find(CameraAttributeKeys[i]);
        // A missing key, an absent value or text that is no number gives no place at all, so the
        // view is not moved to a half-read one.
        if (it == providers.end() || !it->second->Value()) {
            return std::nullopt;
        }
        const auto value = math::TryParseDouble(*it->second->Value());
        if (!value) {
            return std::nullopt;
        }
        values[i] = *value;
    }
    return Place{math::Extensions::ToSmallSceneCoordinates(math::Vector3D(values[0], values[1], values[2])),
                 math::types::Quaternion::Euler(
                     math::Extensions::ToSceneCameraRotation(values[3], values[4], values[5]))};
}

AnimatedCameraController::Place AnimatedCameraController::FlyEnd(const Place& item) const {
    // The offset turns with the item. An unrotated item at the origin ends the fly at (0, 1, -4),
    // looking along (0, -1, 4).
    const math::types::Vector3 end = item.Position + item.Rotation * CameraFlyDirection;
    const math::types::Vector3 look = item.Position - end;
    const math::types::Quaternion rotation =
        look.sqrMagnitude() > 1e-12F ? math::types::Quaternion::LookRotation(look) : item.Rotation;
    return Place{end, rotation};
}

void AnimatedCameraController::SetPreviewActive(bool active) {
    if (_previewActive != active) {
        _previewActive = active;
        PreviewChanged();
    }
}

void AnimatedCameraController::Follow(const IAnimatableItem& item) {
    const auto place = ItemPlace(item);
    if (!place) {
        return;
    }
    // Raised before the early returns, so the preview refreshes even without a view camera or when
    // the move is too small to follow.
    if (_previewActive) {
        PreviewChanged();
    }
    if (_camera == nullptr) {
        return;
    }
    // The same values written again leave the view (and a running fly) alone.
    if (_followed && (_followed->Position - place->Position).sqrMagnitude() < 1e-8F &&
        std::abs(math::types::Quaternion::Dot(_followed->Rotation, place->Rotation)) > 1.0F - 1e-7F) {
        // The absolute dot product treats q and -q as the same turn. As _followed stays put here,
        // many tiny steps add up until they pass the threshold.
        return;
    }
    _followed = place;
    // An animation moving the camera ends a running fly.
    core::ExecutionController::StopRoutine(_fly);
    // A stopped routine does not reach its own closing lines, so the handle and the flag are reset
    // here.
    _fly = {};
    _flying = false;
    _camera->SetPosition(place->Position);
    _camera->SetRotation(place->Rotation);
}

void AnimatedCameraController::StartFlyAnimation() {
    IAnimatableItem* item = CameraSketchItem();
    if (_camera == nullptr || item == nullptr) {
        return;
    }
    const auto from = ItemPlace(*item);
    if (!from) {
        return;
    }
    core::ExecutionController::StopRoutine(_fly);
    _followed = from;
    // Raised before the routine exists, so that the clearing at the end of Fly comes later even if
    // the fly is over in its first step.
    _flying = true;
    _fly = core::ExecutionController::StartRoutine(Fly(*from, FlyEnd(*from)));
}

// Both places are taken by value, because the routine outlives the call that started it.
core::Routine AnimatedCameraController::Fly(Place from, Place to) {
    double elapsed = 0.0;
    while (true) {
        // With 1.5 seconds, f is 0.5 after 0.75 seconds. The cap at 1 lands the view exactly on
        // the end place, and a duration of zero or less jumps there at once.
        const float f = CameraFlyDuration > 0.0F
                            ? static_cast<float>(std::min(1.0, elapsed / static_cast<double>(CameraFlyDuration)))
                            : 1.0F;
        _camera->SetPosition(math::types::Vector3::Lerp(from.Position, to.Position, f));
        _camera->SetRotation(math::types::Quaternion::Slerp(from.Rotation, to.Rotation, f));
        if (f >= 1.0F) {
            break;
        }
        co_yield nullptr;
        elapsed += core::Time::DeltaTime();
    }
    _flying = false;
    _fly = {};
}

}  // namespace qzr::tools::animation
