/*
 * Keeps all steps in one vector that _done splits into steps to undo and steps to redo. Record
 * cuts off the redo part and appends; Undo and Redo move the split by one and write the stored
 * world pose to the figure. Both prune first, so the step they then dereference has a live figure.
 */
#include "tools/walking/AvatarDragHistory.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace qzr::tools {

namespace {

// Differences below 1e-5 in place and 1e-3 in angle count as none, so rounding alone makes no
// step.
bool Same(const AvatarDragHistory::Pose& a, const AvatarDragHistory::Pose& b) {
    return (a.Position - b.Position).magnitude() < 1e-5F &&
           math::types::Quaternion::Angle(a.Rotation, b.Rotation) < 1e-3F;
}

void Apply(engine::SceneObject& figure, const AvatarDragHistory::Pose& pose) {
    figure.transform().SetPositionAndRotation(pose.Position, pose.Rotation);
}

}  // namespace

AvatarDragHistory::Pose AvatarDragHistory::PoseOf(const engine::SceneObject& figure) {
    return {figure.transform().position(), figure.transform().rotation()};
}

void AvatarDragHistory::Record(engine::SceneObject& figure, const Pose& before, const Pose& after) {
    if (Same(before, after)) {
        return;
    }
    _steps.resize(_done);
    _steps.push_back({&figure, before, after});
    if (_steps.size() > MaxSteps) {
        _steps.erase(_steps.begin());
    }
    // Read after the trim: a 101st step pushes out the oldest and leaves _done at 100.
    _done = _steps.size();
    ValidateButtons();
}

void AvatarDragHistory::Prune() {
    std::size_t done = 0;
    std::vector<Step> kept;
    for (std::size_t i = 0; i < _steps.size(); ++i) {
        if (_steps[i].Figure.Get() != nullptr) {
            kept.push_back(_steps[i]);
            // Counts only kept steps that were done: with four steps and _done 3, losing the
            // second leaves three and _done 2.
            done += i < _done ? 1 : 0;
        }
    }
    _steps = std::move(kept);
    _done = done;
}

// Looks for a live figure, since deleted ones stay listed until the next Prune.
bool AvatarDragHistory::CanUndo() const {
    return std::any_of(_steps.begin(), _steps.begin() + static_cast<std::ptrdiff_t>(_done),
                       [](const Step& step) { return step.Figure.Get() != nullptr; });
}

bool AvatarDragHistory::CanRedo() const {
    return std::any_of(_steps.begin() + static_cast<std::ptrdiff_t>(_done), _steps.end(),
                       [](const Step& step) { return step.Figure.Get() != nullptr; });
}

void AvatarDragHistory::Undo() {
    Prune();
    if (_done == 0) {
        return;
    }
    --_done;
    Apply(*_steps[_done].Figure.Get(), _steps[_done].Before);
    ValidateButtons();
}

void AvatarDragHistory::Redo() {
    Prune();
    if (_done == _steps.size()) {
        return;
    }
    Apply(*_steps[_done].Figure.Get(), _steps[_done].After);
    ++_done;
    ValidateButtons();
}

}  // namespace qzr::tools
