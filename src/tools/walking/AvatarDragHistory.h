#pragma once

// The avatar handle drags that the user can take back: each finished drag of a figure's move or turn
// handle that moved or turned it is one step, the figure's world place and turn before and after it.
// Undoing puts the figure back where the drag found it, redoing moves it again; a new drag forgets the
// steps undone before it. A step whose figure has been deleted is skipped and forgotten.

#include <cstddef>
#include <vector>

#include "engine/scene/Ref.h"
#include "math/types/Quaternion.h"
#include "math/types/Vector3.h"
#include "shell/UndoRedoHistory.h"

namespace qzr::engine {
class SceneObject;
}

namespace qzr::tools {

class AvatarDragHistory final : public shell::UndoRedoManager {
public:
    struct Pose {
        math::types::Vector3 Position;
        math::types::Quaternion Rotation;
    };
    // The oldest steps go beyond this many.
    static constexpr std::size_t MaxSteps = 100;

    static Pose PoseOf(const engine::SceneObject& figure);
    // A finished drag; nothing when it left the figure where it was.
    void Record(engine::SceneObject& figure, const Pose& before, const Pose& after);

    bool CanUndo() const override;
    bool CanRedo() const override;
    void Undo() override;
    void Redo() override;

private:
    struct Step {
        engine::Ref<engine::SceneObject> Figure;
        Pose Before;
        Pose After;
    };
    // Forgets the steps of deleted figures.
    void Prune();

    std::vector<Step> _steps;
    // The steps before this index are done; those from it on were undone.
    std::size_t _done = 0;
};

}  // namespace qzr::tools
