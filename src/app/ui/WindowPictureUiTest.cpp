// The main window's picture of a package, read twice: as the window hands it out (QWidget::grab) and as
// the X server shows it. The 3D view shows the plant in its colours where its parts project and the
// background elsewhere; a P&ID sheet's tab shows the sheet's paper with its pipe lines where they lie.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "app/SetupTestSupport.h"
#include "app/ui/WindowTestSupport.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/Transform.h"
#include "interaction/camera/MainCameraController.h"
#include "model/render/RenderController.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidView.h"
#include "shell/Statusbar.h"

namespace qzr::app {
namespace {

using math::types::Color32;
using math::types::Vector2;
using math::types::Vector3;

// The 3D view's area of one picture of the window, read in the cameras' screen pixels (y up).
class ViewPicture {
public:
    ViewPicture(QImage image, QPoint origin, QSize size)
        : _image(std::move(image)), _origin(origin), _size(size) {}

    static ViewPicture Grabbed(MainWindow& window) {
        const engine::EngineView* view = window.view();
        return ViewPicture(window.grab().toImage(), view->mapTo(&window, QPoint(0, 0)), view->size());
    }
    // What the X server shows where the view is.
    static ViewPicture OnScreen(MainWindow& window) {
        const engine::EngineView* view = window.view();
        const QPoint origin = view->mapToGlobal(QPoint(0, 0));
        const QPixmap shot =
            window.screen()->grabWindow(0, origin.x(), origin.y(), view->width(), view->height());
        return ViewPicture(shot.toImage(), QPoint(0, 0), view->size());
    }

    int width() const { return _size.width(); }
    int height() const { return _size.height(); }
    Color32 operator()(int x, int y) const {
        const QColor c = _image.pixelColor(_origin.x() + x, _origin.y() + _size.height() - 1 - y);
        return Color32(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                       static_cast<std::uint8_t>(c.blue()), 255);
    }
    void Save(const char* path) const {
        if (path != nullptr) {
            _image.copy(QRect(_origin, _size)).save(path);
        }
    }

private:
    QImage _image;
    QPoint _origin;
    QSize _size;
};

void ExpectThePlant(const ViewPicture& picture, const test::PlantPicture& found, const char* which) {
    SCOPED_TRACE(which);
    EXPECT_GT(found.Plant, picture.width() * picture.height() / 20) << "the plant covers 5% of the view";
    ASSERT_GT(found.Inside, 10);
    EXPECT_GT(found.Hit, found.Inside * 6 / 10) << found.Hit << " of " << found.Inside;
    EXPECT_GT(found.Coloured, found.Hit * 6 / 10) << found.Coloured << " of " << found.Hit;
    EXPECT_GT(found.Outside, 0);
    EXPECT_TRUE(found.StrayOutside.empty())
        << found.StrayOutside.size() << " pixels beside the plant, first at "
        << found.StrayOutside.front().first << "," << found.StrayOutside.front().second;
}

bool IsPaper(const Color32& c) {
    return c.r > 240 && c.g > 240 && c.b > 240;
}

// How much of the sheet's picture is paper, and at how many of the middles of its pipe lines' segments
// ink shows within two pixels.
struct SheetPicture {
    int Paper = 0;
    int Samples = 0;
    int Segments = 0;
    int Inked = 0;
};

SheetPicture ReadSheetPicture(const ViewPicture& picture, const std::vector<Vector3>& lineMiddles) {
    SheetPicture result;
    for (int y = 10; y < picture.height() - 10; y += 7) {
        for (int x = 10; x < picture.width() - 10; x += 7) {
            result.Paper += IsPaper(picture(x, y)) ? 1 : 0;
            ++result.Samples;
        }
    }
    for (const Vector3& s : lineMiddles) {
        const int x = static_cast<int>(s.x);
        const int y = static_cast<int>(s.y);
        if (x < 2 || y < 2 || x >= picture.width() - 2 || y >= picture.height() - 2) {
            continue;
        }
        ++result.Segments;
        bool ink = false;
        for (int dy = -2; dy <= 2 && !ink; ++dy) {
            for (int dx = -2; dx <= 2 && !ink; ++dx) {
                ink = !IsPaper(picture(x + dx, y + dy));
            }
        }
        result.Inked += ink ? 1 : 0;
    }
    return result;
}

void ExpectTheSheet(const SheetPicture& found, const char* which) {
    SCOPED_TRACE(which);
    EXPECT_GT(found.Paper, found.Samples / 3) << "paper " << found.Paper << " of " << found.Samples;
    ASSERT_GT(found.Segments, 5);
    EXPECT_GT(found.Inked, found.Segments * 8 / 10) << found.Inked << " of " << found.Segments;
}

TEST(WindowPictureUiTest, TheWindowShowsThePlantWhereItsPartsProjectAndASheetInItsTab) {
    test::SampleWindowRun run("qzr-window-picture-ui");
    // The attributes panel stays beside the view and narrows it, so the fitted sheet reaches past both
    // sides of the view.
    ASSERT_TRUE(run.Window().AttributesPanelVisible());
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    // The view cube lies over the picture in its corner; the plant's picture is read without it.
    core::GuiStateHandler::Instance()->Set(core::ConfigKey::CommonViews, false);
    MainWindow& window = run.Window();
    app::Setup* setup = core::InstanceLocator::Resolve<app::Setup>();
    auto* octree = core::InstanceLocator::Resolve<model::OctreeRepository>();
    auto& elements =
        core::InstanceLocator::Resolve<model::elements::MasterElementStorage>()->GetThreeDElementStorage();
    model::render::MeshController::SetActiveMeshLoadOrderCalculator(
        std::make_shared<test::AllPartsCoarsest>(*octree, elements));
    run.Frames(5);
    ASSERT_TRUE(run.RunUntil([&] { return setup->IsSettled(); }));
    // The status bar's messages lie over the bottom of the view; the picture is read without them.
    shell::Statusbar::Clear();
    shell::Statusbar::Register("", std::nullopt)->Dispose();  // says that nothing is left
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Immediate);
    run.Frames(3);

    const engine::Camera& camera = *run.MainCamera().CameraComponent();
    const ViewPicture grabbed = ViewPicture::Grabbed(window);
    const ViewPicture shown = ViewPicture::OnScreen(window);
    shown.Save(std::getenv("QZR_WINDOW_TEST_PICTURE"));
    ASSERT_EQ(engine::Screen::width(), grabbed.width());
    ASSERT_EQ(engine::Screen::height(), grabbed.height());
    ExpectThePlant(
        grabbed,
        test::ReadPlantPicture(grabbed, grabbed.width(), grabbed.height(), camera, *octree, elements),
        "grabbed from the window");
    ExpectThePlant(shown,
                   test::ReadPlantPicture(shown, shown.width(), shown.height(), camera, *octree, elements),
                   "shown by the X server");

    // A sheet in its tab: the sheet's camera draws it by itself, every frame.
    const auto sheet = run.OpenFirstSheet();
    ASSERT_NE(sheet, nullptr);
    run.Frames(5);
    auto* repository = core::InstanceLocator::Resolve<pid::SorviPidRepository>();
    pid::SorviPidView* sheetView = core::InstanceLocator::Resolve<pid::SorviPidController>()->CurrentView();
    ASSERT_NE(sheetView, nullptr);
    // The sheet's canvas sits at the origin of the scene, so canvas points are scene points.
    const auto pipeMiddles = [&] {
        std::vector<Vector3> middles;
        for (const auto& id : repository->GetElementsIn({sheet})) {
            const pid::SorviPidLinePath* path = sheetView->ElementContainer->GetPath(id);
            if (path != nullptr && path->IsPipe) {
                const auto& points = path->OriginalVertices;
                for (std::size_t i = 0; i + 1 < points.size(); ++i) {
                    const Vector2 middle = (points[i] + points[i + 1]) / 2.0F;
                    middles.push_back(
                        sheetView->SorviPidCamera->WorldToScreenPoint(Vector3(middle.x, middle.y, 0)));
                }
            }
        }
        return middles;
    };
    const ViewPicture sheetGrabbed = ViewPicture::Grabbed(window);
    const ViewPicture sheetShown = ViewPicture::OnScreen(window);
    sheetShown.Save(std::getenv("QZR_WINDOW_TEST_SHEET_PICTURE"));
    ExpectTheSheet(ReadSheetPicture(sheetGrabbed, pipeMiddles()), "grabbed from the window");
    ExpectTheSheet(ReadSheetPicture(sheetShown, pipeMiddles()), "shown by the X server");

    // Zoomed far out the pipes' strokes cover a quarter of a pixel's width, and are still drawn a pixel
    // wide: the whole sheet stays readable as lines.
    engine::Camera& sheetCamera = *sheetView->SorviPidCamera;
    const float pipeWidth = 2.0F;
    sheetCamera.setOrthographicSize(static_cast<float>(engine::Screen::height()) * pipeWidth / 0.5F / 2.0F);
    run.Frames(3);
    const ViewPicture far = ViewPicture::Grabbed(window);
    const SheetPicture farSheet = ReadSheetPicture(far, pipeMiddles());
    ASSERT_GT(farSheet.Segments, 5);
    EXPECT_EQ(farSheet.Inked, farSheet.Segments);
    window.close();
}

// The screen rectangle (y up) that the eight corners of a box project to.
QRectF ProjectedBox(const engine::Camera& camera, const math::types::Bounds& box) {
    double left = 1e30, right = -1e30, bottom = 1e30, top = -1e30;
    for (const float x : {box.min().x, box.max().x}) {
        for (const float y : {box.min().y, box.max().y}) {
            for (const float z : {box.min().z, box.max().z}) {
                const Vector3 p = camera.WorldToScreenPoint(Vector3(x, y, z));
                left = std::min(left, static_cast<double>(p.x));
                right = std::max(right, static_cast<double>(p.x));
                bottom = std::min(bottom, static_cast<double>(p.y));
                top = std::max(top, static_cast<double>(p.y));
            }
        }
    }
    return {left, bottom, right - left, top - bottom};
}

// A wide, flat site (the synthetic plant is far wider than high) opens seen from above at an angle, not
// edge-on as a strip on the horizon; Fit keeps it whole in the middle of the view.
TEST(WindowPictureUiTest, AWideFlatPlantOpensSeenFromAboveAtAnAngleAndFitKeepsItInView) {
    test::SampleWindowRun run("qzr-window-flat-ui", 20000);
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    auto* octree = core::InstanceLocator::Resolve<model::OctreeRepository>();
    ASSERT_NE(octree, nullptr);
    const math::types::Bounds plant = octree->ViewBounds();
    ASSERT_GT(std::min(plant.size().x, plant.size().z), 10.0F * plant.size().y) << "a flat site";
    const engine::Camera& camera = *run.MainCamera().CameraComponent();
    const Vector3 forward = camera.transform().forward();
    EXPECT_LT(forward.y, -0.48F) << "looking down at about 30 degrees or more";
    const QRectF start = ProjectedBox(camera, plant);
    const auto height = static_cast<double>(engine::Screen::height());
    const auto width = static_cast<double>(engine::Screen::width());
    EXPECT_GT(start.height(), 0.3 * height) << "not a thin strip";

    auto* fit = run.Window().findChild<QAbstractButton*>("Fit");
    ASSERT_NE(fit, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return fit->isVisible(); }));
    const auto* main = &run.MainCamera();
    ASSERT_NE(main, nullptr);
    const float still = main->TimeStampLastMovement();
    QTest::mouseClick(fit, Qt::LeftButton);
    // The camera flies to the fitted place and comes to rest there.
    ASSERT_TRUE(run.RunUntil([&] { return main->TimeStampLastMovement() > still && main->CameraIsIdle(); }));
    const QRectF fitted = ProjectedBox(camera, plant);
    // Fit without a selection fits to the model's centre: the whole plant is in the view, across its
    // middle, still seen from above.
    EXPECT_LT(camera.transform().forward().y, -0.48F);
    EXPECT_GT(fitted.height(), 0.3 * height) << fitted.width() << " x " << fitted.height();
    // Fit frames the box's extent on the plane through its centre, so the corners nearest the camera may
    // reach a little past the edges: a twentieth of the view at most.
    const double slackX = 0.05 * width;
    const double slackY = 0.05 * height;
    EXPECT_TRUE(fitted.left() >= -slackX && fitted.right() <= width + slackX &&
                fitted.top() <= height + slackY && fitted.bottom() >= -slackY)
        << width << " x " << height << " view: " << fitted.left() << ", " << fitted.bottom() << " "
        << fitted.width() << " x " << fitted.height();
    EXPECT_NEAR(fitted.center().x(), width / 2, 0.05 * width);
    run.Window().close();
}

}  // namespace
}  // namespace qzr::app
