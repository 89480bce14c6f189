/*
 * Checks drawings at three levels: one command through its dictionary form, the draw handlers on
 * their own, and the controller together with the comment manager, selection and camera. The
 * handler cases feed screen positions straight into handlers built on the fixture's controller, so
 * no comment needs to be selected for them. The last case takes the whole path: a comment is
 * created at the camera's viewpoint, selected, drawn on, left, revisited and cleared. Camera moves
 * are followed by an explicit UpdateFromSelection, so the cases do not wait for a frame.
 */
#include "annotations/comments/CommentDrawings.h"

#include <gtest/gtest.h>

#include "annotations/comments/CommentTestSupport.h"
#include "core/json/OrderedJson.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::annotations {
namespace {

using Comments::Markup::FreeHandDrawHandler;
using Comments::Markup::LineDrawCommand;
using Comments::Markup::LineDrawHandler;
using Comments::Markup::MarkupController;
using Comments::Markup::MarkupMode;
using math::types::Color32;
using math::types::Vector2;
using math::types::Vector3;
using ordered_json = core::OrderedJson;

class CommentDrawingsTest : public testsupport::CommentScene {
protected:
    MarkupController& Controller() { return *installation.Markup.Get(); }
};

TEST_F(CommentDrawingsTest, ACommandKeepsItsStyleAndPointsThroughItsDictionaryForm) {
    // Both points have length 1, like the ray directions that real strokes store.
    auto points = std::make_shared<std::vector<Vector3>>(
        std::vector<Vector3>{Vector3(0.0F, 0.6F, 0.8F), Vector3(0.6F, 0.0F, 0.8F)});
    const LineDrawCommand command(points, Color32(255, 0, 0, 255), Color32(0, 0, 0, 128), 3.0F);
    const ordered_json dictionary = command.ToDictionary();
    EXPECT_EQ(dictionary["CommandType"], "Line");
    EXPECT_EQ(dictionary["LineColor"], "#FF0000FF");
    // Alpha is written last, as two hex digits: 128 becomes 80.
    EXPECT_EQ(dictionary["OutlineColor"], "#00000080");
    EXPECT_NEAR(dictionary["Vertices"][0]["y"].get<double>(), 0.8, 1e-6)
        << "engineering axes: y and z exchanged";
    const auto back = LineDrawCommand::FromDictionary(dictionary);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->LineColor(), command.LineColor());
    EXPECT_EQ(back->OutlineColor(), command.OutlineColor());
    EXPECT_EQ(back->LineWidth(), 3.0F);
    ASSERT_EQ(back->Points().size(), 2u);
    EXPECT_NEAR((back->Points()[1] - (*points)[1]).magnitude(), 0.0F, 1e-6F);
    // From camera (0, 0, -10) with offset 10, the first point (0, 0.6, 0.8) lands at (0, 6, -10 +
    // 8) = (0, 6, -2).
    const auto line = back->GenerateDrawLine({0, 0, -10}, 10.0F);
    EXPECT_NEAR((line[0] - Vector3(0.0F, 6.0F, -2.0F)).magnitude(), 0.0F, 1e-5F);

    auto logger = std::make_shared<testing::CapturingLogger>();
    // The logger is global, so the previous one is kept and put back below; otherwise later tests
    // would log into this one.
    auto previous = core::SetLogger(logger);
    ordered_json empty = dictionary;
    empty.erase("Vertices");
    EXPECT_EQ(LineDrawCommand::FromDictionary(empty), nullptr);
    empty["Vertices"] = ordered_json::array();
    EXPECT_EQ(LineDrawCommand::FromDictionary(empty), nullptr);
    // One error comes from the missing key and one from the empty array, so both forms count as no
    // vertices.
    EXPECT_EQ(logger->Count(core::LogLevel::Error, "Line command contains no vertices"), 2);
    core::SetLogger(previous);
    ordered_json noOutline = dictionary;
    noOutline.erase("OutlineColor");
    EXPECT_FALSE(LineDrawCommand::FromDictionary(noOutline)->OutlineColor().has_value());
}

TEST_F(CommentDrawingsTest, StrokesAreThinnedAndShortLinesDrawNothing) {
    MarkupController& controller = Controller();
    {
        // A press and release without moving: one point, no drawing.
        FreeHandDrawHandler click(controller);
        click.HandleBeginDrag({400, 300});
        click.HandleEndDrag({400, 300});
        EXPECT_EQ(click.GetMarkup(), nullptr);
    }
    {
        // Points of the same direction are dropped; the stroke keeps its turns.
        FreeHandDrawHandler stroke(controller);
        stroke.HandleBeginDrag({100, 300});
        stroke.HandleDrag({100, 300});
        stroke.HandleDrag({300, 300});
        stroke.HandleDrag({300, 300});
        stroke.HandleEndDrag({300, 500});
        // Five positions go in and the two repeats drop out, which leaves (100, 300), (300, 300)
        // and (300, 500).
        EXPECT_EQ(stroke.Points().size(), 3u);
        EXPECT_NE(stroke.GetMarkup(), nullptr);
    }
    {
        // A straight line keeps its ends only; one shorter than 0.4 degrees keeps one point.
        LineDrawHandler line(controller);
        line.HandleBeginDrag({100, 100});
        // This point lies off the straight line between the ends; it goes because it is neither
        // first nor last.
        line.HandleDrag({200, 150});
        line.HandleEndDrag({300, 400});
        EXPECT_EQ(line.Points().size(), 2u);
        LineDrawHandler shortLine(controller);
        shortLine.HandleBeginDrag({100, 100});
        // One pixel at this camera is less than 0.4 degrees, so the end point equals the start and
        // is dropped.
        shortLine.HandleEndDrag({101, 100});
        EXPECT_EQ(shortLine.Points().size(), 1u);
        EXPECT_EQ(shortLine.GetMarkup(), nullptr);
    }
}

TEST_F(CommentDrawingsTest, DrawingsBelongToTheSelectedCommentWhileTheCameraStandsAtItsView) {
    MarkupController& controller = Controller();
    controller.SetMarkupDrawMode(MarkupMode::DrawFreeHand);
    EXPECT_EQ(controller.DrawMode(), MarkupMode::None) << "no active comment";
    EXPECT_EQ(state.GetValue<std::int32_t>(core::ConfigKey::CommentMarkupDrawMode), 0);

    CommentCreation creation;
    // The view is taken from the camera itself, so the comment can become active as soon as it is
    // selected.
    creation.ViewPosition = camera->transform().position();
    creation.ViewRotation = camera->transform().rotation();
    creation.Position = Vector3(0, 1, 0);
    const auto comment = Manager().CreateComment(core::Guid::NewGuid(), "drawn on", creation);
    selection->SetSelection(comment->Behaviour(), interaction::SelectOperation::Exclusive);
    // Goes through the manager, which activates the selected comment first; the mode therefore
    // holds here, unlike in the direct call above.
    Manager().SetMarkupDrawMode(MarkupMode::DrawLine);
    EXPECT_EQ(controller.ActiveComment(), comment);
    EXPECT_EQ(controller.DrawMode(), MarkupMode::DrawLine);
    controller.HandleBeginDrag(0, {100, 100});
    controller.HandleDrag(0, {300, 200});
    EXPECT_EQ(controller.ShownCommands().size(), 1u) << "the preview";
    controller.HandleEndDrag(0, {500, 300});
    EXPECT_EQ(comment->Markup.size(), 1u);

    // The camera leaves the viewpoint: no active comment, no drawings, draw mode off; back again: shown.
    camera->transform().setPosition(camera->transform().position() + Vector3(0.02F, 0, 0));
    // The move of 0.02 exceeds the 0.01 tolerance for the view position.
    controller.UpdateFromSelection();
    EXPECT_EQ(controller.ActiveComment(), nullptr);
    EXPECT_TRUE(controller.ShownCommands().empty());
    EXPECT_EQ(controller.DrawMode(), MarkupMode::None);
    camera->transform().setPosition(*comment->ViewPosition);
    controller.UpdateFromSelection();
    EXPECT_EQ(controller.ShownCommands().size(), 1u);

    // Answers the warning box that ClearMarkup(true) shows; the drawings go only on Yes.
    boxes.Answers = {platform::MessageBoxResult::Yes};
    Manager().ClearMarkup(true);
    EXPECT_TRUE(comment->Markup.empty());
}

}  // namespace
}  // namespace qzr::annotations
