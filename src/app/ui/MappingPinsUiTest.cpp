// Pins of a 2D-to-3D mapping as a user places them in the main window: with a picture open in the mapping
// view, the orthogonal type is chosen, and three times "Add pin" puts a pair down, whose page point is
// dragged to its place on the page and whose model point, drawn in the pair's colour over the 3D view, is
// dragged onto the plant. Refresh lays the page into the model as tiles; saving stores the three pairs and
// closes the view.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "app/ui/WindowTestSupport.h"
#include "core/services/InstanceLocator.h"
#include "interaction/selection/SelectionController.h"
#include "tools/mapping/TwoDThreeDMappingMeasureController.h"
#include "tools/mapping/TwoDToThreeDMapper.h"
#include "tools/mapping/TwoDToThreeDProjectionSphereController.h"
#include "tools/projection/ProjectionSphereController.h"
#include "tools/ui/MappingPageCanvas.h"
#include "tools/ui/MeasureLayer.h"
#include "tools/ui/ProjectionShiftDrag.h"
#include "tools/ui/TwoDToThreeDMappingPanel.h"

namespace qzr::app {
namespace {

using interaction::SelectionController;
using math::types::Vector2;
using math::types::Vector3;

std::optional<Vector3> ModelPointAt(test::SampleWindowRun& run, QPoint at) {
    return run.ModelPointAt(at);
}

// Three points of the view on the plant, well apart and not on one line.
std::vector<QPoint> ThreePointsOnThePlant(test::SampleWindowRun& run) {
    const engine::EngineView& view = run.View();
    std::vector<QPoint> found;
    for (int y = view.height() / 5; y < view.height() * 4 / 5 && found.size() < 3; y += 7) {
        for (int x = view.width() / 6; x < view.width() * 5 / 6 && found.size() < 3; x += 9) {
            const QPoint at(x, y);
            if (!ModelPointAt(run, at)) {
                continue;
            }
            bool apart = true;
            for (const QPoint& other : found) {
                apart = apart && (at - other).manhattanLength() > 80;
            }
            if (found.size() == 2) {
                const QPoint a = found[1] - found[0];
                const QPoint b = at - found[0];
                apart = apart && std::abs(a.x() * b.y() - a.y() * b.x()) > 3000;
            }
            if (apart) {
                found.push_back(at);
            }
        }
    }
    return found;
}

QByteArray SolidJpeg(int width, int height, const QColor& colour) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    return picture.save(&buffer, "JPG", 90) ? jpeg : QByteArray();
}

void Drag(QWidget& widget, QPoint from, QPoint to, test::SampleWindowRun& run) {
    QTest::mousePress(&widget, Qt::LeftButton, {}, from);
    QTest::mouseMove(&widget, from + (to - from) / 2);
    run.Frames(1);
    QTest::mouseMove(&widget, to);
    run.Frames(1);
    QTest::mouseRelease(&widget, Qt::LeftButton, {}, to);
    run.Frames(2);
}

TEST(MappingPinsUiTest, ThreePinPairsPlacedByMouseGiveAProjectionThatIsShownAndSaved) {
    test::SampleWindowRun run("qzr-mapping-pins-ui");
    run.WaitUntilLoaded();
    // Room for the mapping view beside the 3D view.
    run.Window().resize(1700, 900);
    auto* mapping = core::InstanceLocator::Resolve<tools::TwoDToThreeDController>();
    auto* pins = core::InstanceLocator::Resolve<tools::TwoDThreeDMappingMeasureController>();
    auto* mapper = core::InstanceLocator::Resolve<tools::TwoDToThreeDMapper>();
    ASSERT_NE(mapping, nullptr);
    ASSERT_NE(pins, nullptr);
    ASSERT_NE(mapper, nullptr);
    auto* panel = run.Window().findChild<tools::TwoDToThreeDMappingPanel*>("TwoDToThreeDMappingDock");
    auto* layer = run.Window().findChild<tools::MeasureLayer*>("MappingPinLayer");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(layer, nullptr);

    // A picture mapping opened in the view.
    const QByteArray jpeg = SolidJpeg(400, 200, QColor(40, 160, 40));
    ASSERT_FALSE(jpeg.isEmpty());
    tools::TwoDToThreeDController::Entry* entry = mapping->AddProjectionConfigFileMapping(
        std::vector<std::uint8_t>(jpeg.begin(), jpeg.end()), std::string("yard"));
    ASSERT_NE(entry, nullptr);
    mapping->Toggle2DTo3DMapper(entry, true);
    tools::MappingPageCanvas* canvas = panel->Page();
    ASSERT_TRUE(run.RunUntil([&] { return canvas->HasPage() && panel->isVisible(); }));
    ASSERT_TRUE(run.RunUntil([&] { return canvas->isVisible() && canvas->width() > 50; }));

    // The orthogonal type from the drop-down shows the pinning drop-down and the border lines.
    QComboBox* type = panel->MappingTypeDropdown();
    ASSERT_NE(type, nullptr);
    EXPECT_FALSE(panel->AxisPinningDropdown()->isVisible());
    type->setFocus();
    QTest::keyClick(type, Qt::Key_Down);
    QTest::keyClick(type, Qt::Key_Down);
    ASSERT_EQ(type->currentText(), "Orthogonal");
    EXPECT_EQ(pins->CurrentMappingType(), tools::MappingType::Orthogonal);
    EXPECT_TRUE(panel->AxisPinningDropdown()->isVisible());
    EXPECT_TRUE(mapping->VisibleBorderActive());

    const std::vector<QPoint> plant = ThreePointsOnThePlant(run);
    ASSERT_EQ(plant.size(), 3U);
    const Vector2 pagePoints[] = {{60, 150}, {340, 160}, {80, 40}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QTest::mouseClick(panel->AddPinButton(), Qt::LeftButton);
        run.Frames(2);
        ASSERT_EQ(pins->PairIndexes().size(), static_cast<std::size_t>(i + 1));
        EXPECT_EQ(pins->CurrentIndex(), i);
        EXPECT_EQ(panel->PinColorDropdown()->currentIndex(), i) << "the colour drop-down follows the pair";
        // The page point, from where it was put down to its place on the page.
        const tools::TwoDMeasureNode* node = pins->TwoDNode(i);
        ASSERT_NE(node, nullptr);
        Drag(*canvas, canvas->ToCanvas(node->Position()).toPoint(), canvas->ToCanvas(pagePoints[i]).toPoint(),
             run);
        EXPECT_NEAR(node->Position().x, pagePoints[i].x, 3.0) << node->Position().y;
        EXPECT_NEAR(node->Position().y, pagePoints[i].y, 3.0);
        // The model point, drawn in the pair's colour ahead of the camera, onto the plant.
        const tools::MeasureNode& handle = *pins->ThreeDNode(i)->Node();
        const auto from = layer->ToView(handle.Position());
        ASSERT_TRUE(from.has_value());
        run.Frames(2);
        const QImage shown = run.Window().grab().toImage();
        if (const char* path = std::getenv("QZR_MAPPING_PINS_PICTURE")) {
            shown.save(QString::fromUtf8(path) + QString::number(i) + ".png");
        }
        const QPoint inWindow = run.View().mapTo(&run.Window(), from->toPoint() + QPoint(4, 4));
        const QColor tint = shown.pixelColor(inWindow * shown.devicePixelRatio());
        const math::types::Color expected = pins->GetColorForIndex(i);
        EXPECT_NEAR(tint.redF(), expected.r, 0.25) << tint.name().toStdString();
        EXPECT_NEAR(tint.greenF(), expected.g, 0.25) << tint.name().toStdString();
        EXPECT_NEAR(tint.blueF(), expected.b, 0.25) << tint.name().toStdString();
        const Vector3 surface = *ModelPointAt(run, plant[static_cast<std::size_t>(i)]);
        Drag(run.View(), from->toPoint(), plant[static_cast<std::size_t>(i)], run);
        const float distance = (handle.Position() - surface).magnitude();
        EXPECT_LT(distance, 0.05F * (surface - pins->Camera()->Position).magnitude());
    }

    // Refresh lays the page into the model as tiles of the mapping.
    QTest::mouseClick(panel->RefreshButton(), Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return mapper->ProjectionActive(entry->Identifier); }));
    EXPECT_FALSE(mapper->ActiveProjections().at(entry->Identifier).ProjectionQuads.empty());

    // Control and a drag on a tile move the page along its normal; the distance becomes the axis offset.
    auto* shift =
        dynamic_cast<tools::ProjectionShiftDrag*>(run.View().findChild<QObject*>("ProjectionShiftDrag"));
    ASSERT_NE(shift, nullptr);
    std::optional<QPoint> onTile;
    for (int y = 20; y < run.View().height() - 20 && !onTile; y += 10) {
        for (int x = 20; x < run.View().width() - 20 && !onTile; x += 10) {
            if (shift->HandleAt(QPoint(x, y)) != nullptr) {
                onTile = QPoint(x, y);
            }
        }
    }
    ASSERT_TRUE(onTile.has_value()) << "a tile lies in the view";
    const Vector3 before =
        mapper->ActiveProjections().at(entry->Identifier).ProjectionQuads[0]->transform().position();
    QTest::keyPress(&run.View(), Qt::Key_Control);
    QTest::mousePress(&run.View(), Qt::LeftButton, Qt::ControlModifier, *onTile);
    for (int step = 1; step <= 4; ++step) {
        QTest::mouseMove(&run.View(), *onTile + QPoint(step * 15, -step * 15));
        run.Frames(1);
    }
    QTest::mouseRelease(&run.View(), Qt::LeftButton, Qt::ControlModifier, *onTile + QPoint(60, -60));
    QTest::keyRelease(&run.View(), Qt::Key_Control);
    run.Frames(2);
    const Vector3 after =
        mapper->ActiveProjections().at(entry->Identifier).ProjectionQuads[0]->transform().position();
    EXPECT_GT((after - before).magnitude(), 0.01F) << "the tiles moved";
    EXPECT_NE(mapping->AxisOffset, 0.0F) << "the move is kept as the axis offset";

    // Saving stores the three pairs in page metres and closes the view.
    QTest::mouseClick(panel->SaveAndCloseButton(), Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return !panel->isVisible(); }));
    ASSERT_TRUE(entry->ProjectionConfiguration.has_value());
    const tools::ProjectionConfiguration& stored = *entry->ProjectionConfiguration;
    EXPECT_EQ(stored.MappingType, tools::MappingType::Orthogonal);
    ASSERT_TRUE(stored.MappedCoordinates.has_value());
    ASSERT_EQ(stored.MappedCoordinates->size(), 3U);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR((*stored.MappedCoordinates)[k].TwoD.X, pagePoints[k].x * 0.0254 / 72, 3.0 * 0.0254 / 72);
        EXPECT_NEAR((*stored.MappedCoordinates)[k].TwoD.Y, pagePoints[k].y * 0.0254 / 72, 3.0 * 0.0254 / 72);
    }
    EXPECT_GT(stored.Scale, 0);
    EXPECT_EQ(stored.AxisOffset, std::nearbyint(stored.AxisOffset)) << "whole centimetres";
    EXPECT_NE(stored.AxisOffset, 0.0F) << "the dragged offset is stored";
    EXPECT_TRUE(pins->PairIndexes().empty()) << "closing the view takes the pins away";
}

// A saved photo mapping stands in the 3D view as a sphere at its camera; showing the mapping enters it and
// the photo is drawn around the viewer, hiding it gives the plant back.
TEST(MappingPinsUiTest, AShownPhotoMappingIsDrawnAroundTheViewerAtItsCamera) {
    test::SampleWindowRun run("qzr-mapping-photo-ui");
    run.WaitUntilLoaded();
    auto* mapping = core::InstanceLocator::Resolve<tools::TwoDToThreeDController>();
    auto* service = core::InstanceLocator::Resolve<tools::ProjectionSphereController>();
    ASSERT_NE(mapping, nullptr);
    ASSERT_NE(service, nullptr);
    auto* spheres =
        dynamic_cast<tools::TwoDToThreeDProjectionSphereController*>(mapping->ProjectionSpheres());
    ASSERT_NE(spheres, nullptr) << "the loaded model has the mapping's spheres";

    const QByteArray jpeg = SolidJpeg(400, 300, QColor(230, 20, 20));
    ASSERT_FALSE(jpeg.isEmpty());
    // A photo mapping as a saved project brings it: a camera 60 degrees high looking along the plant's x.
    auto saved = std::make_unique<tools::TwoDToThreeDController::Entry>(
        std::vector<std::uint8_t>(jpeg.begin(), jpeg.end()), std::nullopt);
    saved->Name = "red wall";
    tools::ProjectionConfiguration photo;
    photo.MappingType = tools::MappingType::Picture;
    photo.Scale = 60.0 / 180.0;
    photo.Rotation = {0, 0, 90};
    saved->ProjectionConfiguration = photo;
    tools::TwoDToThreeDController::Entry& entry = mapping->AddLoadedMapping(std::move(saved));
    auto* sphere = dynamic_cast<tools::PictureProjectionSphere*>(spheres->Sphere(spheres->CameraId(entry)));
    ASSERT_NE(sphere, nullptr);

    const auto red = [](const QColor& c) {
        return c.red() > 120 && c.red() > 2 * c.green() && c.red() > 2 * c.blue();
    };
    const QRect centre(run.View().width() / 3, run.View().height() / 3, run.View().width() / 3,
                       run.View().height() / 3);
    const int area = centre.width() * centre.height();
    run.Frames(2);
    EXPECT_LT(test::SampleWindowRun::CountPixels(run.ViewPicture(), red, centre), area / 10);

    // Showing the mapping (its object's eye in the object tree) enters the sphere and loads the photo.
    mapping->ToggleProjection(&entry, false);
    ASSERT_TRUE(run.RunUntil([&] { return service->ActiveSphere() == sphere && !sphere->Loading(); }))
        << "loading " << sphere->Loading();
    ASSERT_NE(sphere->TextureIdentifier(), nullptr) << "the photo was read";
    ASSERT_TRUE(run.RunUntil([&] {
        return test::SampleWindowRun::CountPixels(run.ViewPicture(), red, centre) > area * 9 / 10;
    })) << "the photo fills the middle of the view";

    // Hiding it leaves the sphere and the plant is seen again.
    mapping->ToggleProjection(&entry, false);
    ASSERT_TRUE(run.RunUntil([&] { return service->ActiveSphere() == nullptr && !service->Moving(); }));
    ASSERT_TRUE(run.RunUntil(
        [&] { return test::SampleWindowRun::CountPixels(run.ViewPicture(), red, centre) < area / 10; }));
}

}  // namespace
}  // namespace qzr::app
