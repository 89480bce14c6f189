// The aids of the 3D view as a user meets them on the sample plant, read back from the window's picture:
// the view cube in its corner and a click on its east face, the height map from the side menu, a saved
// view restored to the same camera (also after a project file), and the statistics and part boxes behind
// their key chords; the minimap drawn in the view's own picture, also at twice the scale; the sky, and the
// creature of the Q, Z and R chord.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <unistd.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "app/ui/WindowTestSupport.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/time/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/selection/BoundingBoxDrawer.h"
#include "interaction/ui/MiniMapPanel.h"
#include "interaction/views/CommonViewsController.h"
#include "interaction/views/FloorController.h"
#include "interaction/views/MiniMapRenderer.h"
#include "interaction/views/ModelStatsOverlay.h"
#include "interaction/views/RenderModeController.h"
#include "model/render/DayNightCycle.h"
#include "model/render/RenderController.h"
#include "model/streaming/ModelStats.h"
#include "shell/ui/ViewOverlays.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"
#include "trees/ViewObject.h"

namespace qzr::app {
namespace {

// The render modes of the 3D view, as the program registers them.
interaction::views::RenderModeController* RenderModes() {
    return dynamic_cast<interaction::views::RenderModeController*>(
        core::InstanceLocator::Resolve<model::render::IRenderModeController>());
}

using math::types::Quaternion;
using math::types::Vector3;

// The minimap's switch in the side menu's group of views, its group opened.
QToolButton* MiniMapSwitch(test::SampleWindowRun& run) {
    auto* header = run.Window().findChild<QToolButton*>("HeaderViews");
    auto* toggle = run.Window().findChild<QToolButton*>("ShowMiniMap");
    if (header != nullptr && toggle != nullptr && !toggle->isVisible()) {
        QTest::mouseClick(header, Qt::LeftButton);
        run.Frames(2);
    }
    return toggle;
}

// The minimap and its height bar shown by the map's switch, at a zoom level, with the level's picture.
void ShowMiniMapAt(test::SampleWindowRun& run, std::int32_t level) {
    QToolButton* toggle = MiniMapSwitch(run);
    ASSERT_NE(toggle, nullptr);
    auto* panel = run.View().findChild<QWidget*>("MiniMap");
    auto* bar = run.View().findChild<QWidget*>("MiniMapHeight");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(bar, nullptr);
    if (!panel->isVisible()) {
        QTest::mouseClick(toggle, Qt::LeftButton);
    }
    auto* map = core::InstanceLocator::Resolve<interaction::views::MiniMapRenderer>();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(run.RunUntil([&] {
        run.Frames(1);
        return panel->isVisible() && bar->isVisible() && map->PictureVersion() > 1 && !map->IsUpdating();
    }));
    if (map->ZoomLevel() != level) {
        const auto version = map->PictureVersion();
        map->SetZoomLevel(level);
        ASSERT_TRUE(run.RunUntil([&] {
            run.Frames(1);
            return map->PictureVersion() > version && !map->IsUpdating();
        }));
    }
}

// A widget's place in the view's framebuffer, whose pixels are device pixels.
QRect InDevicePixels(const QRect& r, double ratio) {
    const auto scaled = [ratio](int v) { return static_cast<int>(std::lround(v * ratio)); };
    return {QPoint(scaled(r.left()), scaled(r.top())), QSize(scaled(r.width()), scaled(r.height()))};
}

// What a picture of the view shows of the minimap in its area and of the height bar in its own.
struct MiniMapPixels {
    // The plant's footprint, the orange wedge, the grey frame's left and right columns, the orange
    // height marker.
    int Dark = 0;
    int Wedge = 0;
    int LeftFrame = 0;
    int RightFrame = 0;
    int Marker = 0;
    // Where the wedge's pixels lie on average, from the map's centre (x east, y north).
    QPointF WedgeDirection;

    MiniMapPixels(const QImage& picture, const QRect& map, const QRect& bar) {
        const auto orange = [](const QColor& c) { return c.red() > 200 && c.green() > 100 && c.blue() < 60; };
        const auto grey = [](const QColor& c) {
            return std::abs(c.red() - 60) < 14 && std::abs(c.green() - 60) < 14 &&
                   std::abs(c.blue() - 60) < 14;
        };
        QPointF sum;
        for (int y = std::max(map.top(), 0); y <= std::min(map.bottom(), picture.height() - 1); ++y) {
            for (int x = std::max(map.left(), 0); x <= std::min(map.right(), picture.width() - 1); ++x) {
                const QColor c = picture.pixelColor(x, y);
                Dark += c.lightness() < 120 ? 1 : 0;
                LeftFrame += x == map.left() && grey(c) ? 1 : 0;
                RightFrame += x == map.right() && grey(c) ? 1 : 0;
                if (orange(c)) {
                    ++Wedge;
                    sum += QPointF(x - map.center().x(), map.center().y() - y);
                }
            }
        }
        WedgeDirection = Wedge > 0 ? sum / Wedge : QPointF();
        for (int y = std::max(bar.top(), 0); y <= std::min(bar.bottom(), picture.height() - 1); ++y) {
            for (int x = std::max(bar.left(), 0); x <= std::min(bar.right(), picture.width() - 1); ++x) {
                Marker += orange(picture.pixelColor(x, y)) ? 1 : 0;
            }
        }
    }
};

class ViewAidsUiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        run = new test::SampleWindowRun("qzr-view-aids-ui");
        run->WaitUntilLoaded();
        // The store may keep what a window test before this one switched.
        core::GuiStateHandler::Instance()->Set(core::ConfigKey::CommonViews, true);
        run->Frames(2);
    }
    static void TearDownTestSuite() {
        delete run;
        run = nullptr;
    }

    static interaction::IMainCameraInterface& Camera() { return run->MainCamera(); }
    static interaction::views::CommonViewsController& Cube() {
        return *core::InstanceLocator::Resolve<interaction::views::CommonViewsController>();
    }
    // Looks along `forward` at the camera's target from its present distance.
    static void LookAlong(const Vector3& forward) {
        auto& camera = Camera();
        const Vector3 target = camera.Target();
        const float distance = Vector3::Distance(camera.Position(), target);
        camera.SetRotation(Quaternion::LookRotation(Vector3::Normalize(forward), Vector3::up));
        camera.SetPosition(target - camera.Forward() * distance);
        camera.SetTarget(target);
        run->Frames(4);
    }
    // The pointer comes to rest on the widget until the map takes its presses (after half a second).
    static void RestOn(QWidget* widget, const QPoint& at) {
        // The first move enters the window, the second the widget.
        QTest::mouseMove(widget, at + QPoint(0, 1));
        QTest::mouseMove(widget, at);
        const double entered = core::Time::RealtimeSinceStartup();
        ASSERT_TRUE(run->RunUntil([&] { return core::Time::RealtimeSinceStartup() > entered + 0.6; }));
    }
    // The 3D view's part of the window's picture.
    static QImage ViewPicture() {
        MainWindow& window = run->Window();
        const QPoint origin = run->View().mapTo(&window, QPoint(0, 0));
        return window.grab().toImage().copy(QRect(origin, run->View().size()));
    }
    // Engine screen coordinates (from the bottom left) to the view widget's (from the top left).
    static QPoint ToWidget(float x, float y) {
        return {static_cast<int>(std::lround(x)),
                run->View().height() - 1 - static_cast<int>(std::lround(y))};
    }
    static int Count(const QImage& image, const QRect& area,
                     const std::function<bool(const QColor&)>& wanted) {
        int count = 0;
        for (int y = std::max(area.top(), 0); y <= std::min(area.bottom(), image.height() - 1); ++y) {
            for (int x = std::max(area.left(), 0); x <= std::min(area.right(), image.width() - 1); ++x) {
                count += wanted(image.pixelColor(x, y)) ? 1 : 0;
            }
        }
        return count;
    }
    static bool Near(const QColor& c, int r, int g, int b) {
        return std::abs(c.red() - r) < 14 && std::abs(c.green() - g) < 14 && std::abs(c.blue() - b) < 14;
    }
    // The cube camera's viewport in widget coordinates.
    static QRect CubeArea() {
        const auto rect = Cube().Camera()->pixelRect();
        const QPoint topLeft = ToWidget(rect.x, rect.y + rect.height - 1);
        return {topLeft, QSize(static_cast<int>(rect.width), static_cast<int>(rect.height))};
    }
    static void Chord(Qt::Key key) {
        QWidget* view = &run->View();
        QTest::keyPress(view, Qt::Key_Shift);
        QTest::keyPress(view, Qt::Key_CapsLock, Qt::ShiftModifier);
        run->Frames(1);
        QTest::keyPress(view, key, Qt::ShiftModifier);
        run->Frames(1);
        QTest::keyRelease(view, key, Qt::ShiftModifier);
        run->Frames(1);
        QTest::keyRelease(view, Qt::Key_CapsLock, Qt::ShiftModifier);
        QTest::keyRelease(view, Qt::Key_Shift);
        run->Frames(3);
    }

    static test::SampleWindowRun* run;
};

test::SampleWindowRun* ViewAidsUiTest::run = nullptr;

bool EastFace(const QColor& c) {
    return std::abs(c.red() - 205) < 14 && std::abs(c.green() - 92) < 14 && std::abs(c.blue() - 92) < 14;
}

TEST_F(ViewAidsUiTest, TheCubeSitsInItsCornerAndAClickOnTheEastFaceLooksWest) {
    // From the south-east, looking north-west: the cube shows its south and east faces.
    LookAlong({-1.0F, 0.0F, 1.0F});
    const QRect area = CubeArea();
    ASSERT_TRUE(QRect(QPoint(0, 0), run->View().size()).contains(area)) << "the cube lies inside the view";
    EXPECT_LE(area.top(), 21) << "20 pixels below the top edge";
    EXPECT_GE(area.right(), run->View().width() - 2)
        << "at the view's right edge: the panels on the right lie beside the view, not over it";
    EXPECT_NEAR(area.width(), 150, 1);
    const QImage before = ViewPicture();
    const int eastBefore = Count(before, area, EastFace);
    EXPECT_GT(eastBefore, 500) << "the east face is drawn in the cube's corner";
    EXPECT_EQ(Count(before, QRect(0, 0, area.left() - 1, run->View().height()), EastFace), 0)
        << "no cube outside its corner";

    const float distance = Vector3::Distance(Camera().Position(), Camera().Target());
    const Vector3 target = Camera().Target();
    engine::SceneObject* east = nullptr;
    for (engine::SceneObject* child : Cube().Cube()->sceneObject().children()) {
        if (child->name() == "RightPlane") {
            east = child;
        }
    }
    ASSERT_NE(east, nullptr);
    const Vector3 screen = Cube().Camera()->WorldToScreenPoint(east->transform().position());
    ASSERT_EQ(Cube().PartAt(screen.x, screen.y), east) << "the east face lies under its own centre";
    QTest::mouseClick(&run->View(), Qt::LeftButton, {}, ToWidget(screen.x, screen.y));
    run->Frames(6);

    EXPECT_NEAR(Camera().Forward().x, -1.0F, 1e-3F) << "the camera looks west";
    EXPECT_NEAR(Camera().Forward().y, 0.0F, 1e-3F);
    EXPECT_NEAR(Vector3::Distance(Camera().Position(), Camera().Target()), distance, 1e-2F * distance);
    EXPECT_LT(Vector3::Distance(Camera().Target(), target), 1e-2F * distance) << "around the same point";
    // Head on, the east face is all the cube shows: the south face is edge-on.
    auto south = [](const QColor& c) { return Near(c, 60, 85, 150); };
    EXPECT_GT(Count(before, area, south), 500);
    const QImage after = ViewPicture();
    EXPECT_LT(Count(after, CubeArea(), south), 50);
    EXPECT_GT(Count(after, CubeArea(), EastFace), 3000);
}

TEST_F(ViewAidsUiTest, TheHeightMapFromTheSideMenuColoursTheModelByHeight) {
    LookAlong({0.3F, -0.4F, 1.0F});
    // The ramp's greens and reds, lit: one channel well above the other two.
    auto vivid = [](const QColor& c) {
        const int r = c.red();
        const int g = c.green();
        const int b = c.blue();
        return (g > r + 50 && g > b + 50) || (r > g + 50 && r > b + 50);
    };
    const QRect model(0, 0, CubeArea().left() - 1, run->View().height());
    const int before = Count(ViewPicture(), model, vivid);

    auto* header = run->Window().findChild<QToolButton*>("HeaderViews");
    ASSERT_NE(header, nullptr);
    auto* toggle = run->Window().findChild<QToolButton*>("RenderModeHeightMap");
    ASSERT_NE(toggle, nullptr);
    if (!toggle->isVisible()) {
        QTest::mouseClick(header, Qt::LeftButton);
        run->Frames(2);
    }
    ASSERT_TRUE(toggle->isVisible());
    QTest::mouseClick(toggle, Qt::LeftButton);
    run->Frames(6);
    EXPECT_EQ(RenderModes()->renderMode(), interaction::views::RenderMode::HeightMap);
    EXPECT_EQ(core::GuiStateHandler::Instance()->GetValue<std::int32_t>(core::ConfigKey::RenderMode), 1);
    int after = 0;
    EXPECT_TRUE(run->RunUntil([&] {
        run->Frames(1);
        after = Count(ViewPicture(), model, vivid);
        return after > before * 2 + 500;
    })) << before
        << " vivid pixels before, " << after << " after";

    QTest::mouseClick(toggle, Qt::LeftButton);
    run->Frames(6);
    EXPECT_EQ(RenderModes()->renderMode(), interaction::views::RenderMode::Normal);
    int plain = 0;
    EXPECT_TRUE(run->RunUntil([&] {
        run->Frames(1);
        plain = Count(ViewPicture(), model, vivid);
        return plain < before + before / 10 + 100;
    })) << "plain colours again: "
        << before << " vivid pixels before, " << plain << " now";
}

TEST_F(ViewAidsUiTest, ASavedViewRestoresTheCameraAlsoFromAProjectFile) {
    auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>();
    auto* projects = core::InstanceLocator::Resolve<trees::SaveLoadManager>();
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(projects, nullptr);
    LookAlong({0.5F, -0.5F, 1.0F});
    const auto saved = Camera().CameraComponent()->worldToCameraMatrix();

    auto* action = run->Window().findChild<QAction*>("SaveViewAction");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    action->trigger();
    QDialog* dialog = nullptr;
    ASSERT_TRUE(run->RunUntil([&] {
        dialog = run->Window().findChild<QDialog*>("ViewModelAreaSelection");
        return dialog != nullptr && dialog->isVisible();
    }));
    auto* name = dialog->findChild<QLineEdit*>("NameInput");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text().toStdString(), "View 1") << "the proposed name counts the views";
    // The areas are named as the user reads them.
    for (const auto& [row, text] :
         {std::pair{"AreaColorsAndVisibility", "Colours and visibility"},
          std::pair{"AreaActiveAspects", "Active aspects"},
          std::pair{"AreaDayNightCycle", "Day and night cycle"},
          std::pair{"AreaClipping", "Clipping (volume or inverse clipping only)"}}) {
        auto* box = dialog->findChild<QCheckBox*>(row);
        ASSERT_NE(box, nullptr) << row;
        EXPECT_EQ(box->text(), text);
    }
    name->setText("North view");
    QTest::mouseClick(dialog->findChild<QPushButton*>("ButtonContinue"), Qt::LeftButton);
    run->Frames(2);
    auto view = std::dynamic_pointer_cast<trees::ViewObject>(
        tree->FindInTree("North view", trees::ObjectTypes::View));
    ASSERT_NE(view, nullptr) << "the view is a row of the user object tree";
    ASSERT_NE(view->ViewModel, nullptr);

    auto expectRestored = [&](const char* what) {
        const auto now = Camera().CameraComponent()->worldToCameraMatrix();
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(now[i], saved[i], 1e-3F) << what << " element " << i;
        }
    };
    LookAlong({-1.0F, -0.2F, -0.3F});
    tree->ViewObject(view);
    run->Frames(4);
    expectRestored("applied view");

    const auto path =
        (std::filesystem::temp_directory_path() / ("qzr-view-aids-" + std::to_string(::getpid()) + ".qzrf"))
            .string();
    ASSERT_TRUE(projects->Save(path, tree->DocumentRoot()));
    tree->RemoveObject(view);
    view.reset();
    ASSERT_EQ(tree->FindInTree("North view", trees::ObjectTypes::View), nullptr);
    bool loaded = false;
    ASSERT_TRUE(projects->Load(path, tree->DocumentRoot(), [&](bool ok) { loaded = ok; }));
    ASSERT_TRUE(run->RunUntil([&] { return loaded; }));
    auto reread = std::dynamic_pointer_cast<trees::ViewObject>(
        tree->FindInTree("North view", trees::ObjectTypes::View));
    ASSERT_NE(reread, nullptr) << "the project file brings the view back";
    LookAlong({1.0F, -0.1F, 0.2F});
    tree->ViewObject(reread);
    run->Frames(4);
    expectRestored("view read from the project file");
    std::filesystem::remove(path);
}

TEST_F(ViewAidsUiTest, StatisticsAndPartBoxesShowBehindTheirKeyChords) {
    LookAlong({0.3F, -0.4F, 1.0F});
    auto* label = run->View().findChild<QLabel*>("ModelStatsOverlay");
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isVisible());
    // Without Caps Lock the key is only a key.
    QTest::keyClick(&run->View(), Qt::Key_S, Qt::ShiftModifier);
    run->Frames(3);
    EXPECT_FALSE(model::streaming::ModelStats::ShowStats);

    Chord(Qt::Key_S);
    ASSERT_TRUE(model::streaming::ModelStats::ShowStats);
    ASSERT_TRUE(label->isVisible());
    EXPECT_TRUE(label->text().startsWith("Frame time: ")) << label->text().toStdString();
    // Turning the camera may stream further parts on a busy machine; the figure reaches 100 once they are in.
    EXPECT_TRUE(run->RunUntil([&] { return label->text().endsWith(QString("Loaded %: 100.0")); }))
        << label->text().toStdString();
    const QImage picture = ViewPicture();
    const QRect box = label->geometry();
    EXPECT_GT(Count(picture, box, [](const QColor& c) { return c.lightness() > 200; }), 100)
        << "its text is in the picture";
    EXPECT_GT(Count(picture, box, [](const QColor& c) { return c.lightness() < 60; }),
              box.width() * box.height() / 3)
        << "over its dark panel";
    Chord(Qt::Key_S);
    EXPECT_FALSE(label->isVisible());

    // The loading circle shows while a load runs, filled by its percentage.
    auto* circle = run->View().findChild<shell::LoadingCircle*>("LoadingCircle");
    ASSERT_NE(circle, nullptr);
    EXPECT_FALSE(circle->isVisible()) << "the plant is loaded";
    ASSERT_NE(core::InstanceLocator::Resolve<interaction::views::ModelStatsOverlay>(), nullptr);
    // The overlay takes the figure in its own next update.
    EXPECT_TRUE(run->RunUntil([] {
        return core::InstanceLocator::Resolve<interaction::views::ModelStatsOverlay>()
                   ->LoadingCircleThreshold() == 1.0F;
    })) << core::InstanceLocator::Resolve<interaction::views::ModelStatsOverlay>()->LoadingCircleThreshold();
    // The streaming writes the load percentage as parts arrive; the circle shows the fill it is given.
    circle->Refresh(0.375F);
    EXPECT_TRUE(circle->isVisible());
    EXPECT_FLOAT_EQ(circle->Fill(), 0.375F);
    const QImage ring = circle->grab().toImage();
    int filled = 0;
    for (int y = 0; y < ring.height(); ++y) {
        for (int x = 0; x < ring.width(); ++x) {
            const QColor c = ring.pixelColor(x, y);
            filled += (c.red() > 200 && c.green() > 100 && c.blue() < 60) ? 1 : 0;
        }
    }
    EXPECT_GT(filled, 20) << "its filled arc is drawn";
    circle->Refresh(1.0F);
    EXPECT_FALSE(circle->isVisible());

    auto yellow = [](const QColor& c) { return c.red() > 200 && c.green() > 190 && c.blue() < 80; };
    const QRect model(0, 0, CubeArea().left() - 1, run->View().height());
    const int before = Count(ViewPicture(), model, yellow);
    Chord(Qt::Key_B);
    int after = 0;
    EXPECT_TRUE(run->RunUntil([&] {
        run->Frames(1);
        after = Count(ViewPicture(), model, yellow);
        return after > before + 500;
    })) << "the loaded parts get yellow boxes: "
        << before << " before, " << after << " after";
    Chord(Qt::Key_B);
}

TEST_F(ViewAidsUiTest, TheMinimapDrawsThePlantAroundTheCameraAndAClickMovesThere) {
    // The map is centred on the camera: from above the plant it lies under the window.
    LookAlong({0.0F, -1.0F, 0.2F});
    QToolButton* toggle = MiniMapSwitch(*run);
    ASSERT_NE(toggle, nullptr);
    auto* panel = run->View().findChild<QWidget*>("MiniMap");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible());
    QTest::mouseClick(toggle, Qt::LeftButton);
    auto* map = core::InstanceLocator::Resolve<interaction::views::MiniMapRenderer>();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(run->RunUntil([&] {
        run->Frames(1);
        return panel->isVisible() && map->PictureVersion() > 1 && !map->IsUpdating();
    }));
    // Closer, so that the plant fills the window: its zoom button three times.
    auto* zoomIn = panel->findChild<QToolButton*>("MiniMapZoomIn");
    ASSERT_NE(zoomIn, nullptr);
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(zoomIn, Qt::LeftButton);
    }
    EXPECT_EQ(map->ZoomLevel(), 3);
    const auto version = map->PictureVersion();
    ASSERT_TRUE(run->RunUntil([&] {
        run->Frames(1);
        return map->PictureVersion() > version && !map->IsUpdating();
    }));
    // The window shows the new picture a frame or more later.
    const QRect area = panel->geometry();
    auto dark = [](const QColor& c) { return c.lightness() < 120; };
    auto wedge = [](const QColor& c) { return c.red() > 200 && c.green() > 100 && c.blue() < 60; };
    int darkPixels = 0;
    int wedgePixels = 0;
    run->RunUntil([&] {
        const QImage picture = ViewPicture();
        darkPixels = Count(picture, area, dark);
        wedgePixels = Count(picture, area, wedge);
        return darkPixels > 200 && wedgePixels > 20;
    });
    EXPECT_GT(darkPixels, 200) << "the plant's footprint darkens the map";
    EXPECT_GT(wedgePixels, 20) << "the wedge shows where the camera looks";

    // A click left of the centre moves the camera west, at its height.
    const Vector3 before = Camera().Position();
    RestOn(panel, QPoint(panel->width() / 2 - 30, panel->height() / 2));
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(panel->width() / 2 - 30, panel->height() / 2));
    run->Frames(3);
    EXPECT_LT(Camera().Position().x, before.x - 1e-3F);
    EXPECT_NEAR(Camera().Position().y, before.y, 1e-3F);

    // The height bar beside the map: a click in its middle puts the camera at the plant's top.
    auto* bar = run->View().findChild<QWidget*>("MiniMapHeight");
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_GE(area.right(), run->View().width() - 1 - 30) << "the map keeps to the view's right edge";
    EXPECT_EQ(bar->geometry().top(), panel->geometry().top());
    EXPECT_LT(bar->geometry().right(), panel->geometry().left());
    const Vector3 atMap = Camera().Position();
    RestOn(bar, QPoint(bar->width() / 2, bar->height() / 2));
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 2));
    run->Frames(3);
    const float top = interaction::views::FloorController::GetPlantBounds().max().y;
    EXPECT_NEAR(Camera().Position().y, top, 1e-2F);
    EXPECT_NEAR(Camera().Position().x, atMap.x, 1e-3F);
    QTest::mouseClick(toggle, Qt::LeftButton);
    run->Frames(3);
    EXPECT_FALSE(panel->isVisible());
}

// Paint events of a widget and of its children.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(const std::vector<QWidget*>& widgets) {
        for (QWidget* widget : widgets) {
            widget->installEventFilter(this);
            for (QWidget* child : widget->findChildren<QWidget*>()) {
                child->installEventFilter(this);
            }
        }
    }
    int Paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        Paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// The map, its wedge and the height bar are drawn in the 3D view's own framebuffer, not by the widgets
// over it: the wedge turns with the camera, the widgets paint nothing while the camera moves and the view
// shows no picture of the map alone; hidden, the map leaves the view's picture.
TEST_F(ViewAidsUiTest, TheMinimapIsDrawnInTheViewsOwnPictureAndShownWithTheModel) {
    LookAlong({0.0F, -1.0F, 0.2F});
    // Close, so that the plant fills the map.
    ASSERT_NO_FATAL_FAILURE(ShowMiniMapAt(*run, 3));
    auto* panel = run->View().findChild<interaction::MiniMapPanel*>("MiniMap");
    auto* bar = run->View().findChild<QWidget*>("MiniMapHeight");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(bar, nullptr);
    const double ratio = run->View().devicePixelRatioF();
    const QRect area = InDevicePixels(panel->geometry(), ratio);
    const QRect barArea = InDevicePixels(bar->geometry(), ratio);
    const auto read = [&] { return MiniMapPixels(run->View().grabFramebuffer(), area, barArea); };
    std::optional<MiniMapPixels> north;
    ASSERT_TRUE(run->RunUntil([&] {
        run->Frames(1);
        north = read();
        return north->Dark > 200 && north->Wedge > 20;
    })) << north->Dark
        << " dark and " << north->Wedge << " wedge pixels in the view's framebuffer";
    ASSERT_FALSE(panel->PictureTexture().expired()) << "the map's picture is a texture of the view";
    EXPECT_GT(north->WedgeDirection.y(), 3.0) << "looking north, the wedge points up";
    EXPECT_LT(std::abs(north->WedgeDirection.x()), north->WedgeDirection.y());
    EXPECT_GT(north->LeftFrame, area.height() / 2) << "the map's frame";
    EXPECT_GT(north->RightFrame, area.height() / 2) << "the map's frame";
    EXPECT_GT(north->Marker, barArea.width()) << "the height bar's marker";

    // Looking east, the wedge turns to the right.
    LookAlong({1.0F, -5.0F, 0.0F});
    QPointF east;
    ASSERT_TRUE(run->RunUntil([&] {
        run->Frames(1);
        east = read().WedgeDirection;
        return east.x() > 3.0 && std::abs(east.y()) < east.x();
    })) << "the wedge points to "
        << east.x() << ", " << east.y();

    // While the camera moves, the map moves with the model's pictures: no picture of the map alone, and
    // the widgets over the view paint nothing.
    PaintCounter paints({panel, bar});
    int pictures = 0;
    const core::ScopedSubscription<> counting(model::render::RenderController::OnRequiredFrameRendered(),
                                              [&] { ++pictures; });
    const std::int64_t presented = run->View().framesPresented();
    const Vector3 home = Camera().Position();
    int steps = 0;
    ASSERT_TRUE(run->RunUntil([&] {
        ++steps;
        Camera().SetPosition(home + Vector3(0.05F * static_cast<float>(steps % 20), 0.0F, 0.0F));
        run->Frames(1);
        return pictures >= 10;
    }));
    EXPECT_LE(run->View().framesPresented() - presented, pictures) << steps << " camera steps";
    EXPECT_EQ(paints.Paints, 0) << "the map's widgets painted while the camera moved";
    Camera().SetPosition(home);

    // Hidden by its switch, the map and its bar leave the view's picture.
    QTest::mouseClick(MiniMapSwitch(*run), Qt::LeftButton);
    int left = 0;
    ASSERT_TRUE(run->RunUntil([&] {
        run->Frames(1);
        const MiniMapPixels hidden = read();
        left = hidden.Wedge + hidden.Marker + hidden.LeftFrame + hidden.RightFrame;
        return !panel->isVisible() && left < area.height() / 4;
    })) << left
        << " pixels of the map are left";
    EXPECT_FALSE(bar->isVisible());
}

// At twice the scale the map and its bar keep their place and size on the screen: in the view's
// framebuffer they cover twice as many pixels each way, framed and with the plant, the wedge and the
// height marker in them.
TEST(ViewAidsAtTwiceTheScaleUiTest, TheMinimapKeepsItsPlaceAndSizeInTheViewsPicture) {
    struct TwiceTheScale {
        TwiceTheScale() { setenv("QT_SCALE_FACTOR", "2", 1); }
        ~TwiceTheScale() { unsetenv("QT_SCALE_FACTOR"); }
    } scale;
    test::SampleWindowRun run("qzr-minimap-scale-ui");
    run.WaitUntilLoaded();
    ASSERT_DOUBLE_EQ(run.View().devicePixelRatioF(), 2.0);
    auto& camera = run.MainCamera();
    const Vector3 target = camera.Target();
    const float distance = Vector3::Distance(camera.Position(), target);
    camera.SetRotation(Quaternion::LookRotation(Vector3::Normalize({0.0F, -1.0F, 0.2F}), Vector3::up));
    camera.SetPosition(target - camera.Forward() * distance);
    camera.SetTarget(target);
    ASSERT_NO_FATAL_FAILURE(ShowMiniMapAt(run, 3));
    auto* panel = run.View().findChild<QWidget*>("MiniMap");
    auto* bar = run.View().findChild<QWidget*>("MiniMapHeight");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(panel->size(), QSize(150, 150)) << "in the user's units, as at the scale of one";
    const QRect area = InDevicePixels(panel->geometry(), 2.0);
    const QRect barArea = InDevicePixels(bar->geometry(), 2.0);
    std::optional<MiniMapPixels> shown;
    ASSERT_TRUE(run.RunUntil([&] {
        run.Frames(1);
        shown.emplace(run.View().grabFramebuffer(), area, barArea);
        return shown->Dark > 800 && shown->Wedge > 80 && shown->LeftFrame > area.height() / 2 &&
               shown->RightFrame > area.height() / 2 && shown->Marker > barArea.width() * 2;
    })) << shown->Dark
        << " dark, " << shown->Wedge << " wedge, " << shown->LeftFrame << " and " << shown->RightFrame
        << " frame, " << shown->Marker << " marker pixels";
    // Just outside the map's frame the map's grey is not drawn.
    const MiniMapPixels outside(run.View().grabFramebuffer(), area.adjusted(-3, 0, 3, 0), QRect());
    EXPECT_LT(outside.LeftFrame + outside.RightFrame, area.height() / 2);
}

// The day and night cycle's sky behind the plant, and the creature that the Q, Z and R chord sends
// through the view from a fixed viewpoint.
TEST_F(ViewAidsUiTest, TheSkyShowsBehindThePlantAndTheQzrChordSendsTheCreatureThrough) {
    // Without a sky colour of the user's the daylight sky comes back; an early afternoon that stands still.
    auto* gui = core::GuiStateHandler::Instance();
    gui->Set(core::ConfigKey::SkyColor, std::string("#000000"));
    gui->Set(core::ConfigKey::SkyColor, core::Value());
    gui->Set(core::ConfigKey::FloorColor, core::Value());
    auto* cycle = core::InstanceLocator::Resolve<model::render::DayNightCycle>();
    ASSERT_NE(cycle, nullptr);
    cycle->SetTimeMultiplier(0.0);
    cycle->SetStartTime(core::DateTime(2000, 9, 22, 12, 13, 0, core::DateTimeKind::Utc), true);
    LookAlong({0.0F, 1.5F, 1.0F});
    const QRect top(0, 0, CubeArea().left() - 1, run->View().height() / 4);
    int blue = 0;
    // The change of sky reaches the picture with the next render of the view.
    EXPECT_TRUE(run->RunUntil([&] {
        run->Frames(1);
        blue = Count(ViewPicture(), top,
                     [](const QColor& c) { return c.blue() > c.red() + 40 && c.blue() > 150; });
        return blue > top.width() * top.height() / 2;
    })) << "the afternoon sky is blue above the plant: "
        << blue << " of " << top.width() * top.height() << " pixels";

    QWidget* view = &run->View();
    for (const Qt::Key key : {Qt::Key_Q, Qt::Key_Z, Qt::Key_R}) {
        QTest::keyPress(view, key);
        run->Frames(1);
    }
    EXPECT_TRUE(run->RunUntil([] {
        return Vector3::Distance(Camera().Position(), {1.0F, -3.0F, 30.0F}) < 1e-2F;
    })) << "the chord puts the camera at the viewpoint";
    run->Frames(2);
    // The view from there before the creature comes.
    const QImage empty = ViewPicture();
    EXPECT_TRUE(run->RunUntil([] { return engine::SceneObject::Find("ZUri") != nullptr; }))
        << "the creature comes a second after the chord";
    for (const Qt::Key key : {Qt::Key_Q, Qt::Key_Z, Qt::Key_R}) {
        QTest::keyRelease(view, key);
    }
    const int right = CubeArea().left() - 1;
    int seen = 0;
    EXPECT_TRUE(run->RunUntil([&] {
        const QImage now = ViewPicture();
        int changed = 0;
        for (int y = 0; y < now.height(); ++y) {
            for (int x = 0; x < right; ++x) {
                const QColor a = now.pixelColor(x, y);
                const QColor b = empty.pixelColor(x, y);
                changed += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                                       std::abs(a.blue() - b.blue()) >
                                   60
                               ? 1
                               : 0;
            }
        }
        seen = std::max(seen, changed);
        return seen > 400;
    })) << "it walks into the picture: "
        << seen << " pixels changed";
    EXPECT_TRUE(run->RunUntil([] { return engine::SceneObject::Find("ZUri") == nullptr; }))
        << "and is gone after its run";
    gui->Set(core::ConfigKey::SkyColor, std::string("#314D79"));
    gui->Set(core::ConfigKey::FloorColor, std::string("#314D79"));
}

}  // namespace
}  // namespace qzr::app
