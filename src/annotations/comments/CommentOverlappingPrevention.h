#pragma once

// Tidies a set of comment labels that were made at once (automatic labels, the labels of a tool): pushes
// overlapping labels apart on the screen, outwards from the screen centre, and brings labels that stick
// out of the screen back into view. Labels move by moving their comments' 3D positions, so they stay
// where they were put while the camera does not move.

#include <vector>

#include "annotations/comments/Comment.h"
#include "base/Generator.h"
#include "math/types/Rect.h"
#include "math/types/Vector2.h"

namespace qzr::interaction {
class IMainCameraInterface;
}
namespace qzr::engine {
class Camera;
}

namespace qzr::annotations {

class CommentBehaviour;

struct CommentBounds {
    CommentBehaviour* Comment = nullptr;
    // Screen pixels, lower left corner and size.
    math::types::Rect ScreenBounds;
};

// Orders comments farthest from the screen centre first.
class CommentDistanceToCenterComparer {
public:
    explicit CommentDistanceToCenterComparer(const engine::Camera& camera);
    // Distance of y minus distance of x, each cut to a whole number.
    int Compare(const Comments::Comment& x, const Comments::Comment& y) const;

private:
    const engine::Camera& _camera;
    math::types::Vector2 _center;
};

class CommentOverlappingPrevention {
public:
    CommentOverlappingPrevention() = default;

    // Seen through `mainCamera` (none: the engine's main camera): PreventOverlapping over the list, then
    // MoveLabelsIntoScreen; ends with a screen update.
    void UpdateCommentPosition(const std::vector<Comments::CommentPtr>& commentList,
                               const interaction::IMainCameraInterface* mainCamera);
    void PreventOverlapping(const engine::Camera& camera,
                            const std::vector<Comments::CommentPtr>& commentList);
    // Pushes one label along `direction` until it overlaps none of the others or would leave the inner
    // 90 % of the screen (at most 1000 steps of half its size).
    void PreventOverlapping(const engine::Camera& camera, const Comments::Comment& comment,
                            const std::vector<Comments::CommentPtr>& otherObjects,
                            const math::types::Vector2& direction);
    void MoveLabelsIntoScreen(const engine::Camera& camera,
                              const std::vector<Comments::CommentPtr>& inputData);
    // The offset that brings the label into (0, 0) to (width, height); zero for a label larger than that.
    math::types::Vector2 CalculateNeededOffset(const engine::Camera& camera,
                                               const CommentBehaviour& commentBehaviour, float width,
                                               float height) const;

    static void MoveElementOnScreen(const engine::Camera& camera, const Comments::Comment& comment,
                                    const math::types::Vector2& movementVector);
    static CommentBounds GetCommentBounds(const engine::Camera& camera, const CommentBehaviour* comment);
    static CommentBounds GetCommentBounds(const engine::Camera& camera, const Comments::Comment& comment);
    // The bounds of every comment of the list whose label overlaps the label of `comment` (interiors
    // intersect; touching edges do not count).
    base::Generator<CommentBounds> GetIntersections(const engine::Camera& camera,
                                                    const Comments::Comment& comment,
                                                    const std::vector<Comments::CommentPtr>& inputList) const;
};

}  // namespace qzr::annotations
