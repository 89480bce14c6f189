#include "annotations/comments/CommentOverlappingPrevention.h"

#include <gtest/gtest.h>

#include "annotations/comments/CommentTestSupport.h"

namespace qzr::annotations {
namespace {

using math::types::Vector2;
using math::types::Vector3;

// Labels measure 100 × 20 pixels, or 900 wide for the text "wide"; the screen is 800 × 600.
class CommentOverlappingPreventionTest : public testsupport::CommentScene {
protected:
    void SetUp() override {
        CommentScene::SetUp();
        CommentBehaviour::SetTextMeasurer([](const std::string& text, std::int32_t) {
            return Vector2(text == "wide" ? 900.0F : 100.0F, 20.0F);
        });
    }
    void TearDown() override {
        CommentBehaviour::SetTextMeasurer({});
        CommentScene::TearDown();
    }
    // A comment whose label stands at a screen point, 10 units deep; its anchor `anchor` pixels away.
    Comments::CommentPtr At(float x, float y, const std::string& text = "label", Vector2 anchor = {0, -200}) {
        CommentCreation creation;
        creation.Position = camera->ScreenToWorldPoint({x, y, 10.0F});
        creation.Origin = camera->ScreenToWorldPoint({x + anchor.x, y + anchor.y, 10.0F});
        return Manager().CreateComment(core::Guid::NewGuid(), text, creation);
    }
    Vector2 Screen(const Comments::CommentPtr& c) const {
        const Vector3 p = camera->WorldToScreenPoint(c->Position);
        return {p.x, p.y};
    }
};

// The list pass, case by case: where every label ends up.
TEST_F(CommentOverlappingPreventionTest, OverlappingLabelsArePushedOutwardsFromTheScreenCentre) {
    struct Case {
        const char* name;
        std::vector<Vector2> labels;
        std::vector<Vector2> expected;
    };
    const std::vector<Case> cases{
        // Same centre: the first of the two (equal distance keeps the order) steps right by half its width
        // until the two only touch.
        {"same centre", {{500, 300}, {500, 300}}, {{600, 300}, {500, 300}}},
        // The label on the screen centre has no direction and stays; the other moves off it.
        {"at the centre", {{400, 300}, {450, 300}}, {{400, 300}, {500, 300}}},
        // Apart already: nothing moves.
        {"apart", {{200, 300}, {600, 300}}, {{200, 300}, {600, 300}}},
        // Up and to the left: each step is half the size along the unit direction, three steps here.
        {"diagonal", {{300, 400}, {300, 400}}, {{193.934F, 421.213F}, {300, 400}}},
        // A step that would leave the inner 90 % of the screen is not taken.
        {"at the edge", {{720, 300}, {720, 300}}, {{720, 300}, {720, 300}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Manager().ResetComments(false);
        std::vector<Comments::CommentPtr> comments;
        for (const Vector2& p : c.labels) {
            comments.push_back(At(p.x, p.y));
        }
        CommentOverlappingPrevention().PreventOverlapping(*camera, comments);
        for (std::size_t i = 0; i < comments.size(); ++i) {
            EXPECT_NEAR(Screen(comments[i]).x, c.expected[i].x, 0.05F) << i;
            EXPECT_NEAR(Screen(comments[i]).y, c.expected[i].y, 0.05F) << i;
        }
    }
}

TEST_F(CommentOverlappingPreventionTest, LabelsAreBroughtIntoTheScreenAndClearOfTheirAnchors) {
    CommentOverlappingPrevention prevention;
    // Out on the right: moved back by what sticks out of 95 % of the width.
    const auto right = At(750, 300);
    // Wider than the area: no offset, no nudge.
    const auto wide = At(400, 500, "wide");
    EXPECT_EQ(prevention.CalculateNeededOffset(*camera, *wide->Behaviour(), 760, 570), Vector2::zero);
    // Inside, but its anchor 5 pixels to its left and level with it: 10 pixels right and 10 down.
    const auto nudged = At(200, 100, "label", {-5, 0});
    // Far outside: moved away from the viewer one unit at a time, at most twenty.
    const auto far = At(9000, 300);
    const float farDepth = far->Position.z;
    prevention.MoveLabelsIntoScreen(*camera, {right, wide, nudged, far});
    EXPECT_NEAR(Screen(right).x, 760.0F - 50.0F, 0.05F);
    EXPECT_NEAR(Screen(wide).x, 400.0F, 0.05F);
    EXPECT_NEAR(Screen(nudged).x, 210.0F, 0.05F);
    EXPECT_NEAR(Screen(nudged).y, 90.0F, 0.05F);
    EXPECT_GT(far->Position.z, farDepth);
    EXPECT_LE(far->Position.z, farDepth + 20.0F + 1e-3F);

    // An empty list changes nothing (and asks for a picture all the same).
    prevention.UpdateCommentPosition({}, nullptr);
}

TEST_F(CommentOverlappingPreventionTest, IntersectionsCountInteriorsOnlyAndSkipTheLabelItself) {
    const auto a = At(300, 300);
    const auto touching = At(400, 300);
    const auto overlapping = At(350, 310);
    const std::vector<Comments::CommentPtr> all{a, touching, overlapping};
    std::vector<CommentBehaviour*> found;
    for (const CommentBounds& b : CommentOverlappingPrevention().GetIntersections(*camera, *a, all)) {
        found.push_back(b.Comment);
    }
    EXPECT_EQ(found, std::vector<CommentBehaviour*>{overlapping->Behaviour()});
    const CommentBounds none = CommentOverlappingPrevention::GetCommentBounds(*camera, nullptr);
    EXPECT_EQ(none.ScreenBounds.x, -1.0F);
    EXPECT_EQ(none.ScreenBounds.width, 0.0F);
}

}  // namespace
}  // namespace qzr::annotations
