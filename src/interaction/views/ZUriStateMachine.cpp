#include "interaction/views/ZUriStateMachine.h"

#include <algorithm>

#include "core/time/Time.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Transform.h"
#include "model/render/RenderController.h"

namespace qzr::interaction::views {

using math::types::Vector3;

void ZUriStateMachine::InitStateMachine(const Vector3& firstDestination, const Vector3& secondDestination) {
    _firstDestination = firstDestination;
    _secondDestination = secondDestination;
    _stateMachineActive = true;
}

void ZUriStateMachine::Update() {
    if (!_stateMachineActive) {
        return;
    }
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
    switch (CurrentState) {
        case ZUriState::Idle:
            if (AnimationStopped()) {
                EnterState(ZUriState::WalkingIn, "walk");
            }
            break;
        case ZUriState::WalkingIn:
            if (WalkTowards(_firstDestination, WalkingSpeed)) {
                EnterState(ZUriState::Roaring, "roar");
            }
            break;
        case ZUriState::Roaring:
            if (AnimationStopped()) {
                EnterState(ZUriState::WalkingOut, "run");
            }
            break;
        case ZUriState::WalkingOut:
            if (WalkTowards(_secondDestination, RunningSpeed)) {
                EnterState(ZUriState::Finish, nullptr);
            }
            break;
        case ZUriState::Finish:
            break;
    }
}

void ZUriStateMachine::EnterState(ZUriState state, const char* clip) {
    if (clip != nullptr && ZUriAnimaton != nullptr) {
        ZUriAnimaton->Play(clip);
    }
    CurrentState = state;
    if (state == ZUriState::Finish) {
        _stateMachineActive = false;
    }
}

bool ZUriStateMachine::AnimationStopped() const {
    return ZUriAnimaton == nullptr || !ZUriAnimaton->isPlaying();
}

bool ZUriStateMachine::WalkTowards(const Vector3& destination, float speed) {
    engine::Transform& placement = transform();
    const Vector3 forward = placement.forward();
    const float ahead = Vector3::Dot(destination - placement.position(), forward);
    const float step =
        std::clamp(speed * static_cast<float>(core::Time::DeltaTime()), 0.0F, std::max(ahead, 0.0F));
    placement.setPosition(placement.position() + forward * step);
    return Vector3::Distance(placement.position(), destination) <= ArrivalDistance;
}

}  // namespace qzr::interaction::views
