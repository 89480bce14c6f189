// Clipping as a user meets it on the sample plant: the mode chooser and its buttons in the side menu, the
// error box without a selection, the box with its handles drawn in edit mode, the offset slider that
// widens it, the chooser's button that ends clipping, clipping around the selection with its slider, the
// measurement grid's settings, and the reset of the view that turns clipping off.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>

#include "app/ui/WindowTestSupport.h"
#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/clipping/ClippingController.h"
#include "interaction/clipping/GridMeasurementController.h"
#include "interaction/clipping/SorviClippingManager.h"
#include "interaction/clipping/VolumeClippingManager.h"
#include "interaction/selection/SelectionController.h"
#include "math/conversions/CoordinateConversions.h"
#include "math/types/Quaternion.h"
#include "model/elements/MasterElementStorage.h"
#include "model/render/GraphicsClipping.h"
#include "model/render/RenderController.h"
#include "platform/Clipboard.h"

namespace qzr::app {
namespace {

using interaction::clipping::ClippingController;
using interaction::clipping::ClippingMode;

class ClippingUiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        run = new test::SampleWindowRun("qzr-clipping-ui");
        run->WaitUntilLoaded();
    }
    static void TearDownTestSuite() {
        delete run;
        run = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(run, nullptr);
        OpenGroup();
    }
    void TearDown() override {
        if (ClippingController::Instance().ActiveClippingMode() != ClippingMode::None) {
            ClippingController::Instance().DisableClipping();
        }
        run->ViewSelection().ClearSelection();
        run->Frames(2);
    }

    template <typename T = QToolButton>
    static T* Find(const char* name) {
        T* widget = run->Window().findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static void OpenGroup() {
        QToolButton* header = Find("HeaderClipping");
        ASSERT_NE(header, nullptr);
        if (!Find("ClippingModes")->isVisible()) {
            QTest::mouseClick(header, Qt::LeftButton);
            run->Frames(2);
        }
        ASSERT_TRUE(Find("ClippingModes")->isVisible());
    }
    static void Click(const char* name) {
        QToolButton* button = Find(name);
        ASSERT_NE(button, nullptr);
        // A group of the side menu may show its buttons a frame or more later.
        ASSERT_TRUE(run->RunUntil([&] { return button->isVisible(); })) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        run->Frames(3);
    }
    static void ChooseMode(const char* name) {
        QWidget* popup = Panel("ClippingModesPopup");
        ASSERT_NE(popup, nullptr);
        if (!popup->isVisible()) {
            Click("ClippingModes");
        }
        Click(name);
    }
    static QWidget* Panel(const char* name) { return run->Window().findChild<QWidget*>(name); }
    static bool Key(core::ConfigKey key) { return core::GuiStateHandler::Is(key); }
    // The biggest model element, selected as a click would.
    static model::elements::ElementIdentifier SelectBiggest() { return run->SelectBiggestElement(); }
    static QImage ViewPicture() { return run->ViewPicture(); }
    static int Count(const QImage& image, const std::function<bool(const QColor&)>& wanted) {
        return test::SampleWindowRun::CountPixels(image, wanted);
    }
    static bool BoxLine(const QColor& c) { return c.red() < 70 && c.green() > 190 && c.blue() > 190; }

    static test::SampleWindowRun* run;
};

test::SampleWindowRun* ClippingUiTest::run = nullptr;

TEST_F(ClippingUiTest, BoxClippingNeedsASelectionAndItsSliderWidensTheBox) {
    run->ViewSelection().ClearSelection();
    run->Frames(2);
    ChooseMode("ClippingModeVolume");
    auto* message = Find<QLabel>("Message");
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text().toStdString(), "Select an object first.");
    auto* ok = Find<QPushButton>("OkButton");
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    run->Frames(3);
    EXPECT_EQ(ClippingController::Instance().ActiveClippingMode(), ClippingMode::None) << "nothing changed";
    EXPECT_FALSE(Key(core::ConfigKey::VolumeClippingApply));

    SelectBiggest();
    run->Frames(3);
    // The selection's own box is drawn too: the clipping box adds its lines to those.
    const int selectedLines = Count(ViewPicture(), BoxLine);
    ChooseMode("ClippingModeVolume");
    EXPECT_EQ(ClippingController::Instance().ActiveClippingMode(), ClippingMode::Volume);
    EXPECT_TRUE(Key(core::ConfigKey::VolumeClippingApply));
    // The chooser ends in edit mode: the settings toggle is on, the box's panel open, the box drawn.
    EXPECT_TRUE(Key(core::ConfigKey::VolumeClippingEditMode));
    EXPECT_EQ(Find("ClippingModes")->text().toStdString(), "Box");
    EXPECT_TRUE(Find("ClippingModes")->isChecked());
    EXPECT_TRUE(Find("ClippingSettings")->isChecked());
    EXPECT_TRUE(Panel("ClippingSettingsPanels")->isVisible());
    EXPECT_TRUE(Panel("VolumeClippingPanel")->isVisible());
    EXPECT_FALSE(Panel("SmartClippingPanel")->isVisible());
    auto* volume = interaction::clipping::VolumeClippingManager::Instance();
    ASSERT_NE(volume, nullptr);
    EXPECT_TRUE(volume->Visible());
    QImage editing;
    EXPECT_TRUE(run->RunUntil([&] {
        editing = ViewPicture();
        return Count(editing, BoxLine) > selectedLines + 50;
    })) << "the box and its handles are drawn";

    // A drag of the movement handle on the box's top face lifts the whole box; the camera stays.
    {
        interaction::clipping::VolumeBehaviour* box = volume->Box();
        ASSERT_NE(box, nullptr);
        interaction::clipping::VolumeMovementHandleBehaviour* top = box->MovementHandles()[1];
        ASSERT_TRUE(top->Shown()) << "the camera looks at the top face from above";
        auto* camera = &run->MainCamera();
        const auto eye = camera->Position();
        const auto start = volume->VolumeClippingBounds();
        const auto screen = camera->CameraComponent()->WorldToScreenPoint(top->Position());
        const QPoint at(static_cast<int>(std::lround(screen.x)),
                        run->View().height() - 1 - static_cast<int>(std::lround(screen.y)));
        QTest::mousePress(&run->View(), Qt::LeftButton, {}, at);
        run->Frames(2);
        for (int step = 1; step <= 4; ++step) {
            QTest::mouseMove(&run->View(), at - QPoint(0, 10 * step));
            run->Frames(2);
        }
        EXPECT_LT((camera->Position() - eye).magnitude(), 1e-3F) << "the camera stands still while dragging";
        EXPECT_GT(interaction::clipping::ClippingController::Instance().Graphics().VolumeBounds->center.y,
                  start.center.y + 1e-3F)
            << "the picture follows the drag";
        QTest::mouseRelease(&run->View(), Qt::LeftButton, {}, at - QPoint(0, 40));
        run->Frames(3);
        const auto moved = volume->VolumeClippingBounds();
        EXPECT_GT(moved.center.y, start.center.y + 1e-3F) << "the box went up";
        EXPECT_NEAR((moved.size() - start.size()).magnitude(), 0.0F, 1e-3F) << "and kept its size";
        EXPECT_NEAR(volume->CurrentReferenceBounds().center.y, moved.center.y, 1e-4F)
            << "the end recomputes (and fits the camera to the box)";
        EXPECT_EQ(run->ViewSelection().SelectedObjectsCount(), 1) << "the press selected nothing";
    }

    // The slider's fifth position is an offset of 3: the box widens and deepens by 3.
    auto* slider = Find<QSlider>("VolumeClippingOffsetSlider");
    ASSERT_NE(slider, nullptr);
    const auto before = volume->VolumeClippingBounds();
    slider->setFocus();
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(slider, Qt::Key_Right);
    }
    run->Frames(3);
    EXPECT_EQ(slider->value(), 4);
    EXPECT_FLOAT_EQ(volume->Offset(), 3.0F);
    EXPECT_NEAR(volume->VolumeClippingBounds().size().x, before.size().x + 3.0F, 1e-3F);
    EXPECT_NEAR(volume->VolumeClippingBounds().size().y, before.size().y, 1e-3F);
    EXPECT_EQ(Find<QLabel>("VolumeClippingOffsetLabel")->text().toStdString(), "3\nm");
    EXPECT_TRUE(interaction::clipping::ClippingController::Instance().Graphics().IsVolumeClippingEnabled());

    // "Copy box" puts the box as it now stands on the clipboard, as a named volume's line.
    platform::Clipboard::ToClipboard("");
    Click("SaveVolumeToClipboard");
    const std::string copied = platform::Clipboard::FromClipboard();
    EXPECT_EQ(copied, volume->VolumeClipboardText());
    EXPECT_TRUE(copied.starts_with("NewVolume\t")) << copied;

    // The chooser's button ends clipping instead of opening the choices.
    Click("ClippingModes");
    EXPECT_EQ(ClippingController::Instance().ActiveClippingMode(), ClippingMode::None);
    EXPECT_FALSE(Key(core::ConfigKey::VolumeClippingApply));
    EXPECT_FALSE(Panel("ClippingModesPopup")->isVisible());
    EXPECT_FALSE(Find("ClippingSettings")->isEnabled());
    EXPECT_FALSE(interaction::clipping::ClippingController::Instance().Graphics().IsVolumeClippingEnabled());
    // Without the selection's box nothing of that blue is left: the clipping box is gone.
    run->ViewSelection().ClearSelection();
    run->Frames(4);
    if (const char* path = std::getenv("QZR_CLIPPING_UI_PICTURE")) {
        ViewPicture().save(path);
        editing.save(QString(path) + ".editing.png");
    }
    // On a busy machine the view may take more frames to show the change.
    EXPECT_TRUE(run->RunUntil([&] { return Count(ViewPicture(), BoxLine) <= 5; })) << "the box is gone";
}

TEST_F(ClippingUiTest, TheBoxFaceUnderThePointerLightsUpAndTheOtherFacesDim) {
    using interaction::clipping::BaseVolumeBehaviour;
    using interaction::clipping::VolumePointBehaviour;
    SelectBiggest();
    run->Frames(3);
    ChooseMode("ClippingModeVolume");
    auto* volume = interaction::clipping::VolumeClippingManager::Instance();
    ASSERT_NE(volume, nullptr);
    ASSERT_TRUE(volume->Visible());
    interaction::clipping::VolumeBehaviour* box = volume->Box();
    ASSERT_NE(box, nullptr);
    VolumePointBehaviour* top = box->GetChild(BaseVolumeBehaviour::_quadTopName);
    ASSERT_NE(top, nullptr);
    // The widest offset makes a wide box around the selected pipe, and the camera fits it.
    auto* slider = Find<QSlider>("VolumeClippingOffsetSlider");
    ASSERT_NE(slider, nullptr);
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_End);
    run->Frames(3);
    engine::Camera* eye = run->MainCamera().CameraComponent();
    const auto toView = [&](const math::types::Vector3& world) {
        const auto screen = eye->WorldToScreenPoint(world);
        return QPoint(static_cast<int>(std::lround(screen.x)),
                      run->View().height() - 1 - static_cast<int>(std::lround(screen.y)));
    };
    // How much more cyan than red a small patch of the picture is: the faces are tinted in the box's colour.
    const auto tint = [](const QImage& image, const QPoint& at) {
        double sum = 0;
        int n = 0;
        for (int dy = -4; dy <= 4; ++dy) {
            for (int dx = -4; dx <= 4; ++dx) {
                const QColor c = image.pixelColor(at + QPoint(dx, dy));
                sum += (c.green() + c.blue()) / 2.0 - c.red();
                ++n;
            }
        }
        return sum / n;
    };
    // A point of the top face away from its movement handle and its edges; the camera looks from above.
    const auto bounds = volume->VolumeClippingBounds();
    const QPoint onTop = toView(
        {bounds.center.x + 0.3F * bounds.size().x, bounds.max().y, bounds.center.z + 0.3F * bounds.size().z});
    ASSERT_TRUE(QRect(QPoint(10, 10), run->View().size() - QSize(20, 20)).contains(onTop))
        << onTop.x() << ", " << onTop.y() << " of the box " << bounds.ToString();
    // A point of the view whose line of sight misses the box, if the box leaves one.
    std::optional<QPoint> offBox;
    for (int y = 10; y < run->View().height() - 10 && !offBox; y += 15) {
        for (int x = 10; x < run->View().width() - 10 && !offBox; x += 15) {
            const auto ray = eye->ScreenPointToRay(
                {static_cast<float>(x), static_cast<float>(run->View().height() - 1 - y), 0.0F});
            if (!bounds.IntersectRay(ray)) {
                offBox = QPoint(x, y);
            }
        }
    }
    ASSERT_TRUE(offBox.has_value()) << "the fitted camera sees past the box";
    // The pointer as the window system moves it over the view (no button held).
    const auto movePointer = [&](QPoint to) {
        QMouseEvent move(QEvent::MouseMove, to, run->View().mapToGlobal(to), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&run->View(), &move);
    };
    // A picture shows a change of look once the view has drawn what was asked of it.
    const auto drawn = [] { return !model::render::RenderController::HasScenePictureToDraw(); };
    movePointer(*offBox);
    ASSERT_TRUE(run->RunUntil([&] { return !top->Hovered(); }));
    ASSERT_TRUE(run->RunUntil(drawn));
    const QImage idle = ViewPicture();
    for (VolumePointBehaviour* face : box->Planes()) {
        const auto* renderer = face->sceneObject().GetComponent<engine::Renderer>();
        ASSERT_NE(renderer, nullptr) << "each face shows as a quad";
        EXPECT_EQ(renderer->sharedMaterial(), face->DefaultMaterial());
    }

    movePointer(onTop);
    ASSERT_TRUE(run->RunUntil([&] { return top->Hovered(); })) << "the pointer is on the top face";
    for (VolumePointBehaviour* face : box->Planes()) {
        EXPECT_EQ(face->sceneObject().GetComponent<engine::Renderer>()->sharedMaterial(),
                  face == top ? face->MouseOverMaterial() : face->MouseOverSideMaterial())
            << face->sceneObject().name();
    }
    QImage hovered;
    EXPECT_TRUE(run->RunUntil([&] {
        hovered = ViewPicture();
        return tint(hovered, onTop) > tint(idle, onTop) + 15.0;
    })) << "the top face shows brighter under the pointer: "
        << tint(idle, onTop) << " before";

    // Off the box again, every face goes back to its idle look.
    movePointer(*offBox);
    ASSERT_TRUE(run->RunUntil([&] { return !top->Hovered(); }));
    EXPECT_TRUE(run->RunUntil([&] {
        return std::fabs(tint(ViewPicture(), onTop) - tint(idle, onTop)) < 3.0;
    })) << "the top face is idle again";
    if (const char* path = std::getenv("QZR_CLIPPING_UI_PICTURE")) {
        idle.save(QString(path) + ".idle.png");
        hovered.save(QString(path) + ".hovered.png");
    }

    // Seen from above at a slant, the top face dragged away from its movement handle moves up alone: the
    // bottom stays, and so do the sides.
    const float reach = 1.5F * bounds.size().magnitude();
    // The camera goes back where it was for the tests after this one.
    const math::types::Vector3 eyeAt = run->MainCamera().Position();
    const math::types::Quaternion eyeTurn = run->MainCamera().Rotation();
    const math::types::Vector3 eyeTarget = run->MainCamera().Target();
    run->MainCamera().SetPosition(bounds.center + math::types::Vector3(0.0F, 0.8F, -0.6F) * reach);
    run->MainCamera().SetRotation(
        math::types::Quaternion::LookRotation(math::types::Vector3(0.0F, -0.8F, 0.6F)));
    run->MainCamera().SetTarget(bounds.center);
    run->Frames(2);
    const math::types::Vector3 onTopWorld{bounds.center.x + 0.3F * bounds.size().x, bounds.max().y,
                                          bounds.center.z + 0.3F * bounds.size().z};
    const QPoint grab = toView(onTopWorld);
    const float lift = 0.1F * reach;
    const QPoint up = toView(onTopWorld + math::types::Vector3(0, lift, 0));
    ASSERT_GT((up - grab).manhattanLength(), 8) << "the camera sees the lift of " << lift;
    movePointer(grab);
    ASSERT_TRUE(run->RunUntil([&] { return top->Hovered(); })) << "the pointer is on the top face";
    QTest::mousePress(&run->View(), Qt::LeftButton, {}, grab);
    run->Frames(2);
    for (int step = 1; step <= 4; ++step) {
        QTest::mouseMove(&run->View(), grab + (up - grab) * step / 4);
        run->Frames(2);
    }
    QTest::mouseRelease(&run->View(), Qt::LeftButton, {}, up);
    ASSERT_TRUE(run->RunUntil([&] { return !(volume->VolumeClippingBounds().max().y == bounds.max().y); }))
        << "the top face follows the drag";
    const auto resized = volume->VolumeClippingBounds();
    // Seen at this slant, the screen shows about six tenths of a vertical move; the face takes the vertical
    // part of the move along the screen.
    EXPECT_GT(resized.max().y, bounds.max().y + 0.2F * lift)
        << "from " << bounds.max().y << " by a lift of " << lift;
    EXPECT_NEAR(resized.min().y, bounds.min().y, 1e-3F) << "the bottom face stays";
    EXPECT_NEAR(resized.min().x, bounds.min().x, 1e-3F);
    EXPECT_NEAR(resized.max().x, bounds.max().x, 1e-3F);
    EXPECT_NEAR(resized.min().z, bounds.min().z, 1e-3F);
    EXPECT_NEAR(resized.max().z, bounds.max().z, 1e-3F);
    run->MainCamera().SetPosition(eyeAt);
    run->MainCamera().SetRotation(eyeTurn);
    run->MainCamera().SetTarget(eyeTarget);
    run->Frames(2);
}

TEST_F(ClippingUiTest, ClippingAroundTheSelectionFollowsItsSliderAndTheResetEndsIt) {
    const auto element = SelectBiggest();
    ChooseMode("ClippingModeSorvi");
    auto* sorvi = ClippingController::Instance().SorviClippingManager();
    ASSERT_NE(sorvi, nullptr);
    EXPECT_TRUE(sorvi->Active());
    EXPECT_EQ(Find("ClippingModes")->text().toStdString(), "Around the selection");
    EXPECT_TRUE(Panel("SmartClippingPanel")->isVisible());
    // The offset -1 shows as the slider's first position and the label of 0.
    auto* slider = Find<QSlider>("SorviClippingOffsetSlider");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(Find<QLabel>("SorviClippingOffsetLabel")->text().toStdString(), "0\nm");
    EXPECT_FALSE(sorvi->GetClippedObjectIdsCopy().contains(element));
    const std::size_t hiddenAlone = sorvi->GetClippedObjectIdsCopy().size();
    EXPECT_GT(hiddenAlone, 0U);
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_End);
    run->Frames(3);
    EXPECT_FLOAT_EQ(sorvi->ClippingOffset(), 25.0F);
    EXPECT_LE(sorvi->GetClippedObjectIdsCopy().size(), hiddenAlone) << "the neighbours come back";

    // Loading settings moves the slider back to its first step: the offset becomes 0.
    auto* messages = core::InstanceLocator::Resolve<core::MessageManager>();
    ASSERT_NE(messages, nullptr);
    messages->Send(core::MessageType::BeforeLoadSettings, std::string("View"));
    run->Frames(2);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_FLOAT_EQ(sorvi->ClippingOffset(), 0.0F);
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_End);
    run->Frames(2);

    // The unit follows the user's choice while clipping is on.
    core::GuiStateHandler::Instance()->Set(core::ConfigKey::GlobalMeasureUnit, std::string("mm"));
    run->Frames(2);
    EXPECT_EQ(Find<QLabel>("SorviClippingOffsetLabel")->text().toStdString(), "25000\nmm");
    core::GuiStateHandler::Instance()->Set(core::ConfigKey::GlobalMeasureUnit, std::string("m"));

    Click("TopResetView");
    EXPECT_EQ(ClippingController::Instance().ActiveClippingMode(), ClippingMode::None);
    EXPECT_FALSE(sorvi->Active());
    EXPECT_EQ(Find("ClippingModes")->text().toStdString(), "Clipping");
    EXPECT_TRUE(sorvi->GetClippedObjectIdsCopy().empty());
}

TEST_F(ClippingUiTest, TheMeasurementGridCutsACornerAndItsSettingsOpenForEditing) {
    ChooseMode("ClippingModeGrid");
    auto* grid = interaction::clipping::GridMeasurementController::Instance();
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->Active());
    EXPECT_EQ(Find("ClippingModes")->text().toStdString(), "Measurement grid");
    EXPECT_TRUE(
        interaction::clipping::ClippingController::Instance().Graphics().IsInvertedVolumeClippingEnabled());
    EXPECT_TRUE(Find("ClippingSettings")->isEnabled());
    EXPECT_FALSE(Find("ClippingSettings")->isChecked());
    // The pointer over a plane of the grid: the label under the grid's settings tells where it points.
    {
        interaction::clipping::MeasureGridBehaviour* measurement = grid->MeasurementGrid();
        ASSERT_NE(measurement, nullptr);
        engine::Camera* eye = run->MainCamera().CameraComponent();
        std::optional<QPoint> over;
        for (int y = run->View().height() / 5; y < run->View().height() * 4 / 5 && !over; y += 20) {
            for (int x = run->View().width() / 5; x < run->View().width() * 4 / 5 && !over; x += 20) {
                if (measurement->RaycastPlanes(eye->ScreenPointToRay(
                        {static_cast<float>(x), static_cast<float>(run->View().height() - 1 - y), 0.0F}))) {
                    over = QPoint(x, y);
                }
            }
        }
        ASSERT_TRUE(over.has_value()) << "a plane of the grid lies in the view";
        auto* label = Find<QLabel>("CoordinateDisplay");
        ASSERT_NE(label, nullptr);
        QTest::mouseMove(&run->View(), *over);
        EXPECT_TRUE(run->RunUntil([&] {
            return grid->CoordinateTextShown() && label->isVisibleTo(label->parentWidget()) &&
                   label->text().startsWith('(') && label->text().toStdString() == grid->CoordinateText();
        })) << label->text().toStdString();
    }
    Click("ClippingSettings");
    EXPECT_TRUE(grid->EditModeActive());
    EXPECT_TRUE(Panel("GridMeasurePanel")->isVisible());
    Click("ShowGridMeasurePlanesGrid");
    EXPECT_TRUE(grid->ShowPlaneGrid());

    // In edit mode a plane dragged with the mouse moves the grid along that plane's axis only.
    {
        interaction::clipping::MeasureGridBehaviour* measurement = grid->MeasurementGrid();
        ASSERT_NE(measurement, nullptr);
        auto* camera = &run->MainCamera();
        engine::Camera* eye = camera->CameraComponent();
        const auto where = [&](const QPoint& at) {
            return measurement->RaycastPlanes(eye->ScreenPointToRay(
                {static_cast<float>(at.x()), static_cast<float>(run->View().height() - 1 - at.y()), 0.0F}));
        };
        // A point of the view over a plane, away from the crossing so that the plane hit is plain.
        std::optional<QPoint> over;
        for (int y = run->View().height() / 5; y < run->View().height() * 4 / 5 && !over; y += 20) {
            for (int x = run->View().width() / 5; x < run->View().width() * 4 / 5 && !over; x += 20) {
                if (where(QPoint(x, y))) {
                    over = QPoint(x, y);
                }
            }
        }
        ASSERT_TRUE(over.has_value()) << "a plane of the grid lies in the view";
        const auto hit = where(*over);
        const auto start = measurement->Position();
        const float d[3] = {std::fabs(hit->x - start.x), std::fabs(hit->y - start.y),
                            std::fabs(hit->z - start.z)};
        const int axis = d[0] <= d[1] && d[0] <= d[2] ? 0 : (d[1] <= d[2] ? 1 : 2);
        const auto eyeBefore = camera->Position();
        QTest::mousePress(&run->View(), Qt::LeftButton, {}, *over);
        run->Frames(2);
        for (int step = 1; step <= 4; ++step) {
            QTest::mouseMove(&run->View(), *over + QPoint(12 * step, -9 * step));
            run->Frames(2);
        }
        QTest::mouseRelease(&run->View(), Qt::LeftButton, {}, *over + QPoint(48, -36));
        run->Frames(3);
        const auto moved = measurement->Position();
        const float along[3] = {moved.x - start.x, moved.y - start.y, moved.z - start.z};
        for (int other = 0; other < 3; ++other) {
            if (other == axis) {
                EXPECT_GT(std::fabs(along[other]), 1e-3F) << "the grid follows the drag on axis " << axis;
            } else {
                EXPECT_NEAR(along[other], 0.0F, 1e-4F)
                    << "axis " << other << " stays while axis " << axis << " is dragged";
            }
        }
        EXPECT_LT((camera->Position() - eyeBefore).magnitude(), 1e-3F) << "the camera stands still";
        EXPECT_EQ(interaction::clipping::ClippingController::Instance().Graphics().InvertedBounds->center,
                  grid->InvertedVolumeClippingBounds().center)
            << "the cut-out follows the grid";

        // Looking away from the crossing and slightly down, the view meets the floor plane only past the
        // edge it is drawn to: a drag there turns the camera and leaves the grid where it is.
        const auto still = measurement->Position();
        camera->SetPosition(still + math::types::Vector3(30, 30, 30));
        camera->SetRotation(
            math::types::Quaternion::LookRotation(math::types::Vector3(1, -0.15F, 0).normalized()));
        run->Frames(3);
        const QPoint centre(run->View().width() / 2, run->View().height() / 2);
        ASSERT_FALSE(where(centre).has_value()) << "no plane is drawn ahead; reach " << grid->PlaneReach();
        QTest::mousePress(&run->View(), Qt::LeftButton, {}, centre);
        run->Frames(2);
        for (int step = 1; step <= 4; ++step) {
            QTest::mouseMove(&run->View(), centre + QPoint(12 * step, -9 * step));
            run->Frames(2);
        }
        QTest::mouseRelease(&run->View(), Qt::LeftButton, {}, centre + QPoint(48, -36));
        run->Frames(3);
        EXPECT_EQ(measurement->Position(), still) << "a press beside the planes does not grab them";
    }
    Click("DeactivateClipping");
    EXPECT_FALSE(grid->Active());
    EXPECT_FALSE(
        interaction::clipping::ClippingController::Instance().Graphics().IsInvertedVolumeClippingEnabled());
    EXPECT_FALSE(Panel("GridMeasurePanel")->isVisible() && Panel("ClippingSettingsPanels")->isVisible());
}

TEST_F(ClippingUiTest, TheCameraGroupShowsWhereTheCameraIsWhenItOpens) {
    QToolButton* header = Find("HeaderCamera");
    ASSERT_NE(header, nullptr);
    auto* camX = Find<QLineEdit>("CamX");
    ASSERT_NE(camX, nullptr);
    auto& camera = run->MainCamera();
    // The camera moves while the group is closed (the model's start view, the user's navigation).
    if (camX->isVisible()) {
        QTest::mouseClick(header, Qt::LeftButton);
        ASSERT_TRUE(run->RunUntil([&] { return !camX->isVisible(); }));
    }
    const math::types::Vector3 target = camera.Target();
    camera.SetPosition(target + math::types::Vector3(17.0F, 6.0F, -11.0F));
    camera.SetTarget(target);
    run->Frames(1);
    QTest::mouseClick(header, Qt::LeftButton);
    ASSERT_TRUE(run->RunUntil([&] { return camX->isVisible(); }));
    const math::Vector3D position = math::Extensions::ToLargeEngineeringCoordinates(camera.Position());
    const math::Vector3D aim = math::Extensions::ToLargeEngineeringCoordinates(camera.Target());
    const std::array<std::pair<const char*, double>, 6> shown{{{"CamX", position.X},
                                                               {"CamY", position.Y},
                                                               {"CamZ", position.Z},
                                                               {"CamTargetX", aim.X},
                                                               {"CamTargetY", aim.Y},
                                                               {"CamTargetZ", aim.Z}}};
    for (const auto& [name, value] : shown) {
        auto* input = Find<QLineEdit>(name);
        ASSERT_NE(input, nullptr);
        bool number = false;
        EXPECT_NEAR(input->text().toDouble(&number), value, 0.01) << name;
        EXPECT_TRUE(number) << name << ": " << input->text().toStdString();
    }
}

TEST_F(ClippingUiTest, TheCameraPositionPickerMovesTheCameraToTheTypedPlace) {
    QToolButton* header = Find("HeaderCamera");
    ASSERT_NE(header, nullptr);
    auto* camX = Find<QLineEdit>("CamX");
    ASSERT_NE(camX, nullptr);
    if (!camX->isVisible()) {
        QTest::mouseClick(header, Qt::LeftButton);
        run->Frames(2);
    }
    ASSERT_TRUE(camX->isVisible());
    auto* camera = &run->MainCamera();
    ASSERT_NE(camera, nullptr);
    // Engineering coordinates: the scene's y is their z.
    const auto target = camera->Target();
    const math::Vector3D engineering = math::Extensions::ToLargeEngineeringCoordinates(target);
    const std::array<std::pair<const char*, double>, 6> typed{{{"CamX", engineering.X + 30.0},
                                                               {"CamY", engineering.Y},
                                                               {"CamZ", engineering.Z + 10.0},
                                                               {"CamTargetX", engineering.X},
                                                               {"CamTargetY", engineering.Y},
                                                               {"CamTargetZ", engineering.Z}}};
    for (const auto& [name, value] : typed) {
        auto* input = Find<QLineEdit>(name);
        ASSERT_NE(input, nullptr);
        input->selectAll();
        QTest::keyClicks(input, QString::number(value, 'f', 3));
        QTest::keyClick(input, Qt::Key_Return);
    }
    auto* apply = Find<QPushButton>("ApplyCameraPosition");
    ASSERT_NE(apply, nullptr);
    QTest::mouseClick(apply, Qt::LeftButton);
    run->Frames(3);
    EXPECT_NEAR(camera->Position().x, target.x + 30.0F, 0.01F);
    EXPECT_NEAR(camera->Position().y, target.y + 10.0F, 0.01F);
    EXPECT_NEAR(camera->Position().z, target.z, 0.01F);
    EXPECT_LT((camera->Target() - target).magnitude(), 0.01F);
}

}  // namespace
}  // namespace qzr::app
