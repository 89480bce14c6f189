// Automatic labels as a user meets them: the switch in the comments menu labels the objects nearest to
// the camera; the labels are read from the window's picture and none overlaps another. Switched off,
// they go.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QTest>

#include "annotations/comments/AutomaticLabelingController.h"
#include "annotations/comments/CommentBehaviour.h"
#include "annotations/comments/CommentManager.h"
#include "annotations/comments/CommentOverlappingPrevention.h"
#include "annotations/ui/CommentLabelLayer.h"
#include "app/ui/WindowTestSupport.h"
#include "core/state/GuiStateHandler.h"
#include "engine/render/Camera.h"

namespace qzr::app {
namespace {

using annotations::AutomaticLabelingController;
using annotations::CommentBehaviour;

void Click(test::SampleWindowRun& run, const char* name) {
    auto* button = run.Window().findChild<QAbstractButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    // A group of the side menu may show its buttons a frame or more later.
    ASSERT_TRUE(run.RunUntil([&] { return button->isVisible(); })) << name;
    QTest::mouseClick(button, Qt::LeftButton);
    run.Frames(3);
}

// Dark pixels (the labels' black letters) in a box around a point of the window.
int DarkPixels(const QImage& image, QPoint centre, int halfWidth, int halfHeight) {
    int dark = 0;
    for (int y = centre.y() - halfHeight; y <= centre.y() + halfHeight; ++y) {
        for (int x = centre.x() - halfWidth; x <= centre.x() + halfWidth; ++x) {
            if (image.rect().contains(x, y)) {
                const QColor c = image.pixelColor(x, y);
                dark += (c.red() < 50 && c.green() < 50 && c.blue() < 50) ? 1 : 0;
            }
        }
    }
    return dark;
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

    const engine::Camera* camera = CommentBehaviour::ViewCamera();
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
        EXPECT_GT(DarkPixels(picture, centre, 20, 6), 3) << comment->Text;
    }
    for (std::size_t a = 0; a < rects.size(); ++a) {
        for (std::size_t b = a + 1; b < rects.size(); ++b) {
            EXPECT_FALSE(Overlap(rects[a], rects[b]))
                << a << " and " << b << ": " << rects[a].x << "," << rects[a].y << " " << rects[a].width
                << "x" << rects[a].height << " / " << rects[b].x << "," << rects[b].y << " " << rects[b].width
                << "x" << rects[b].height;
        }
    }

    // Switched off, every label goes at once.
    Click(run, "AutomaticLabeling");
    EXPECT_FALSE(core::GuiStateHandler::Is(core::ConfigKey::AutomaticLabeling));
    EXPECT_TRUE(labels->CreatedComments().empty());
    EXPECT_TRUE(comments->Comments().empty());
}

}  // namespace
}  // namespace qzr::app
