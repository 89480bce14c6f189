// A comment as a user makes it in the main window: an object picked in the 3D view, the comments panel
// opened from the side menu, a text typed and "Add comment" clicked; the label is read from the window's
// picture, the project saved, the comments reset and the project opened again, and the label is back in
// the picture where it was. Then the label is picked in the view and deleted from the panel after the
// question.

#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <filesystem>
#include <memory>
#include <string>

#include "annotations/comments/CommentBehaviour.h"
#include "annotations/comments/CommentDrawings.h"
#include "annotations/comments/CommentManager.h"
#include "annotations/sheets/CommentSVGObject.h"
#include "annotations/sheets/PIDSketchObject.h"
#include "annotations/sheets/SheetSketchObjects.h"
#include "annotations/sheets/SvgCommentManager.h"
#include "annotations/ui/CommentLabelLayer.h"
#include "annotations/ui/CommentsPanel.h"
#include "app/ui/WindowTestSupport.h"
#include "core/services/InstanceLocator.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/SceneObject.h"
#include "interaction/selection/SelectionController.h"
#include "pid/annotate/SvgComment.h"
#include "pid/annotate/SvgCommentGraphics.h"
#include "pid/controller/SorviPidController.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/sketch/SketchConfiguration.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidView.h"
#include "shell/ui/DialogFrame.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"
#include "trees/ui/ObjectsTreeView.h"
#include "trees/ui/TreePanelController.h"

namespace qzr::app {
namespace {

using annotations::CommentBehaviour;
using annotations::CommentManager;
using interaction::SelectionController;

// Dark text pixels (the label's black letters) and red leader-line pixels around a point of the window.
struct LabelPixels {
    int Dark = 0;
    int Red = 0;
    int Green = 0;
};

LabelPixels ReadLabel(const QImage& image, QPoint centre, int halfWidth, int halfHeight) {
    LabelPixels found;
    for (int y = centre.y() - halfHeight; y <= centre.y() + halfHeight; ++y) {
        for (int x = centre.x() - halfWidth; x <= centre.x() + halfWidth; ++x) {
            if (!image.rect().contains(x, y)) {
                continue;
            }
            const QColor c = image.pixelColor(x, y);
            found.Dark += (c.red() < 50 && c.green() < 50 && c.blue() < 50) ? 1 : 0;
            found.Red += (c.red() > 200 && c.green() < 60 && c.blue() < 60) ? 1 : 0;
            found.Green += (c.green() > 150 && c.red() < 80 && c.blue() < 80) ? 1 : 0;
        }
    }
    return found;
}

class CommentsUiTest : public ::testing::Test {
protected:
    static QAbstractButton* Button(test::SampleWindowRun& run, const char* name) {
        return run.Window().findChild<QAbstractButton*>(name);
    }
    static void Click(test::SampleWindowRun& run, const char* name) {
        QAbstractButton* button = Button(run, name);
        ASSERT_NE(button, nullptr) << name;
        // A group of the side menu may show its buttons a frame or more later.
        ASSERT_TRUE(run.RunUntil([&] { return button->isVisible(); })) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        run.Frames(3);
    }
    // A point of the view (Qt coordinates) where a model element lies.
    static std::optional<QPoint> PointOnThePlant(test::SampleWindowRun& run) {
        const engine::EngineView& view = run.View();
        const double ratio = view.devicePixelRatioF();
        for (int y = view.height() / 2; y < view.height() - 20; y += 9) {
            for (int x = view.width() / 2; x > 20; x -= 11) {
                const math::types::Vector2 engine(static_cast<float>(x * ratio),
                                                  static_cast<float>((view.height() - y) * ratio));
                const auto hit = SelectionController::Instance()->GetSelectedElementId(engine);
                if (hit && (hit->ObjectInfo.ObjectType == interaction::ObjectType::Element ||
                            hit->ObjectInfo.ObjectType == interaction::ObjectType::MeshPart)) {
                    return QPoint(x, y);
                }
            }
        }
        return std::nullopt;
    }
    // The only comment of the window, typed into the panel on an object picked in the 3D view, and then
    // deselected; its label.
    static void AddTheComment(test::SampleWindowRun& run, const QString& text, CommentBehaviour*& label) {
        annotations::CommentsPanel* panel = nullptr;
        PickAnObjectAndOpenThePanel(run, panel);
        ASSERT_NE(panel, nullptr);
        QTest::keyClicks(panel->InputComment(), text);
        Click(run, "AddCommentButton");
        auto* manager = core::InstanceLocator::Resolve<CommentManager>();
        ASSERT_EQ(manager->Comments().size(), 1u);
        label = manager->Comments().front()->Behaviour();
        ASSERT_NE(label, nullptr);
        run.ViewSelection().ClearSelection();
    }
    // An object picked in the 3D view and the comments panel opened from the side menu.
    static void PickAnObjectAndOpenThePanel(test::SampleWindowRun& run, annotations::CommentsPanel*& panel) {
        const auto onPlant = PointOnThePlant(run);
        ASSERT_TRUE(onPlant.has_value());
        QTest::mouseClick(&run.View(), Qt::LeftButton, {}, *onPlant);
        ASSERT_TRUE(run.RunUntil([&] { return run.ViewSelection().SelectedObject().has_value(); }));
        Click(run, "HeaderComments");
        Click(run, "ShowCommentsPanel");
        panel = run.Window().findChild<annotations::CommentsPanel*>("CommentsPanel");
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->isVisible());
    }
    static QPushButton* YesOrNo(test::SampleWindowRun& run, const char* name) {
        for (auto* dialog : run.Window().findChildren<shell::DialogBackground*>()) {
            if (dialog->isVisible() && dialog->findChild<QPushButton*>(name) != nullptr) {
                return dialog->findChild<QPushButton*>(name);
            }
        }
        return nullptr;
    }
    // The middle of a sheet comment's text, in the window.
    static QPoint TextInWindow(test::SampleWindowRun& run, const pid::annotate::SvgComment& comment) {
        const math::types::Vector2 centre = pid::annotate::SvgCommentTextBox(comment.Shape()).center();
        const auto s = comment.View()->SorviPidCamera->WorldToScreenPoint({centre.x, centre.y, 0});
        const double ratio = run.View().devicePixelRatioF();
        const QPoint inView(static_cast<int>(s.x / ratio),
                            run.View().height() - 1 - static_cast<int>(s.y / ratio));
        return run.View().mapTo(&run.Window(), inView);
    }
    // A pipe of the open sheet selected on the sheet, the comments panel opened with its key, the text
    // typed and "Add comment" clicked: the new sheet comment's id.
    static void AddCommentOnAPipe(test::SampleWindowRun& run,
                                  const std::shared_ptr<pid::DrawingElement>& sheet, const char* text,
                                  core::Guid& id) {
        pid::SorviPidView* view = core::InstanceLocator::Resolve<pid::SorviPidController>()->CurrentView();
        ASSERT_NE(view, nullptr);
        auto* repository = core::InstanceLocator::Resolve<pid::SorviPidRepository>();
        // A pipe of the sheet, one that the view draws.
        std::optional<model::elements::ElementIdentifier> pipe;
        for (const auto& element : repository->GetElementsIn({sheet})) {
            if (view->ElementContainer->GetPath(element) != nullptr) {
                pipe = element;
                break;
            }
        }
        ASSERT_TRUE(pipe.has_value());
        ASSERT_TRUE(run.PressCommentKeyOn(*pipe));
        auto* panel = run.Window().findChild<annotations::CommentsPanel*>("CommentsPanel");
        ASSERT_TRUE(panel->isVisible());
        ASSERT_TRUE(panel->InputComment()->hasFocus());
        QTest::keyClicks(panel->InputComment(), text);
        auto* sheets = core::InstanceLocator::Resolve<annotations::SvgCommentManager>();
        const std::size_t before = sheets->Comments().size();
        Click(run, "AddCommentButton");
        ASSERT_EQ(sheets->Comments().size(), before + 1);
        id = sheets->Comments().back()->ObjectId;
    }
    // The sheet camera over the comment's text, then the sheet's own zoom until its letters are a
    // readable size.
    static void ZoomOntoText(test::SampleWindowRun& run, const pid::annotate::SvgComment& comment) {
        pid::SorviPidView* view = comment.View();
        const auto fontPixels = [&] {
            const math::types::Vector2 at = comment.TextPosition();
            const auto a = view->SorviPidCamera->WorldToScreenPoint({at.x, at.y, 0});
            const auto b = view->SorviPidCamera->WorldToScreenPoint({at.x, at.y + comment.FontSize(), 0});
            return std::abs(b.y - a.y) / run.View().devicePixelRatioF();
        };
        {
            const math::types::Vector2 at = pid::annotate::SvgCommentTextBox(comment.Shape()).center();
            engine::Transform& camera = view->SorviPidCamera->transform();
            camera.setPosition({at.x, at.y, camera.position().z});
        }
        for (int i = 0; i < 20 && fontPixels() < 14.0; ++i) {
            core::InstanceLocator::Resolve<pid::SorviPidController>()->ZoomIn();
            run.Frames(2);
        }
        ASSERT_GE(fontPixels(), 14.0);
    }
    static QPoint LabelInWindow(test::SampleWindowRun& run, const CommentBehaviour& label) {
        auto* layer = run.Window().findChild<annotations::CommentLabelLayer*>("CommentLabelLayer");
        const QPointF centre = layer->LabelCentre(label);
        return run.View().mapTo(&run.Window(), centre.toPoint());
    }
};

TEST_F(CommentsUiTest, ACommentAddedInThePanelIsDrawnSavedAndComesBackFromTheProject) {
    test::SampleWindowRun run("qzr-comments-ui");
    run.WaitUntilLoaded();
    auto* manager = core::InstanceLocator::Resolve<CommentManager>();
    auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>();
    auto* projects = core::InstanceLocator::Resolve<trees::SaveLoadManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(tree, nullptr);

    // Pick an object in the 3D view, open the comments panel from the side menu, type and add.
    annotations::CommentsPanel* panel = nullptr;
    PickAnObjectAndOpenThePanel(run, panel);
    ASSERT_NE(panel, nullptr);
    const std::string text = "Check <b>flange</b> & bolts";
    QTest::keyClicks(panel->InputComment(), QString::fromStdString(text));
    Click(run, "AddCommentButton");
    ASSERT_EQ(manager->Comments().size(), 1u);
    const auto comment = manager->Comments().front();
    EXPECT_EQ(comment->Text, text);
    ASSERT_EQ(tree->DocumentRoot()->Children().size(), 1u);
    EXPECT_EQ(tree->DocumentRoot()->Children().front()->Name(), text);
    ASSERT_TRUE(run.RunUntil([&] { return panel->Lines().size() == 1; }));
    EXPECT_EQ(panel->Lines().front()->TextElement->text().replace("&&", "&").toStdString(), text)
        << "markup stays plain text";
    // Rebuilding twice in a row still leaves one row for the one comment.
    panel->CommentList().UpdateList();
    panel->CommentList().UpdateList();
    ASSERT_EQ(panel->Lines().size(), 1u);
    int shownRows = 0;
    for (const auto* line : panel->CommentList().Target()->findChildren<annotations::CommentLine*>()) {
        shownRows += line->isVisibleTo(panel) ? 1 : 0;
    }
    EXPECT_EQ(shownRows, 1) << "the rows of before are gone from the list";

    // The new comment is selected and the camera stands where it was written: a line drawn over the view
    // is kept with the comment and shown.
    // Its row in the list brings the comment to the front: the camera goes back to where it was written.
    QTest::mouseClick(panel->Lines().front()->TextElement, Qt::LeftButton);
    run.Frames(3);
    ASSERT_TRUE(comment->Behaviour()->IsSelected());
    // The selected comment's anchor has a handle: dragging it moves the anchor, the label stays.
    ASSERT_TRUE(comment->Behaviour()->OriginHandleVisible());
    {
        const math::types::Vector3 origin = comment->Behaviour()->OriginScreenPoint();
        const QPoint handle(static_cast<int>(std::lround(origin.x)),
                            run.View().height() - static_cast<int>(std::lround(origin.y)));
        const QImage withHandle = run.Window().grab().toImage();
        const QPoint inWindow = run.View().mapTo(&run.Window(), handle);
        int blue = 0;
        for (int y = inWindow.y() - 5; y <= inWindow.y() + 5; ++y) {
            for (int x = inWindow.x() - 5; x <= inWindow.x() + 5; ++x) {
                const QColor c = withHandle.pixelColor(x, y);
                blue += (c.blue() > 180 && c.red() < 80 && c.green() < 80) ? 1 : 0;
            }
        }
        EXPECT_GT(blue, 10) << "the handle is drawn on the anchor in the highlight colour";
        const math::types::Vector3 anchorBefore = comment->Origin;
        const math::types::Vector3 labelBefore = comment->Position;
        QTest::mousePress(&run.View(), Qt::LeftButton, {}, handle);
        QTest::mouseMove(&run.View(), handle + QPoint(15, 0));
        QTest::mouseMove(&run.View(), handle + QPoint(30, 0));
        QTest::mouseRelease(&run.View(), Qt::LeftButton, {}, handle + QPoint(30, 0));
        run.Frames(3);
        EXPECT_GT((comment->Origin - anchorBefore).magnitude(), 1e-3F);
        EXPECT_EQ(comment->Position, labelBefore);
        EXPECT_NEAR(comment->Behaviour()->OriginScreenPoint().x - origin.x, 30.0F, 2.0F);
        EXPECT_TRUE(comment->Behaviour()->IsSelected());
    }
    Click(run, "CommentMarkupStyle2");
    Click(run, "DrawLineToggle");
    ASSERT_TRUE(Button(run, "DrawLineToggle")->isChecked());
    // High in the view: the status lines may cover its bottom.
    const QPoint from(run.View().width() / 4, run.View().height() / 10);
    const QPoint to(run.View().width() * 3 / 4, run.View().height() / 10);
    QTest::mousePress(&run.View(), Qt::LeftButton, {}, from);
    QTest::mouseMove(&run.View(), (from + to) / 2);
    QTest::mouseRelease(&run.View(), Qt::LeftButton, {}, to);
    run.Frames(3);
    ASSERT_EQ(comment->Markup.size(), 1u);
    const QImage drawn = run.Window().grab().toImage();
    const QPoint middle = run.View().mapTo(&run.Window(), (from + to) / 2);
    EXPECT_GT(ReadLabel(drawn, middle, 40, 6).Green, 10) << "the drawn line in the style picked";
    EXPECT_EQ(comment->Markup.front()->LineColor(), (math::types::Color32{0, 200, 0, 255}));
    EXPECT_FALSE(comment->Markup.front()->OutlineColor()) << "the picked style has no outline";
    Click(run, "DrawLineToggle");

    // Deselect, so that the label shows its own colour, and read it from the picture.
    run.ViewSelection().ClearSelection();
    run.Frames(5);
    ASSERT_NE(comment->Behaviour(), nullptr);
    const QPoint where = LabelInWindow(run, *comment->Behaviour());
    const QImage before = run.Window().grab().toImage();
    if (const char* path = std::getenv("QZR_COMMENTS_TEST_PICTURE")) {
        before.save(path);
    }
    const LabelPixels shown = ReadLabel(before, where, 60, 10);
    EXPECT_GT(shown.Dark, 20) << "the label's letters at " << where.x() << "," << where.y();

    // Save, reset: the label is gone from the picture.
    const auto path =
        std::filesystem::temp_directory_path() / ("qzr_comments_ui_" + std::to_string(::getpid()) + ".qzrf");
    ASSERT_TRUE(projects->Save(path.string(), tree->DocumentRoot()));
    manager->ResetComments(false);
    run.Frames(5);
    EXPECT_TRUE(manager->Comments().empty());
    EXPECT_LT(ReadLabel(run.Window().grab().toImage(), where, 60, 10).Dark, shown.Dark / 4);

    // Open the project: the label is back where it stood.
    bool loaded = false;
    projects->Load(path.string(), tree->DocumentRoot(), [&](bool ok) { loaded = ok; });
    std::filesystem::remove(path);
    ASSERT_TRUE(loaded);
    // The comment comes back once its object is in the tree again.
    ASSERT_TRUE(run.RunUntil([&] { return manager->Comments().size() == 1u; }));
    run.Frames(2);
    ASSERT_EQ(manager->Comments().size(), 1u);
    const auto reloaded = manager->Comments().front();
    EXPECT_EQ(reloaded->Text, text);
    ASSERT_NE(reloaded->Behaviour(), nullptr);
    const QPoint again = LabelInWindow(run, *reloaded->Behaviour());
    EXPECT_LE((again - where).manhattanLength(), 2);
    const LabelPixels back = ReadLabel(run.Window().grab().toImage(), again, 60, 10);
    EXPECT_GT(back.Dark, shown.Dark * 3 / 4);
    ASSERT_TRUE(run.RunUntil([&] { return panel->Lines().size() == 1; }));

    // Dragging the label moves it; its anchor stays.
    const math::types::Vector3 anchor = reloaded->Origin;
    const math::types::Vector3 standing = reloaded->Position;
    const QPoint grab = run.View().mapFrom(&run.Window(), again);
    QTest::mousePress(&run.View(), Qt::LeftButton, {}, grab);
    QTest::mouseMove(&run.View(), grab + QPoint(20, 0));
    QTest::mouseMove(&run.View(), grab + QPoint(40, 0));
    QTest::mouseRelease(&run.View(), Qt::LeftButton, {}, grab + QPoint(40, 0));
    run.Frames(3);
    EXPECT_GT((reloaded->Position - standing).magnitude(), 1e-3F);
    EXPECT_EQ(reloaded->Origin, anchor);
    EXPECT_NEAR(LabelInWindow(run, *reloaded->Behaviour()).x() - again.x(), 40, 2);
    EXPECT_FALSE(reloaded->Behaviour()->IsSelected()) << "a drag is no click";

    // Pick the label in the view and delete it from the panel; the question is answered Yes.
    const QPoint onLabel = run.View().mapFrom(&run.Window(), LabelInWindow(run, *reloaded->Behaviour()));
    QTest::mouseClick(&run.View(), Qt::LeftButton, {}, onLabel);
    run.Frames(3);
    ASSERT_TRUE(reloaded->Behaviour()->IsSelected());
    EXPECT_FALSE(reloaded->Behaviour()->OriginHandleVisible())
        << "a comment read from a project keeps its anchor";
    Click(run, "DeleteButton");
    QPushButton* yes = YesOrNo(run, "YesButton");
    ASSERT_NE(yes, nullptr);
    QTest::mouseClick(yes, Qt::LeftButton);
    run.Frames(5);
    EXPECT_TRUE(manager->Comments().empty());
    EXPECT_TRUE(tree->DocumentRoot()->Children().empty());
    ASSERT_TRUE(run.RunUntil([&] { return panel->Lines().empty(); }));
}

// A long comment dragged against the view's right edge: its label is cut there with an ellipsis and stays
// inside the view, the whole text shows as the tooltip on the label; dragged back to the middle, it is
// whole again.
TEST_F(CommentsUiTest, ALongLabelAtTheViewsRightEdgeStaysInsideTheViewAndShowsItsWholeTextAsTheTooltip) {
    test::SampleWindowRun run("qzr-comments-edge-ui");
    run.WaitUntilLoaded();
    const QString text = QStringLiteral("Check the flange <bolts> before start-up");
    CommentBehaviour* label = nullptr;
    AddTheComment(run, text, label);
    ASSERT_NE(label, nullptr);
    auto* layer = run.Window().findChild<annotations::CommentLabelLayer*>("CommentLabelLayer");
    ASSERT_NE(layer, nullptr);
    engine::EngineView& view = run.View();
    ASSERT_TRUE(run.RunUntil([&] { return layer->LabelRect(*label).has_value(); }));
    const double wholeWidth = layer->LabelRect(*label)->width();
    ASSERT_LT(wholeWidth, view.width() - 80.0) << "a label that fits in the middle of the view";
    const QRectF viewInLayer(layer->mapFrom(&view, QPoint(0, 0)), QSizeF(view.size()));

    struct Case {
        const char* Where;
        int X;  // where the label's middle is dragged to, from the view's right edge
        bool Cut;
    };
    const Case cases[] = {
        {"against the right edge", 40, true},
        {"in the middle", view.width() / 2, false},
    };
    for (const Case& c : cases) {
        const QPoint from = layer->LabelCentre(*label).toPoint();
        const QPoint to(view.width() - c.X, from.y());
        QTest::mousePress(&view, Qt::LeftButton, {}, from);
        QTest::mouseMove(&view, (from + to) / 2);
        QTest::mouseMove(&view, to);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, to);
        ASSERT_TRUE(run.RunUntil([&] {
            const auto drawn = layer->LabelRect(*label);
            return drawn && std::abs(layer->LabelCentre(*label).x() - to.x()) < 3.0 &&
                   layer->LabelCut(*label) == c.Cut;
        })) << c.Where;
        const QRectF drawn = *layer->LabelRect(*label);
        EXPECT_GE(drawn.left(), viewInLayer.left()) << c.Where;
        EXPECT_LE(drawn.right(), viewInLayer.right() + 1.0) << c.Where;
        if (c.Cut) {
            EXPECT_LT(drawn.width(), wholeWidth - 20.0) << c.Where;
        } else {
            EXPECT_NEAR(drawn.width(), wholeWidth, 1.0) << c.Where;
        }
        // The pointer on the label: a cut label shows its whole text as the tooltip.
        const QPoint on = (layer->LabelCentre(*label).toPoint() + QPoint(-std::min(20, c.X / 2), 0));
        QTest::mouseMove(&view, on + QPoint(1, 0));
        QTest::mouseMove(&view, on);
        if (c.Cut) {
            ASSERT_TRUE(run.RunUntil([&] { return QToolTip::isVisible(); })) << c.Where;
            EXPECT_TRUE(QToolTip::text().contains(text.toHtmlEscaped())) << QToolTip::text().toStdString();
        } else {
            EXPECT_TRUE(run.RunUntil([&] { return !QToolTip::isVisible(); })) << c.Where;
        }
    }
}

// A label is drawn inside the 3D view's own picture, pixel for pixel as the picture of its text, where the
// layer says it is, beside a second label whose picture lies elsewhere in the labels' texture. The label
// pictures are held in one texture: relabelling lets go of the texture with the old text every time and
// holds no more, and once the labels are deleted none is held.
TEST_F(CommentsUiTest, ALabelIsDrawnInTheViewsPicturePixelForPixelAsThePictureOfItsText) {
    test::SampleWindowRun run("qzr-comments-texture-ui");
    run.WaitUntilLoaded();
    CommentBehaviour* label = nullptr;
    AddTheComment(run, QStringLiteral("Relabelled"), label);
    ASSERT_NE(label, nullptr);
    const auto comment = label->Comment();
    auto* manager = core::InstanceLocator::Resolve<CommentManager>();
    auto* layer = run.Window().findChild<annotations::CommentLabelLayer*>("CommentLabelLayer");
    ASSERT_NE(layer, nullptr);
    engine::EngineView& view = run.View();
    // The second label, drawn after the first one, in the upper left of the view away from it.
    const engine::Camera* camera = CommentBehaviour::ViewCamera(manager->MainCamera());
    ASSERT_NE(camera, nullptr);
    annotations::CommentCreation creation;
    creation.Position = camera->ViewportToWorldPoint({0.2F, 0.85F, 15.0F});
    creation.Origin = camera->ViewportToWorldPoint({0.2F, 0.7F, 15.0F});
    const auto second = manager->CreateComment(core::Guid::NewGuid(), "Second label", creation);
    ASSERT_NE(second, nullptr);
    CommentBehaviour* other = second->Behaviour();
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(
        run.RunUntil([&] { return !layer->LabelTexture(*label).expired() && layer->LabelRect(*other); }));

    // The letters are in the view's framebuffer itself, not only in what the window composes over it.
    const QPoint centre = layer->LabelCentre(*label).toPoint();
    int letters = 0;
    EXPECT_TRUE(run.RunUntil([&] {
        letters = ReadLabel(view.grabFramebuffer(), centre, 60, 10).Dark;
        return letters > 20;
    })) << "the label's letters at "
        << centre.x() << "," << centre.y();

    // Every opaque pixel of a label's picture shows in the framebuffer where the layer placed the label
    // (its other pixels blend with the model under them).
    const auto shownAsItsPicture = [&](const CommentBehaviour& shown, int& opaque, int& wrong) {
        opaque = 0;
        wrong = 0;
        const auto picture = layer->LabelPicture(shown);
        const auto rect = layer->LabelRect(shown);
        if (!picture || !rect) {
            return false;
        }
        const QImage frame = view.grabFramebuffer();
        const double ratio = view.devicePixelRatioF();
        const QPointF inView = (rect->topLeft() - QPointF(layer->mapFrom(&view, QPoint(0, 0)))) * ratio;
        const QPoint corner(static_cast<int>(std::floor(inView.x() + 0.5)),
                            static_cast<int>(std::floor(inView.y() + 0.5)));
        for (int y = 0; y < picture->height(); ++y) {
            for (int x = 0; x < picture->width(); ++x) {
                const QColor want = picture->pixelColor(x, y);
                if (want.alpha() != 255 || !frame.rect().contains(corner + QPoint(x, y))) {
                    continue;
                }
                ++opaque;
                const QColor got = frame.pixelColor(corner + QPoint(x, y));
                wrong += std::abs(got.red() - want.red()) > 1 || std::abs(got.green() - want.green()) > 1 ||
                                 std::abs(got.blue() - want.blue()) > 1
                             ? 1
                             : 0;
            }
        }
        return opaque > 20 && wrong == 0;
    };
    for (const CommentBehaviour* shown : {label, other}) {
        int opaque = 0;
        int wrong = 0;
        EXPECT_TRUE(run.RunUntil([&] { return shownAsItsPicture(*shown, opaque, wrong); }))
            << shown->Text() << ": " << wrong << " of " << opaque << " opaque pixels differ";
    }
    EXPECT_EQ(layer->LabelTexture(*label).lock(), layer->LabelTexture(*other).lock())
        << "both pictures in one texture";
    // The middle of the second label's leader line is the line's own colour.
    {
        const QPointF middle = (layer->OriginHandleCentre(*other) + layer->LabelCentre(*other)) / 2.0;
        const double ratio = view.devicePixelRatioF();
        const QPoint pixel(static_cast<int>(std::floor(middle.x() * ratio)),
                           static_cast<int>(std::floor(middle.y() * ratio)));
        const QColor line = QColor::fromRgbF(CommentBehaviour::LineColor.r, CommentBehaviour::LineColor.g,
                                             CommentBehaviour::LineColor.b);
        EXPECT_TRUE(run.RunUntil([&] {
            return view.grabFramebuffer().pixelColor(pixel).rgb() == line.rgb();
        })) << "at "
            << pixel.x() << "," << pixel.y() << ": "
            << view.grabFramebuffer().pixelColor(pixel).name().toStdString();
    }

    std::weak_ptr<engine::Texture2D> shown = layer->LabelTexture(*label);
    const std::size_t held = annotations::CommentLabelLayer::LabelTextures();
    EXPECT_EQ(held, 1u);
    for (int i = 0; i < 250; ++i) {
        label->SetText("Tag " + std::to_string(i));
        ASSERT_TRUE(run.RunUntil([&] {
            const auto now = layer->LabelTexture(*label).lock();
            return now != nullptr && now != shown.lock();
        })) << "relabelled "
            << i << " times";
        ASSERT_TRUE(shown.expired()) << "the texture with the text before, relabelled " << i << " times";
        ASSERT_EQ(annotations::CommentLabelLayer::LabelTextures(), held) << "relabelled " << i << " times";
        shown = layer->LabelTexture(*label);
    }
    int opaque = 0;
    int wrong = 0;
    EXPECT_TRUE(run.RunUntil([&] { return shownAsItsPicture(*label, opaque, wrong); }))
        << "relabelled: " << wrong << " of " << opaque << " opaque pixels differ";

    manager->DeleteComment(second, false);
    manager->DeleteComment(comment, false);
    ASSERT_TRUE(run.RunUntil([&] { return shown.expired(); })) << "the deleted labels' texture";
    EXPECT_EQ(annotations::CommentLabelLayer::LabelTextures(), 0u);
    EXPECT_TRUE(run.RunUntil([&] {
        return ReadLabel(view.grabFramebuffer(), centre, 60, 10).Dark < letters / 4;
    })) << "the label is gone from the view's picture";
}

// On a P&ID sheet: an element selected on the sheet, the panel opened with Ctrl+Shift+C, the comment
// added; its box and leader line show on the sheet (and not in the 3D view), it survives the project file,
// and deleting it asks first: a declined question leaves the comment and no undo record.
TEST_F(CommentsUiTest, ACommentOnASheetElementShowsOnTheSheetAndIsDeletedOnlyAfterTheQuestion) {
    test::SampleWindowRun run("qzr-sheet-comments-ui");
    run.WaitUntilLoaded();
    auto* sheets = core::InstanceLocator::Resolve<annotations::SvgCommentManager>();
    auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>();
    auto* projects = core::InstanceLocator::Resolve<trees::SaveLoadManager>();
    ASSERT_NE(sheets, nullptr);
    const auto sheet = run.OpenFirstSheet();
    ASSERT_NE(sheet, nullptr);
    run.Frames(5);
    pid::SorviPidView* view = core::InstanceLocator::Resolve<pid::SorviPidController>()->CurrentView();
    ASSERT_NE(view, nullptr);
    core::Guid id;
    ASSERT_NO_FATAL_FAILURE(AddCommentOnAPipe(run, sheet, "Valve to be replaced", id));
    ASSERT_EQ(sheets->Comments().size(), 1u);
    EXPECT_EQ(sheets->Descriptor(id)->Text, "Valve to be replaced");
    EXPECT_EQ(sheets->SheetPathOf(id), sheet->Path());
    ASSERT_EQ(tree->DocumentRoot()->Children().size(), 1u);
    EXPECT_EQ(tree->DocumentRoot()->Children().front()->Type(), trees::ObjectTypes::CommentSVG);
    EXPECT_TRUE(core::InstanceLocator::Resolve<annotations::CommentManager>()->Comments().empty());

    run.ViewSelection().ClearSelection();
    run.Frames(5);
    // A sketch item of the sheet, drawn with it.
    pid::annotate::SvgComment* comment = sheets->Find(id);
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->View(), view);
    EXPECT_EQ(comment->TextContent(), "Valve to be replaced");
    ASSERT_NO_FATAL_FAILURE(ZoomOntoText(run, *comment));
    const QPoint where = TextInWindow(run, *comment);
    // The sheet without the comment, then with it.
    sheets->SetVisible(id, false);
    run.Frames(3);
    const QImage empty = run.Window().grab().toImage();
    sheets->SetVisible(id, true);
    run.Frames(3);
    const QImage shown = run.Window().grab().toImage();
    if (const char* path = std::getenv("QZR_SHEET_COMMENTS_TEST_PICTURE")) {
        shown.save(path);
    }
    const LabelPixels before = ReadLabel(empty, where, 60, 10);
    const LabelPixels after = ReadLabel(shown, where, 60, 10);
    EXPECT_GT(after.Dark, before.Dark + 20) << "the text's letters at " << where.x() << "," << where.y();

    // Through the project file and back.
    const auto path = std::filesystem::temp_directory_path() /
                      ("qzr_sheet_comments_ui_" + std::to_string(::getpid()) + ".qzrf");
    ASSERT_TRUE(projects->Save(path.string(), tree->DocumentRoot()));
    tree->RemoveObject(tree->DocumentRoot()->Children().front());
    run.Frames(3);
    EXPECT_TRUE(sheets->Comments().empty());
    bool loaded = false;
    projects->Load(path.string(), tree->DocumentRoot(), [&](bool ok) { loaded = ok; });
    std::filesystem::remove(path);
    ASSERT_TRUE(loaded);
    // The comment comes back once its object is in the tree again.
    ASSERT_TRUE(run.RunUntil([&] { return sheets->Comments().size() == 1u; }));
    run.Frames(2);
    ASSERT_EQ(sheets->Comments().size(), 1u);
    pid::annotate::SvgComment* reloaded = sheets->Find(id);
    ASSERT_NE(reloaded, nullptr) << "the comment is on the sheet again";
    EXPECT_EQ(reloaded->TextContent(), "Valve to be replaced");
    EXPECT_LE((TextInWindow(run, *reloaded) - where).manhattanLength(), 2);

    // Picked on the sheet; Delete asks; No keeps the comment and records nothing.
    const QPoint onText = run.View().mapFrom(&run.Window(), TextInWindow(run, *reloaded));
    QTest::mouseMove(&run.View(), onText);
    run.Frames(2);
    QTest::mouseClick(&run.View(), Qt::LeftButton, {}, onText);
    run.Frames(3);
    ASSERT_EQ(sheets->SelectedComment(), reloaded);
    const std::size_t undoSteps = tree->UndoCount();
    Click(run, "DeleteButton");
    QPushButton* no = YesOrNo(run, "NoButton");
    ASSERT_NE(no, nullptr);
    QTest::mouseClick(no, Qt::LeftButton);
    run.Frames(3);
    EXPECT_EQ(sheets->Comments().size(), 1u);
    EXPECT_EQ(tree->UndoCount(), undoSteps);
    Click(run, "DeleteButton");
    QPushButton* yes = YesOrNo(run, "YesButton");
    ASSERT_NE(yes, nullptr);
    QTest::mouseClick(yes, Qt::LeftButton);
    run.Frames(3);
    EXPECT_TRUE(sheets->Comments().empty());
    EXPECT_TRUE(tree->DocumentRoot()->Children().empty());
    EXPECT_EQ(tree->UndoCount(), undoSteps + 1);
    tree->Undo();
    EXPECT_EQ(sheets->Comments().size(), 1u) << "undo brings the comment back";
}

// A sheet comment picked on the sheet and deleted with the sheet's Delete key goes with its row of the
// object tree, so the saved project holds it no more; the tree's undo brings the comment and its row back.
TEST_F(CommentsUiTest, ACommentDeletedWithTheSheetsDeleteKeyTakesItsTreeRowAndLeavesTheSavedProject) {
    test::SampleWindowRun run("qzr-sheet-comment-delete-key-ui");
    run.WaitUntilLoaded();
    auto* sheets = core::InstanceLocator::Resolve<annotations::SvgCommentManager>();
    auto* projects = core::InstanceLocator::Resolve<trees::SaveLoadManager>();
    ASSERT_NE(sheets, nullptr);
    const auto sheet = run.OpenFirstSheet();
    ASSERT_NE(sheet, nullptr);
    run.Frames(5);
    core::Guid id;
    ASSERT_NO_FATAL_FAILURE(AddCommentOnAPipe(run, sheet, "Flange leaks", id));

    // The object tree shows the comment's row.
    trees::TreePanelController* panel = run.ShowObjectTree();
    ASSERT_NE(panel, nullptr);
    trees::TreeManager* tree = panel->Manager();
    trees::ObjectsTreeView* rows = panel->TreeView;
    const auto row = [&]() -> QString {
        for (const auto& child : tree->DocumentRoot()->Children()) {
            if (child->Type() == trees::ObjectTypes::CommentSVG) {
                if (const trees::ObjectsTreeNode* node = rows->FindNode(child.get())) {
                    return rows->Model()->IndexOf(node).data(Qt::DisplayRole).toString();
                }
            }
        }
        return {};
    };
    ASSERT_TRUE(run.RunUntil([&] { return row().contains("Flange leaks"); })) << row().toStdString();

    // Picked by its text on the sheet.
    run.ViewSelection().ClearSelection();
    run.Frames(3);
    pid::annotate::SvgComment* comment = sheets->Find(id);
    ASSERT_NE(comment, nullptr);
    ASSERT_NO_FATAL_FAILURE(ZoomOntoText(run, *comment));
    const QPoint onText = run.View().mapFrom(&run.Window(), TextInWindow(run, *comment));
    QTest::mouseMove(&run.View(), onText);
    run.Frames(2);
    QTest::mouseClick(&run.View(), Qt::LeftButton, {}, onText);
    run.Frames(3);
    ASSERT_EQ(sheets->SelectedComment(), comment);

    // Delete on the sheet asks; Yes takes the comment off the sheet and its row out of the tree.
    run.View().setFocus();
    QTest::keyClick(&run.View(), Qt::Key_Delete);
    QPushButton* yes = nullptr;
    ASSERT_TRUE(run.RunUntil([&] { return (yes = YesOrNo(run, "YesButton")) != nullptr; }));
    QTest::mouseClick(yes, Qt::LeftButton);
    run.Frames(3);
    EXPECT_EQ(sheets->Find(id), nullptr);
    EXPECT_TRUE(sheets->Comments().empty());
    EXPECT_TRUE(row().isEmpty()) << "the tree row is gone";
    EXPECT_TRUE(tree->DocumentRoot()->Children().empty());

    // The tree's undo brings the comment back onto the sheet with its row; redo deletes both again.
    ASSERT_TRUE(panel->UndoButton->isEnabled());
    QTest::mouseClick(panel->UndoButton, Qt::LeftButton);
    run.Frames(3);
    ASSERT_NE(sheets->Find(id), nullptr) << "undo brings the comment back";
    EXPECT_EQ(sheets->Find(id)->TextContent(), "Flange leaks");
    EXPECT_TRUE(run.RunUntil([&] { return row().contains("Flange leaks"); })) << row().toStdString();
    ASSERT_TRUE(panel->RedoButton->isEnabled());
    QTest::mouseClick(panel->RedoButton, Qt::LeftButton);
    run.Frames(3);
    EXPECT_EQ(sheets->Find(id), nullptr);
    EXPECT_TRUE(row().isEmpty());

    // Saved and opened again: no comment comes back.
    const auto path = std::filesystem::temp_directory_path() /
                      ("qzr_sheet_comment_delete_key_" + std::to_string(::getpid()) + ".qzrf");
    ASSERT_TRUE(projects->Save(path.string(), tree->DocumentRoot()));
    bool loaded = false;
    projects->Load(path.string(), tree->DocumentRoot(), [&](bool ok) { loaded = ok; });
    std::filesystem::remove(path);
    ASSERT_TRUE(loaded);
    run.Frames(5);
    EXPECT_TRUE(sheets->Comments().empty());
    EXPECT_TRUE(row().isEmpty());
    EXPECT_TRUE(tree->DocumentRoot()->Children().empty());
}

// A comment added on the sheet goes below the sketch open for editing there; with no sketch in editing it
// goes to the tree's root.
TEST_F(CommentsUiTest, ASheetCommentGoesBelowTheSketchOpenForEditingOnItsSheet) {
    auto owned = std::make_unique<test::SampleWindowRun>("qzr-sheet-comment-sketch-ui");
    test::SampleWindowRun& run = *owned;
    run.WaitUntilLoaded();
    auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>();
    const auto sheet = run.OpenFirstSheet();
    ASSERT_NE(sheet, nullptr);
    run.Frames(5);
    const auto objectOf = [&](const core::Guid& id) {
        return tree->FindObject<annotations::CommentSVGObject>(
            [&](const annotations::CommentSVGObject& o) { return o.ObjectId() == id; });
    };
    const auto* sketches = core::InstanceLocator::Resolve<annotations::SheetSketchObjects>();
    ASSERT_NE(sketches, nullptr);
    const auto sketch = sketches->EditedSketchOfCurrentSheet();
    ASSERT_NE(sketch, nullptr);
    ASSERT_EQ(sketches->DetermineCommentSketch(model::elements::ElementIdentifier::Empty), sketch);
    core::Guid first;
    ASSERT_NO_FATAL_FAILURE(AddCommentOnAPipe(run, sheet, "Below the sketch", first));
    ASSERT_NE(objectOf(first), nullptr);
    EXPECT_EQ(objectOf(first)->Parent(), sketch);

    core::InstanceLocator::Resolve<pid::sketch::SorviPidSketchController>()->SetCurrentEditSketchConfig(
        nullptr);
    EXPECT_EQ(sketches->DetermineCommentSketch(model::elements::ElementIdentifier::Empty), nullptr);
    run.ViewSelection().ClearSelection();
    run.Frames(3);
    core::Guid second;
    ASSERT_NO_FATAL_FAILURE(AddCommentOnAPipe(run, sheet, "At the root", second));
    ASSERT_NE(objectOf(second), nullptr);
    EXPECT_EQ(objectOf(second)->Parent(), tree->DocumentRoot());

    // The sketch that was being edited goes with its model.
    owned.reset();
    EXPECT_EQ(annotations::PIDSketchObject::ActivePIDSketchObject(), nullptr);
}

}  // namespace
}  // namespace qzr::app
