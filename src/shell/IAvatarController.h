#pragma once

// What the avatar list asks of the walk mode's avatar controller: the avatar that has the focus, deleting
// it or putting it on the ground, the collision mode, and importing a package object as a new avatar.

#include <cstdint>
#include <optional>
#include <string>

#include "core/messages/Event.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"

namespace qzr::engine {
class SceneObject;
}

namespace qzr::shell {

// The figures and vehicles the list offers, and the kind of an avatar imported from the package.
enum class AvatarCharacterType : std::int32_t {
    Worker = 0,
    Worker2 = 1,
    Streetsweeper = 2,
    Bulldozer = 3,
    Forklift = 4,
    Forklift2 = 5,
    Steamroller = 6,
    ConcreteMixer = 7,
    Truck1 = 8,
    Truck2 = 9,
    Truck3 = 10,
    Crane = 11,
    Crane2 = 12,
    Container = 13,
    Container2 = 14,
    Container3 = 15,
    Container4 = 16,
    Container5 = 17,
    Custom = 100,
};

class IAvatarController {
public:
    virtual ~IAvatarController() = default;
    // Raised with whether an avatar has the focus now.
    virtual core::Event<bool>& OnFocusedAvatarChanged() = 0;
    virtual bool HasFocusedAvatar() const = 0;
    virtual void DeleteFocusedAvatar() = 0;
    virtual void MoveFocusedAvatarToGround() = 0;
    virtual void SetCollisionModeActive(bool active) = 0;
    // Imports the package's object of that name and lets the user place it.
    virtual void ImportAndPickUp(const std::string& name) = 0;
    // An imported object (from the file at `path`) made a custom avatar that the user places next.
    virtual void PickUpImported(engine::SceneObject* object, const std::string& path) {
        (void)object;
        (void)path;
    }
    // A drag from a built-in entry of the list: the entry's figure is picked up, then follows the pointer
    // (positions in pixels of the 3D view from its bottom left, as its camera counts them) until it is put
    // down.
    virtual void ActivatePickup(AvatarCharacterType type) { (void)type; }
    virtual void OnPointerDown(const math::types::Vector2& screenPosition) { (void)screenPosition; }
    virtual void OnDrag(const math::types::Vector2& screenPosition) { (void)screenPosition; }
    virtual void OnPointerUp(const math::types::Vector2& screenPosition) { (void)screenPosition; }
    // The world position of the avatar when exactly one selected item is an avatar; none otherwise.
    virtual std::optional<math::types::Vector3> SelectedAvatarPosition() const { return std::nullopt; }
};

}  // namespace qzr::shell
