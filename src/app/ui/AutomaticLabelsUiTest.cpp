// Automatic labels as a user meets them: the switch in the comments menu labels the objects nearest to
// the camera; the labels are read from the window's picture and none overlaps another. Switched off,
// they go.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QTest>

#include <cmath>

#include "annotations/comments/AutomaticLabelingController.h"
#include "annotations/comments/CommentBehaviour.h"
#include "annotations/comments/CommentManager.h"
#include "annotations/comments/CommentOverlappingPrevention.h"
#include "annotations/ui/CommentLabelLayer.h"
#include "app/ui/WindowTestSupport.h"
#include "core/messages/Event.h"
#include "core/state/GuiStateHandler.h"
#include "engine/render/Camera.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "model/render/RenderController.h"

namespace qzr::app {
namespace {

using annotations::AutomaticLabelingController;
using annotations::CommentBehaviour;

void Click(test::SampleWindowRun& run, const char* name) {
    run.ClickShownButton(name);
}

// The labels' black letters and their red leader lines.
bool IsDark(const QColor& c) {
    return c.red() < 50 && c.green() < 50 && c.blue() < 50;
}
bool IsRed(const QColor& c) {
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

// Pixels of a kind in a box around a point of a picture.
int Pixels(const QImage& image, QPoint centre, int halfWidth, int halfHeight,
           bool (*counted)(const QColor&)) {
    int found = 0;
    for (int y = centre.y() - halfHeight; y <= centre.y() + halfHeight; ++y) {
        for (int x = centre.x() - halfWidth; x <= centre.x() + halfWidth; ++x) {
            if (image.rect().contains(x, y)) {
                found += counted(image.pixelColor(x, y)) ? 1 : 0;
            }
        }
    }
    return found;
}

bool Overlap(const math::types::Rect& a, const math::types::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(AutomaticLabelsUiTest, TheSwitchLabelsTheNearestObjectsAndNoTwoLabelsOverlap) {
    test::SampleWindowRun run("qzr-labels-ui");
    run.WaitUntilLoaded();
    auto* labels = AutomaticLabelingController::Instance();
    auto* comments = core::InstanceLocator::Resolve<annotations::CommentManager>();
    ASSERT_NE(labels, nullptr);
    ASSERT_NE(comments, nullptr);
    ASSERT_FALSE(labels->SelectedAttributes().empty());
    // Short labels, as the attribute editor would choose them: the tags.
    labels->SetSelectedAttributes({"tag"});
    // A large window, room for the labels to spread.
    run.Window().resize(1800, 1000);
    run.Frames(5);
    ASSERT_EQ(labels->SelectedAttributes(), std::vector<std::string>{"tag"});

    Click(run, "HeaderComments");
    Click(run, "AutomaticLabeling");
    ASSERT_TRUE(core::GuiStateHandler::Is(core::ConfigKey::AutomaticLabeling));
    ASSERT_TRUE(run.RunUntil([&] { return !labels->Active() && !labels->CreatedComments().empty(); }));
    run.Frames(5);
    EXPECT_GE(labels->CreatedComments().size(), 2u);
    EXPECT_LE(labels->CreatedComments().size(), 10u);
    EXPECT_EQ(comments->Comments().size(), labels->CreatedComments().size());

    const engine::Camera* camera = CommentBehaviour::ViewCamera(comments->MainCamera());
    ASSERT_NE(camera, nullptr);
    auto* layer = run.Window().findChild<annotations::CommentLabelLayer*>("CommentLabelLayer");
    ASSERT_NE(layer, nullptr);
    const QImage picture = run.Window().grab().toImage();
    std::vector<math::types::Rect> rects;
    for (const auto& [element, comment] : labels->CreatedComments()) {
        ASSERT_NE(comment->Behaviour(), nullptr);
        EXPECT_FALSE(comment->Text.empty());
        rects.push_back(
            annotations::CommentOverlappingPrevention::GetCommentBounds(*camera, *comment).ScreenBounds);
        const QPoint centre =
            run.View().mapTo(&run.Window(), layer->LabelCentre(*comment->Behaviour()).toPoint());
        EXPECT_GT(Pixels(picture, centre, 20, 6, IsDark), 3) << comment->Text;
    }
    // Texts and leader lines are drawn in the view's own picture: each long enough line shows red
    // somewhere on the first half from its anchor (another label's text may cover a part of it).
    const QImage frame = run.View().grabFramebuffer();
    for (const auto& [element, comment] : labels->CreatedComments()) {
        const CommentBehaviour& label = *comment->Behaviour();
        EXPECT_GT(Pixels(frame, layer->LabelCentre(label).toPoint(), 20, 6, IsDark), 3) << comment->Text;
        const QPointF anchor = layer->OriginHandleCentre(label);
        const QPointF along = layer->LabelCentre(label) - anchor;
        if (std::hypot(along.x(), along.y()) < 60.0) {
            continue;
        }
        bool red = false;
        for (const double t : {0.15, 0.3, 0.45}) {
            red = red || Pixels(frame, (anchor + along * t).toPoint(), 2, 2, IsRed) > 0;
        }
        EXPECT_TRUE(red) << "the leader line of " << comment->Text;
    }
    for (std::size_t a = 0; a < rects.size(); ++a) {
        for (std::size_t b = a + 1; b < rects.size(); ++b) {
            EXPECT_FALSE(Overlap(rects[a], rects[b]))
                << a << " and " << b << ": " << rects[a].x << "," << rects[a].y << " " << rects[a].width
                << "x" << rects[a].height << " / " << rects[b].x << "," << rects[b].y << " " << rects[b].width
                << "x" << rects[b].height;
        }
    }

    // While the camera moves, the labels move with the model's pictures: the view shows no picture of
    // the labels alone, only each new picture of the model with its labels.
    int pictures = 0;
    const core::ScopedSubscription<> counting(model::render::RenderController::OnRequiredFrameRendered(),
                                              [&] { ++pictures; });
    const std::int64_t presented = run.View().framesPresented();
    interaction::IMainCameraInterface& eye = run.MainCamera();
    const math::types::Vector3 home = eye.Position();
    int steps = 0;
    ASSERT_TRUE(run.RunUntil([&] {
        ++steps;
        eye.SetPosition(home + math::types::Vector3(0.0F, 0.0F, 0.05F * static_cast<float>(steps % 20)));
        return pictures >= 10;
    }));
    EXPECT_LE(run.View().framesPresented() - presented, pictures) << steps << " camera steps";
    EXPECT_FALSE(labels->CreatedComments().empty());
    eye.SetPosition(home);

    // Switched off, every label goes at once.
    Click(run, "AutomaticLabeling");
    EXPECT_FALSE(core::GuiStateHandler::Is(core::ConfigKey::AutomaticLabeling));
    EXPECT_TRUE(labels->CreatedComments().empty());
    EXPECT_TRUE(comments->Comments().empty());
}

}  // namespace
}  // namespace qzr::app
