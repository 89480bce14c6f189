#pragma once

// What the avatar list asks of the walk mode's avatar controller: the avatar that has the focus, deleting
// it or putting it on the ground, the collision mode, and importing a package object as a new avatar.

#include <string>

#include "core/messages/Event.h"

namespace qzr::shell {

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
};

}  // namespace qzr::shell
