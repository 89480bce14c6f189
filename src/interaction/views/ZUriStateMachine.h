#pragma once

// The creature of the hidden key chord: it waits for its idle animation to end, walks in along its own
// forward axis to the first destination, roars, runs out to the second destination and finishes. While it
// runs the 3D view is redrawn every frame.

#include <cstdint>

#include "engine/scene/Component.h"
#include "math/types/Vector3.h"

namespace qzr::engine {
class Animation;
}

namespace qzr::interaction::views {

enum class ZUriState : std::int32_t { Idle = 0, WalkingIn = 1, Roaring = 2, WalkingOut = 3, Finish = 4 };

class ZUriStateMachine : public engine::Component {
public:
    static constexpr float WalkingSpeed = 5.0F;
    static constexpr float RunningSpeed = 11.0F;
    // How near a destination counts as reached.
    static constexpr float ArrivalDistance = 0.2F;

    // Plays "walk", "roar" and "run"; set with the creature.
    engine::Animation* ZUriAnimaton = nullptr;
    ZUriState CurrentState = ZUriState::Idle;

    void InitStateMachine(const math::types::Vector3& firstDestination,
                          const math::types::Vector3& secondDestination);
    bool stateMachineActive() const { return _stateMachineActive; }
    void setStateMachineActive(bool value) { _stateMachineActive = value; }
    void setFirstDestination(const math::types::Vector3& value) { _firstDestination = value; }
    void setSecondDestination(const math::types::Vector3& value) { _secondDestination = value; }

protected:
    void Update() override;

private:
    void EnterState(ZUriState state, const char* clip);
    bool AnimationStopped() const;
    // Moves along the forward axis, never past the point nearest the destination (a long frame would
    // otherwise step over it and the walk would never end); true once within the arrival distance.
    bool WalkTowards(const math::types::Vector3& destination, float speed);

    bool _stateMachineActive = false;
    math::types::Vector3 _firstDestination;
    math::types::Vector3 _secondDestination;
};

}  // namespace qzr::interaction::views
