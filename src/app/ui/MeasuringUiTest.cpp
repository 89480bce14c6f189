// Measuring as a user meets it in the main window: the distance command from the side menu puts two
// handles in front of the camera; each is dragged onto the plant, where it snaps to the model's geometry;
// the result label shows the distance between the two points, and the line and the label are in the
// window's picture. Switching the measuring mode off takes everything away.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ui/WindowTestSupport.h"
#include "core/json/OrderedJson.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/units/UnitSystemConverter.h"
#include "interaction/selection/SelectionController.h"
#include "model/render/MeshController.h"
#include "testing/core/LoopbackPorts.h"
#include "tools/ToolsInstaller.h"
#include "tools/analysis/GpsController.h"
#include "tools/analysis/LineTracking.h"
#include "tools/measuring/MeasureController.h"
#include "tools/measuring/MeasurementObject.h"
#include "tools/ui/MeasureLayer.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"

namespace qzr::app {
namespace {

using interaction::SelectionController;
using math::types::Vector3;
using tools::DistanceMeasurement;
using tools::MeasureController;

class MeasuringUiTest : public ::testing::Test {
protected:
    static void Click(test::SampleWindowRun& run, const char* name) { run.ClickShownButton(name, true); }
    // The model point under a point of the view (Qt coordinates), when an element lies there.
    static std::optional<Vector3> ModelPointAt(test::SampleWindowRun& run, QPoint at) {
        return run.ModelPointAt(at);
    }
    // Two points of the view on the plant, well apart, both of which the raycast meets.
    static std::optional<std::pair<QPoint, QPoint>> TwoPointsOnThePlant(test::SampleWindowRun& run) {
        const engine::EngineView& view = run.View();
        std::optional<QPoint> first;
        for (int y = view.height() / 4; y < view.height() * 3 / 4; y += 9) {
            for (int x = view.width() / 5; x < view.width() * 4 / 5; x += 11) {
                const QPoint at(x, y);
                if (!ModelPointAt(run, at)) {
                    continue;
                }
                if (!first) {
                    first = at;
                } else if ((at - *first).manhattanLength() > 150) {
                    return std::make_pair(*first, at);
                }
            }
        }
        return std::nullopt;
    }
    // Pixels of the 3D view in the colours of the snap display: the candidates' deep sky blue lines, the
    // active hit's blue line or red point.
    static int SnapDisplayPixels(test::SampleWindowRun& run) {
        const QImage image = run.View().grabFramebuffer();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                const bool skyBlue = c.red() < 40 && c.green() > 160 && c.green() < 220 && c.blue() > 225;
                const bool blue = c.red() < 40 && c.green() < 40 && c.blue() > 215;
                const bool red = c.red() > 215 && c.green() < 40 && c.blue() < 40;
                count += skyBlue || blue || red ? 1 : 0;
            }
        }
        return count;
    }
    // While the handle is held, the snap display's pixels; after the release, those left.
    struct SnapPicture {
        int During = 0;
        int After = 0;
    };
    static SnapPicture DragHandle(test::SampleWindowRun& run, tools::MeasureLayer& layer,
                                  const tools::MeasureNode& node, QPoint to) {
        SnapPicture picture;
        DragHandle(run, layer, node, to, &picture);
        return picture;
    }
    static void DragHandle(test::SampleWindowRun& run, tools::MeasureLayer& layer,
                           const tools::MeasureNode& node, QPoint to, SnapPicture* picture) {
        const auto from = layer.ToView(node.Position());
        ASSERT_TRUE(from.has_value());
        const QPoint start = from->toPoint();
        QTest::mousePress(&run.View(), Qt::LeftButton, {}, start);
        // Straight to the target: the first object under the pointer is the one the drag keeps.
        QTest::mouseMove(&run.View(), to + QPoint(1, 0));
        run.Frames(1);
        QTest::mouseMove(&run.View(), to);
        run.Frames(1);
        if (const char* path = std::getenv("QZR_MEASURING_DRAG_PICTURE")) {
            run.Window().grab().toImage().save(path);
        }
        run.Frames(2);
        picture->During = SnapDisplayPixels(run);
        QTest::mouseRelease(&run.View(), Qt::LeftButton, {}, to);
        run.Frames(3);
        picture->After = SnapDisplayPixels(run);
    }
    // Pixels of the segment's black line along the straight path between two points of the window.
    static int DarkPixelsAlong(const QImage& image, QPointF a, QPointF b) {
        int dark = 0;
        for (int i = 10; i <= 90; ++i) {
            const QPointF p = a + (b - a) * (i / 100.0);
            bool found = false;
            for (int dy = -2; dy <= 2 && !found; ++dy) {
                for (int dx = -2; dx <= 2 && !found; ++dx) {
                    const QPoint q = p.toPoint() + QPoint(dx, dy);
                    if (!image.rect().contains(q)) {
                        continue;
                    }
                    const QColor c = image.pixelColor(q);
                    found = c.red() < 40 && c.green() < 40 && c.blue() < 40;
                }
            }
            dark += found ? 1 : 0;
        }
        return dark;
    }
};

TEST_F(MeasuringUiTest, TwoHandlesDraggedOntoThePlantMeasureTheDistanceBetweenTheSnappedPoints) {
    test::SampleWindowRun run("qzr-measuring-ui");
    run.WaitUntilLoaded();
    auto* controller = core::InstanceLocator::Resolve<MeasureController>();
    ASSERT_NE(controller, nullptr);
    auto* layer = run.Window().findChild<tools::MeasureLayer*>("MeasureLayer");
    ASSERT_NE(layer, nullptr);

    // The distance command of the side menu switches measuring on and puts down a segment of 2 m.
    Click(run, "HeaderMeasure");
    Click(run, "CreateDistanceMeasurement");
    EXPECT_TRUE(core::GuiStateHandler::Is(core::ConfigKey::Measure));
    ASSERT_EQ(controller->GetMeasurements().size(), 1u);
    const auto segment =
        std::dynamic_pointer_cast<DistanceMeasurement>(controller->GetMeasurements().front());
    ASSERT_NE(segment, nullptr);
    EXPECT_NEAR(segment->Distance().magnitude(), 2.0F, 1e-4F);
    EXPECT_EQ(controller->ActiveMeasurement(), segment.get());

    const auto points = TwoPointsOnThePlant(run);
    ASSERT_TRUE(points.has_value());
    const Vector3 surfaceA = *ModelPointAt(run, points->first);
    const Vector3 surfaceB = *ModelPointAt(run, points->second);

    const SnapPicture snap = DragHandle(run, *layer, *segment->NodeA(), points->first);
    DragHandle(run, *layer, *segment->NodeB(), points->second);
    // While the handle was held on the plant, the geometry it snaps to showed in the 3D view as overlays of
    // the snap display; the release took them away.
    EXPECT_GT(snap.During, snap.After + 10) << "during " << snap.During << ", after " << snap.After;
    const Vector3 a = segment->NodeA()->Position();
    const Vector3 b = segment->NodeB()->Position();
    // Each node lies on the geometry under the pointer: on the surface point or snapped to a vertex or an
    // edge within the snap radius around it.
    const float view = (surfaceA - controller->Camera()->Position).magnitude();
    EXPECT_LT((a - surfaceA).magnitude(), 0.05F * view) << "node A at " << a.ToString();
    EXPECT_LT((b - surfaceB).magnitude(), 0.05F * view) << "node B at " << b.ToString();
    EXPECT_GT((a - b).magnitude(), 0.01F);

    // The result label reads the length between the two points, in the user's unit.
    const std::string length = core::UnitSystemConverter::GenerateOutputDependingOnUnit((a - b).magnitude());
    EXPECT_NE(segment->ResultView().ResultText.find(">" + length + "<"), std::string::npos)
        << segment->ResultView().ResultText;

    // The picture: the black line joins the handles, the label panel hangs over its middle.
    run.Frames(3);
    const QImage picture = run.Window().grab().toImage();
    if (const char* path = std::getenv("QZR_MEASURING_TEST_PICTURE")) {
        picture.save(path);
    }
    const QPointF inWindowA = run.View().mapTo(&run.Window(), layer->ToView(a)->toPoint());
    const QPointF inWindowB = run.View().mapTo(&run.Window(), layer->ToView(b)->toPoint());
    EXPECT_GT(DarkPixelsAlong(picture, inWindowA, inWindowB), 50);
    const auto labelRect = layer->LabelRect(segment->ResultView());
    ASSERT_TRUE(labelRect.has_value());
    const QPoint panelPoint =
        run.View().mapTo(&run.Window(), (labelRect->topLeft() + QPointF(2, 2)).toPoint());
    EXPECT_LT(picture.pixelColor(panelPoint).lightness(), 90) << "the label's dark panel";
    // The label covers neither handle, nor does a handle cover its values.
    for (const math::types::Vector3& end : {a, b}) {
        const QPointF handle = *layer->ToView(end);
        const double r = tools::MeasureLayer::HandleRadius;
        EXPECT_FALSE(labelRect->intersects(QRectF(handle - QPointF(r, r), QSizeF(2 * r, 2 * r))))
            << "handle at " << handle.x() << "," << handle.y();
    }

    // Kept as a snapshot in the object tree and the project file, and back from there after measuring
    // was switched off.
    auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>();
    auto* projects = core::InstanceLocator::Resolve<trees::SaveLoadManager>();
    ASSERT_NE(tree, nullptr);
    const auto snapshot = tree->AddNewObject(tree->DocumentRoot(), trees::ObjectTypes::MeasureSnapshot);
    ASSERT_NE(snapshot, nullptr);
    const auto path =
        std::filesystem::temp_directory_path() / ("qzr_measuring_ui_" + std::to_string(::getpid()) + ".qzrf");
    ASSERT_TRUE(projects->Save(path.string(), tree->DocumentRoot()));
    tree->RemoveObject(snapshot);
    Click(run, "Measure");
    ASSERT_TRUE(controller->GetMeasurements().empty());
    bool loaded = false;
    projects->Load(path.string(), tree->DocumentRoot(), [&](bool ok) { loaded = ok; });
    std::filesystem::remove(path);
    ASSERT_TRUE(loaded);
    run.Frames(3);
    const auto reopened = tree->FindObject<tools::MeasurementObject>([](const auto&) { return true; });
    ASSERT_NE(reopened, nullptr);
    tree->ViewObject(reopened);
    run.Frames(3);
    EXPECT_TRUE(core::GuiStateHandler::Is(core::ConfigKey::Measure));
    ASSERT_EQ(controller->GetMeasurements().size(), 1u);
    const auto back = std::dynamic_pointer_cast<DistanceMeasurement>(controller->GetMeasurements().front());
    ASSERT_NE(back, nullptr);
    EXPECT_LT((back->NodeA()->Position() - a).magnitude(), 1e-3F);
    EXPECT_LT((back->NodeB()->Position() - b).magnitude(), 1e-3F);
    EXPECT_NE(back->ResultView().ResultText.find(">" + length + "<"), std::string::npos);

    // A second distance; switching measuring off in the side menu takes both away.
    Click(run, "CreateDistanceMeasurement");
    ASSERT_EQ(controller->GetMeasurements().size(), 2u);
    EXPECT_FALSE(back->InEditMode()) << "the new segment is the one being edited";

    // With the elevation locked in the side menu, a drag onto the plant keeps the node's height.
    const auto second = std::dynamic_pointer_cast<DistanceMeasurement>(controller->GetMeasurements().back());
    Click(run, "LockMeasureAxisZ");
    ASSERT_TRUE(second->NodeA()->LockAxisY());
    const Vector3 start = second->NodeA()->Position();
    DragHandle(run, *layer, *second->NodeA(), points->first);
    EXPECT_FLOAT_EQ(second->NodeA()->Position().y, start.y);
    EXPECT_GT((second->NodeA()->Position() - start).magnitude(), 0.1F);
    Click(run, "LockMeasureAxisZ");
    EXPECT_FALSE(second->NodeA()->LockAxisY());

    // The result label's buttons: "+" splits the segment at its middle, "x" deletes a half.
    const auto press = [&](const tools::MeasureResultView& label, tools::MeasureLayer::Button button) {
        run.Frames(2);
        const auto rect = layer->ButtonRect(label, button);
        ASSERT_TRUE(rect.has_value());
        QTest::mouseClick(&run.View(), Qt::LeftButton, {}, rect->center().toPoint());
        run.Frames(2);
    };
    const float whole = second->Distance().magnitude();
    press(second->ResultView(), tools::MeasureLayer::Button::Add);
    ASSERT_EQ(second->Parent()->Count(), 2);
    ASSERT_EQ(controller->GetMeasurements().size(), 3u);
    EXPECT_NEAR(second->Distance().magnitude(), whole / 2, 1e-3F);
    const auto half = second->Parent()->Segments().back();
    press(half->ResultView(), tools::MeasureLayer::Button::Delete);
    EXPECT_EQ(controller->GetMeasurements().size(), 2u);
    EXPECT_EQ(second->Parent()->Count(), 1);

    // The key starts another distance.
    run.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
    QTest::keyClick(&run.Window(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    run.Frames(2);
    EXPECT_EQ(controller->GetMeasurements().size(), 3u);

    Click(run, "Measure");
    EXPECT_FALSE(core::GuiStateHandler::Is(core::ConfigKey::Measure));
    EXPECT_TRUE(controller->GetMeasurements().empty());
}

// Line tracking from the side menu: a pipe clicked in the view, the toggle switched on; the pipe's line turns
// red with arrows at the pipe's connections; a click on an arrow moves the camera on along the line; the
// toggle switched off takes the colour and the arrows away.
TEST_F(MeasuringUiTest, APipeClickedAndTheToggleSwitchedOnShowItsLineInRedWithArrowsThatMoveTheCamera) {
    test::SampleWindowRun run("qzr-line-tracking-ui");
    run.WaitUntilLoaded();
    auto* tracking = core::InstanceLocator::Resolve<tools::LineTrackingController>();
    ASSERT_NE(tracking, nullptr);
    Click(run, "HeaderMeasure");
    auto* toggle = run.Window().findChild<QAbstractButton*>("LineTracking");
    ASSERT_NE(toggle, nullptr);
    // The sample plant's pipes are procedural shapes: tracking is possible.
    ASSERT_TRUE(run.RunUntil([&] { return toggle->isVisible() && toggle->isEnabled(); }));

    // A point of the view on a piece of pipe: an element whose rims meet another element's.
    const engine::EngineView& view = run.View();
    std::optional<QPoint> pipe;
    for (int y = view.height() / 5; y < view.height() * 4 / 5 && !pipe; y += 7) {
        for (int x = view.width() / 5; x < view.width() * 4 / 5 && !pipe; x += 7) {
            const double ratio = view.devicePixelRatioF();
            const auto hit = SelectionController::Instance()->GetSelectedElementId(math::types::Vector2(
                static_cast<float>(x * ratio), static_cast<float>((view.height() - y) * ratio)));
            if (!hit || hit->ObjectInfo.ElementId.Source != model::elements::ElementSource::ThreeD) {
                continue;
            }
            std::vector<math::Circle3D> own;
            tools::LineTrackingNeighbors neighbors;
            tools::ModelLineTrackingCircles circles(tools::ProgramLineTrackingModel());
            auto routine = circles.GetCirclesToCheck(hit->ObjectInfo.ElementId, own, neighbors);
            ASSERT_TRUE(run.RunUntil([&] { return !routine.Step(); }));
            bool connected = false;
            for (const auto& [id, theirs] : neighbors) {
                for (const auto& a : own) {
                    for (const auto& b : theirs) {
                        connected = connected || (a.Translation - b.Translation).Magnitude() < 0.01;
                    }
                }
            }
            if (connected) {
                pipe = QPoint(x, y);
            }
        }
    }
    ASSERT_TRUE(pipe.has_value());
    QTest::mouseClick(&run.View(), Qt::LeftButton, {}, *pipe);
    ASSERT_TRUE(run.RunUntil([&] { return run.ViewSelection().SelectedObject().has_value(); }));
    const auto selected = *run.ViewSelection().SelectedObject();

    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return tracking->Active() && !tracking->IsSearching(); }));
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(tracking->Affected.contains(selected));
    EXPECT_GT(tracking->Affected.size(), 1u);
    auto* meshes = core::InstanceLocator::Resolve<model::render::MeshController>();
    ASSERT_NE(meshes, nullptr);
    const auto colour = meshes->CalculateBaseElementColor(selected);
    ASSERT_TRUE(colour.has_value());
    EXPECT_EQ(*colour, (math::types::Color32{255, 0, 0, 255}));
    ASSERT_FALSE(tracking->Arrows().empty());

    // A click on an arrow: the camera moves towards the next piece, and that piece's arrows are shown.
    const engine::Ref<engine::SceneObject> arrowObject = tracking->Arrows().front();
    ASSERT_TRUE(arrowObject);
    const auto* arrow = arrowObject->GetComponent<tools::LineTrackingArrow>();
    const auto target = arrow->OnClickTarget;
    const math::types::Vector2 onScreen =
        run.MainCamera().GetScreenPosition(arrowObject->transform().position());
    const double ratio = view.devicePixelRatioF();
    // The camera's screen position counts from the top, in pixels.
    const QPoint at(static_cast<int>(onScreen.x / ratio), static_cast<int>(onScreen.y / ratio));
    const math::types::Vector3 before = run.MainCamera().Position();
    QTest::mouseClick(&run.View(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(run.RunUntil([&] {
        // The clicked arrow is gone with the others, and the next piece's arrows stand.
        return !arrowObject && !tracking->IsSearching() && !tracking->Arrows().empty();
    }));
    EXPECT_GT((run.MainCamera().Position() - before).magnitude(), 0.01F);
    EXPECT_TRUE(tracking->Affected.contains(target));
    EXPECT_TRUE(tracking->Affected.contains(selected));

    QTest::mouseClick(toggle, Qt::LeftButton);
    run.Frames(2);
    EXPECT_FALSE(tracking->Active());
    EXPECT_TRUE(tracking->Affected.empty());
    EXPECT_TRUE(tracking->Arrows().empty());
    EXPECT_NE(meshes->CalculateBaseElementColor(selected), (math::types::Color32{255, 0, 0, 255}));
}

// The GPS button of the side menu: without a calibration of the model it says so; with one, it asks the
// machine's gpsd (none runs here) and says what went wrong, leaving the camera where it was.
TEST_F(MeasuringUiTest, TheGpsButtonExplainsAMissingCalibrationAndAMissingReceiver) {
    if (testing::Accepts(2947)) {
        GTEST_SKIP() << "a gpsd runs on this machine";
    }
    test::SampleWindowRun run("qzr-gps-ui");
    run.WaitUntilLoaded();
    auto* gps = core::InstanceLocator::Resolve<tools::GpsController>();
    ASSERT_NE(gps, nullptr);
    Click(run, "HeaderMeasure");
    const auto box = [&]() -> std::string {
        QPushButton* ok = run.WaitForVisibleButton("OkButton");
        if (ok == nullptr) {
            return "no box";
        }
        QLabel* message = nullptr;
        for (QWidget* w = ok->parentWidget(); w != nullptr && message == nullptr; w = w->parentWidget()) {
            message = w->findChild<QLabel*>("Message");
        }
        std::string text = message != nullptr ? message->text().toStdString() : "";
        QTest::mouseClick(ok, Qt::LeftButton);
        run.Frames(2);
        return text;
    };
    Click(run, "JumpToGpsPosition");
    EXPECT_EQ(box(), "Model gps position not configured");

    core::OrderedJson calibration = core::OrderedJson::parse(
        R"({"Latitude":48.1,"Longitude":11.6,"Altitude":520,"Bearing":0,"ModelLocation":{"x":0,"y":0,"z":0}})");
    gps->SetModelCalibration(tools::GpsLocation::FromDict(&calibration));
    const math::types::Vector3 before = run.MainCamera().Position();
    Click(run, "JumpToGpsPosition");
    EXPECT_EQ(box(), "Problem using GPS: Connection lost");
    EXPECT_FALSE(gps->IsLocating());
    EXPECT_EQ(run.MainCamera().Position(), before);
}

}  // namespace
}  // namespace qzr::app
