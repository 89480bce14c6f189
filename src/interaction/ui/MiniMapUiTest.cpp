// The minimap's panel in a small window over the interaction's own 3D scene: shown while the setting is on,
// in the view's top right corner below the view cube; its zoom buttons and the wheel zoom the map within its
// levels, and a click moves the camera towards the clicked point (east to the right, north up). The map and
// its height bar take the pointer only once it has rested on them for half a second; before, a press goes
// through to the view beneath.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <memory>

#include "interaction/InteractionInstaller.h"
#include "interaction/InteractionTestSupport.h"
#include "interaction/ui/MiniMapPanel.h"
#include "interaction/views/MiniMapRenderer.h"
#include "interaction/views/MinimapHeightRenderer.h"
#include "model/files/OctreeRepository.h"

namespace qzr::interaction {
namespace {

using views::MiniMapRenderer;

// The 3D view beneath the map: counts the presses that reach it.
class View final : public QWidget {
public:
    int Presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        ++Presses;
        event->accept();
    }
};

class MiniMapUiTest : public testing::InteractionTest {
protected:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "qzr_interaction_ui_tests";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QApplication>(argc, argv);
        InteractionTest::SetUp();
        guiState.Set(core::ConfigKey::ShowMiniMap, true);
        // An empty plant: the map's pictures are built, and transparent. It outlives the scene, whose map
        // may still be building a picture as the test ends.
        static model::OctreeRepository octree;
        core::InstanceLocator::RegisterInstance<model::OctreeRepository>(&octree, false);
        map = eye->AddComponent<MiniMapRenderer>(&Main(), RegisteredLoadedModelServices());
        Frame();
        host = std::make_unique<View>();
        host->resize(640, 480);
        panel = new MiniMapPanel(host.get(), RegisteredMiniMapServices());
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        Refresh();
    }
    void TearDown() override {
        host.reset();
        InteractionTest::TearDown();
        application.reset();
    }
    // A frame of the scene, then the panel follows the map.
    void Refresh() {
        Frame();
        panel->Refresh();
        QApplication::processEvents();
    }
    // The pointer comes to rest on the widget for longer than the map's hover time.
    void Hover(QWidget* widget) {
        // The first move enters the window, the second the widget.
        QTest::mouseMove(widget, QPoint(widget->width() / 2, widget->height() / 2 - 1));
        QTest::mouseMove(widget, QPoint(widget->width() / 2, widget->height() / 2));
        // A busy display server reports the pointer's entry some time after the move.
        EXPECT_TRUE(QTest::qWaitFor([widget] { return widget->underMouse(); }, 60000));
        QApplication::processEvents();
        clock.Advance(0.6);
    }
    void Wheel(int delta) {
        const QPointF at(panel->width() / 2.0, panel->height() / 2.0);
        QWheelEvent wheel(at, panel->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(panel, &wheel);
    }

    std::unique_ptr<QApplication> application;
    MiniMapRenderer* map = nullptr;
    std::unique_ptr<View> host;
    MiniMapPanel* panel = nullptr;
};

// The panel stands in the top right corner below the view cube while the setting is on, and goes with it.
TEST_F(MiniMapUiTest, ThePanelIsShownInTheCornerWhileTheSettingIsOn) {
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->size(), QSize(150, 150));
    EXPECT_EQ(panel->geometry().right(), host->width() - 1 + static_cast<int>(map->AnchoredPosition().x));
    EXPECT_EQ(panel->y(), 20 + 150 + 8 + static_cast<int>(map->AnchoredPosition().y));

    guiState.Set(core::ConfigKey::ShowMiniMap, false);
    Refresh();
    EXPECT_FALSE(panel->isVisible());
    guiState.Set(core::ConfigKey::ShowMiniMap, true);
    Refresh();
    EXPECT_TRUE(panel->isVisible());
    // A PDF tab covers the model: the map gives way while it is shown.
    guiState.Set(core::ConfigKey::PdfTabActive, true);
    Refresh();
    EXPECT_FALSE(panel->isVisible());
    guiState.Set(core::ConfigKey::PdfTabActive, false);
    Refresh();
    EXPECT_TRUE(panel->isVisible());
}

// The buttons and the wheel zoom in and out, never past the closest or the farthest level.
TEST_F(MiniMapUiTest, TheButtonsAndTheWheelZoomWithinTheLevels) {
    auto* in = panel->findChild<QToolButton*>("MiniMapZoomIn");
    auto* out = panel->findChild<QToolButton*>("MiniMapZoomOut");
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    const int start = map->ZoomLevel();
    Hover(panel);
    QTest::mouseClick(out, Qt::LeftButton);
    EXPECT_EQ(map->ZoomLevel(), start + 1);
    QTest::mouseClick(in, Qt::LeftButton);
    QTest::mouseClick(in, Qt::LeftButton);
    EXPECT_EQ(map->ZoomLevel(), start - 1);
    Wheel(120);
    EXPECT_EQ(map->ZoomLevel(), start - 2) << "the wheel turned forward zooms in";
    Wheel(-120);
    EXPECT_EQ(map->ZoomLevel(), start - 1);

    for (int i = 0; i < 12; ++i) {
        QTest::mouseClick(in, Qt::LeftButton);
    }
    EXPECT_EQ(map->ZoomLevel(), 0);
    for (int i = 0; i < 12; ++i) {
        Wheel(-120);
    }
    EXPECT_EQ(map->ZoomLevel(), 9);
}

// A click right of the centre moves the camera east (+x), one above it north (+z).
TEST_F(MiniMapUiTest, AClickMovesTheCameraTowardsThePoint) {
    // The first picture places the map under the camera.
    for (int i = 0; i < 600 && map->PictureVersion() < 2; ++i) {
        Refresh();
        QTest::qWait(5);
    }
    const auto before = Main().Position();
    const QPoint centre(panel->width() / 2, panel->height() / 2);
    Hover(panel);
    QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, centre + QPoint(40, 0));
    for (int i = 0; i < 120 && Main().Position().x <= before.x + 0.01F; ++i) {
        Refresh();
    }
    const auto east = Main().Position();
    EXPECT_GT(east.x, before.x + 0.01F);
    EXPECT_NEAR(east.z, before.z, 0.01F);

    QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, centre + QPoint(0, -40));
    for (int i = 0; i < 120 && Main().Position().z <= east.z + 0.01F; ++i) {
        Refresh();
    }
    EXPECT_GT(Main().Position().z, east.z + 0.01F);
}

// The bar's marker follows the camera's height; a click on the bar sets the height, but only once the
// pointer has rested there: a quick press goes to the view beneath and leaves the camera where it is.
TEST_F(MiniMapUiTest, TheHeightBarSetsTheCameraHeightOnceThePointerRestedOnIt) {
    auto* renderer =
        eye->AddComponent<views::MinimapHeightRenderer>(&Main(), RegisteredLoadedModelServices(), map);
    renderer->SetHeightRange(10.0F, 20.0F);
    Main().SetPosition({3, 15, 4});
    // The first refresh sizes the bar, the second places the marker on it.
    Refresh();
    Refresh();
    auto* bar = host->findChild<MiniMapHeightBar*>("MiniMapHeight");
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_FLOAT_EQ(renderer->LinePosition(), renderer->AreaHeight / 4) << "half the plant's height";

    const QPoint middle(bar->width() / 2, bar->height() / 2);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, middle);
    EXPECT_EQ(host->Presses, 1) << "the press went through to the view";
    EXPECT_FLOAT_EQ(Main().Position().y, 15.0F);

    Hover(bar);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, middle);
    EXPECT_EQ(host->Presses, 1);
    EXPECT_NEAR(Main().Position().y, 20.0F, 0.3F) << "the middle of the bar is the plant's top";
    EXPECT_FLOAT_EQ(Main().Position().x, 3.0F);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, bar->height() - 1));
    EXPECT_NEAR(Main().Position().y, 10.0F, 0.3F) << "the lower edge is the plant's bottom";
    Refresh();
    EXPECT_NEAR(renderer->LinePosition(), 0.0F, 1.5F);

    // Leaving the bar ends the rest: the next press goes through again.
    QTest::mouseMove(host.get(), QPoint(5, host->height() - 6));
    QTest::mouseMove(host.get(), QPoint(5, host->height() - 5));
    EXPECT_TRUE(QTest::qWaitFor([bar] { return !bar->underMouse(); }, 60000));
    QApplication::processEvents();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, middle);
    EXPECT_EQ(host->Presses, 2);
    EXPECT_NEAR(Main().Position().y, 10.0F, 0.3F);
}

}  // namespace
}  // namespace qzr::interaction
