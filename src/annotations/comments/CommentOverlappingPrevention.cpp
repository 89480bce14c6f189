/*
 * Measures comment labels as screen rectangles and turns each pixel shift back into a 3D position.
 * UpdateCommentPosition runs two passes: the first pushes overlapping labels apart, starting with
 * those farthest from the centre, and the second pulls in labels that stick out and then clears
 * overlaps again. Nothing is cached between moves, so a label is met where the last move left it.
 * Step limits and screen margins can end a push early, so overlaps may remain.
 */
#include "annotations/comments/CommentOverlappingPrevention.h"

#include <algorithm>
#include <cmath>

#include "annotations/comments/CommentBehaviour.h"
#include "engine/render/Camera.h"
#include "model/render/RenderController.h"

namespace qzr::annotations {

using Comments::CommentPtr;
using math::types::Rect;
using math::types::Vector2;
using math::types::Vector3;

namespace {

// Labels are moved through 3D positions, so a rectangle put exactly beside another comes back a few
// thousandths of a pixel off: closer than this counts as touching, and as level.
constexpr float kPixelTolerance = 0.01F;

// Both axes must overlap by more than the tolerance. Labels 100 wide centred at x 300 and 400
// share the edge 350, and 350 < 349.99 fails, so they count as apart.
bool InteriorsIntersect(const Rect& a, const Rect& b) {
    return a.xMin() < b.xMax() - kPixelTolerance && b.xMin() < a.xMax() - kPixelTolerance &&
           a.yMin() < b.yMax() - kPixelTolerance && b.yMin() < a.yMax() - kPixelTolerance;
}

float Sign(float v) {
    return v > kPixelTolerance ? 1.0F : (v < -kPixelTolerance ? -1.0F : 0.0F);
}

}  // namespace

// Keeps a reference to the camera, so the comparer must not outlive it.
CommentDistanceToCenterComparer::CommentDistanceToCenterComparer(const engine::Camera& camera)
    : _camera(camera),
      _center(static_cast<float>(camera.pixelWidth() / 2), static_cast<float>(camera.pixelHeight() / 2)) {}

// A negative result puts x first: with x 100 pixels from the centre and y 20, it is 20 - 100 =
// -80. Distances within the same whole pixel compare as 0, which leaves their order to the stable
// sort.
int CommentDistanceToCenterComparer::Compare(const Comments::Comment& x, const Comments::Comment& y) const {
    const auto distance = [&](const Comments::Comment& c) {
        const Rect r = CommentOverlappingPrevention::GetCommentBounds(_camera, c).ScreenBounds;
        return static_cast<int>((r.center() - _center).magnitude());
    };
    return distance(y) - distance(x);
}

CommentBounds CommentOverlappingPrevention::GetCommentBounds(const engine::Camera& camera,
                                                             const CommentBehaviour* comment) {
    // A missing label gives an empty rectangle at (-1, -1), which cannot intersect a label lying
    // on the screen, so GetIntersections needs no check of its own.
    if (comment == nullptr || comment->isDestroyed()) {
        return CommentBounds{nullptr, Rect(-1.0F, -1.0F, 0.0F, 0.0F)};
    }
    return CommentBounds{const_cast<CommentBehaviour*>(comment), comment->ScreenBounds(camera)};
}

CommentBounds CommentOverlappingPrevention::GetCommentBounds(const engine::Camera& camera,
                                                             const Comments::Comment& comment) {
    return GetCommentBounds(camera, comment.Behaviour());
}

// A coroutine: camera, comment and list are held by reference and must outlive the generator. The
// comment's own rectangle is measured once, so a new generator is needed after its label moves.
base::Generator<CommentBounds> CommentOverlappingPrevention::GetIntersections(
    const engine::Camera& camera, const Comments::Comment& comment,
    const std::vector<CommentPtr>& inputList) const {
    const Rect own = GetCommentBounds(camera, comment).ScreenBounds;
    for (const CommentPtr& other : inputList) {
        if (other.get() == &comment) {
            continue;
        }
        const CommentBounds bounds = GetCommentBounds(camera, *other);
        if (InteriorsIntersect(own, bounds.ScreenBounds)) {
            co_yield bounds;
        }
    }
}

// Keeps the depth p.z, so the label slides across the view without coming nearer or going farther.
void CommentOverlappingPrevention::MoveElementOnScreen(const engine::Camera& camera,
                                                       const Comments::Comment& comment,
                                                       const Vector2& movementVector) {
    CommentBehaviour* label = comment.Behaviour();
    if (label == nullptr) {
        return;
    }
    const Vector3 p = camera.WorldToScreenPoint(comment.Position);
    label->SetPosition(
        camera.ScreenToWorldPoint(Vector3(p.x + movementVector.x, p.y + movementVector.y, p.z)));
}

// For a 100 × 20 label at (300, 400) pushed along (-100, 100), each step is (-35.36, 7.07).
// Against another label on the same spot, two steps part the centres by 14.14 in height, and the
// third by 21.21, which clears the 20 pixels.
void CommentOverlappingPrevention::PreventOverlapping(const engine::Camera& camera,
                                                      const Comments::Comment& comment,
                                                      const std::vector<CommentPtr>& otherObjects,
                                                      const Vector2& direction) {
    if (direction.sqrMagnitude() == 0.0F) {
        return;  // a zero step would never move the label
    }
    const Vector2 n = direction.normalized();
    const float w = static_cast<float>(camera.pixelWidth());
    const float h = static_cast<float>(camera.pixelHeight());
    for (int i = 0; i < 1000; ++i) {
        auto intersections = GetIntersections(camera, comment, otherObjects);
        if (intersections.begin() == intersections.end()) {
            return;
        }
        const Rect r = GetCommentBounds(camera, comment).ScreenBounds;
        const Vector2 step(r.width / 2.0F * n.x, r.height / 2.0F * n.y);
        // Tests the place the step would lead to. On an 800 × 600 screen x must stay within 40 to
        // 760, so a label spanning 670 to 770 does not step right by 50, even though it still
        // overlaps.
        if (r.xMin() + step.x < 0.05F * w || r.yMin() + step.y < 0.05F * h ||
            r.xMax() + step.x > w - 0.05F * w || r.yMax() + step.y > h - 0.05F * h) {
            return;
        }
        MoveElementOnScreen(camera, comment, step);
    }
}

void CommentOverlappingPrevention::PreventOverlapping(const engine::Camera& camera,
                                                      const std::vector<CommentPtr>& commentList) {
    // A copy, so the caller's order is kept. Outer labels move before inner ones are looked at; of
    // two on the same spot the first in the list moves, and the second then finds nothing to avoid
    // once the first is clear.
    std::vector<CommentPtr> ordered = commentList;
    const CommentDistanceToCenterComparer comparer(camera);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const CommentPtr& a, const CommentPtr& b) { return comparer.Compare(*a, *b) < 0; });
    const Vector2 screenCenter(static_cast<float>(camera.pixelWidth()) / 2.0F,
                               static_cast<float>(camera.pixelHeight()) / 2.0F);
    std::vector<CommentPtr> others;
    others.reserve(commentList.size());
    for (const CommentPtr& comment : ordered) {
        others.clear();
        for (const CommentPtr& other : commentList) {
            if (other != comment) {
                others.push_back(other);
            }
        }
        // A label centred on the screen gets a zero direction and stays, so others have to move
        // off it.
        const Rect r = GetCommentBounds(camera, *comment).ScreenBounds;
        PreventOverlapping(camera, *comment, others, r.center() - screenCenter);
    }
}

// If opposite sides both stick out, the whole offset is dropped, the other axis included. In an
// area 760 wide, a label from 700 to 800 gives -40, while one from -50 to 850 gives zero.
Vector2 CommentOverlappingPrevention::CalculateNeededOffset(const engine::Camera& camera,
                                                            const CommentBehaviour& commentBehaviour,
                                                            float width, float height) const {
    const Rect r = GetCommentBounds(camera, &commentBehaviour).ScreenBounds;
    Vector2 offset = Vector2::zero;
    if (r.xMin() < 0.0F) {
        offset.x = -r.xMin();
    }
    if (r.xMax() > width) {
        if (offset.x != 0.0F) {
            return Vector2::zero;
        }
        offset.x = -(r.xMax() - width);
    }
    if (r.yMin() < 0.0F) {
        offset.y = -r.yMin();
    }
    if (r.yMax() > height) {
        if (offset.y != 0.0F) {
            return Vector2::zero;
        }
        offset.y = -(r.yMax() - height);
    }
    return offset;
}

void CommentOverlappingPrevention::MoveLabelsIntoScreen(const engine::Camera& camera,
                                                        const std::vector<CommentPtr>& inputData) {
    const int w = camera.pixelWidth();
    const int h = camera.pixelHeight();
    const float halfW = static_cast<float>(w / 2);
    const float halfH = static_cast<float>(h / 2);
    for (const CommentPtr& comment : inputData) {
        CommentBehaviour* label = comment->Behaviour();
        if (label == nullptr) {
            continue;
        }
        const auto offsetOf = [&] {
            return CalculateNeededOffset(camera, *label, 0.95F * static_cast<float>(w),
                                         0.95F * static_cast<float>(h));
        };
        Vector2 offset = offsetOf();
        int steps = 0;
        // Moving away from the viewer draws the label towards the centre in a perspective view.
        // After 20 units a label still too far out is skipped below, but keeps its added depth.
        while (std::abs(offset.x) > halfW || std::abs(offset.y) > halfH) {
            if (steps == 20) {
                break;
            }
            label->SetPosition(comment->Position + camera.transform().forward());
            offset = offsetOf();
            ++steps;
        }
        if (std::abs(offset.x) > halfW || std::abs(offset.y) > halfH) {
            continue;
        }
        const Rect r = GetCommentBounds(camera, label).ScreenBounds;
        // A zero offset alone does not prove a fit, because a label sticking out on both sides
        // also gets zero.
        const bool inside = r.xMin() >= 0.0F && r.yMin() >= 0.0F &&
                            r.xMax() <= 0.95F * static_cast<float>(w) &&
                            r.yMax() <= 0.95F * static_cast<float>(h);
        // Only a label that lies inside is nudged; one larger than the area is left alone.
        if (offset == Vector2::zero && inside) {
            // On each axis where label and anchor are closer than 10 pixels, the label moves 10
            // away from the anchor, or left or down if level. An anchor 5 to the left at equal
            // height gives the offset (10, -10).
            const Vector3 o = camera.WorldToScreenPoint(comment->Origin);
            const Vector3 p = camera.WorldToScreenPoint(comment->Position);
            const Vector2 d(o.x - p.x, o.y - p.y);
            if (std::abs(d.x) < 10.0F) {
                offset.x += Sign(d.x) != 0.0F ? -10.0F * Sign(d.x) : -10.0F;
            }
            if (std::abs(d.y) < 10.0F) {
                offset.y += Sign(d.y) != 0.0F ? -10.0F * Sign(d.y) : -10.0F;
            }
        }
        if (offset == Vector2::zero) {
            continue;
        }
        MoveElementOnScreen(camera, *comment, offset);
        // Continues in the direction of the shift, so a label pulled in from the right goes on to
        // the left. The list may contain the comment itself, since GetIntersections skips it by
        // address.
        PreventOverlapping(camera, *comment, inputData, offset);
    }
}

void CommentOverlappingPrevention::UpdateCommentPosition(
    const std::vector<CommentPtr>& commentList, const interaction::IMainCameraInterface* mainCamera) {
    // The second pass comes last because the first does not step labels that would end outside its
    // margins. Without a camera no label moves, but the screen update is still requested.
    if (const engine::Camera* camera = CommentBehaviour::ViewCamera(mainCamera)) {
        PreventOverlapping(*camera, commentList);
        MoveLabelsIntoScreen(*camera, commentList);
    }
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

}  // namespace qzr::annotations
