// The device camera dialog as a user meets it: the live picture, Shoot, Retry, Confirm and Cancel, with a
// picture file standing in for the camera.

#include "api/ui/DeviceCameraController.h"

#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "api/ui/CameraSource.h"
#include "core/services/InstanceLocator.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "trees/ObjectAvailabilityMapping.h"
#include "trees/TreesInstaller.h"

namespace qzr::api {
namespace {

namespace fs = std::filesystem;
using shell::testing::WaitFor;

// Gives each test a folder holding one red 320 x 180 picture, which ImageCameraSource serves as
// the camera, and a visible window that is the parent of the dialogs.
class DeviceCameraUiTest : public ::testing::Test {
protected:
    // Runs before the first fixture object is built: `window` is a member, and Qt needs its
    // application before any widget.
    static void SetUpTestSuite() { shell::testing::App(); }

    void SetUp() override {
        fs::create_directories(folder);
        QImage picture(320, 180, QImage::Format_RGB32);
        picture.fill(QColor(200, 30, 30));
        // PNG is lossless, so a colour shift seen later comes from the dialog's JPEG step.
        ASSERT_TRUE(picture.save(QString::fromStdString((folder / "frame.png").string())));
        window.show();
    }
    void TearDown() override { fs::remove_all(folder); }

    DeviceCameraController* MakeDialog() {
        // The camera factory runs at the first TakePicture, not here, so a test can still set up
        // the dialog before the source exists. The window would delete its child too, but the
        // tests delete it themselves while the window lives.
        return new DeviceCameraController(
            &window, [this] { return std::make_unique<ImageCameraSource>(folder.string()); },
            [] { return true; });
    }
    QPushButton* Button(DeviceCameraController& dialog, const char* name) {
        return dialog.findChild<QPushButton*>(name);
    }

    // The process id keeps test programs running side by side apart; tests within one process
    // share the path, so TearDown empties it between them.
    fs::path folder = fs::temp_directory_path() / ("qzr-device-camera-" + std::to_string(::getpid()));
    QMainWindow window;
};

// Walks one request through Shoot, Retry, a second Shoot and Confirm, and expects a single answer
// at the end.
TEST_F(DeviceCameraUiTest, ShootRetryAndConfirmHandTheStillPictureBackAsJpeg) {
    DeviceCameraController* dialog = MakeDialog();
    EXPECT_EQ(core::InstanceLocator::Resolve<trees::IDeviceCamera>(), dialog);
    EXPECT_TRUE(dialog->HasCamera());
    // A device with a camera offers photos in the object tree.
    trees::ObjectAvailabilityMapping availability(trees::RegisteredAvailabilityEnvironment());
    EXPECT_TRUE(availability.IsAvailable(trees::ObjectTypes::Photo, trees::ObjectTypes::Model));
    int calls = 0;
    std::optional<std::vector<std::uint8_t>> taken;
    dialog->TakePicture([&](std::optional<std::vector<std::uint8_t>> picture) {
        ++calls;
        taken = std::move(picture);
    });
    // Frames come from a timer, so the event loop has to run before there is anything to shoot.
    ASSERT_TRUE(WaitFor([&] { return dialog->isVisible() && dialog->HasLivePicture(); }));
    EXPECT_TRUE(Button(*dialog, "ShootButton")->isVisible());
    EXPECT_FALSE(Button(*dialog, "ConfirmButton")->isVisible());
    // The device tells no resolutions: 1280 x 720, the live picture as wide as that ratio.
    const QLabel* live = dialog->findChild<QLabel*>("Image");
    // At a height of 360 this is 640.
    EXPECT_EQ(live->width(), live->height() * 1280 / 720);
    // The one device: switching stays on it.
    QTest::mouseClick(Button(*dialog, "DeviceButton"), Qt::LeftButton);
    // (0 + 1) % 1 is 0 again, though the stream was stopped and restarted on the way. The last
    // live frame survives that, so Shoot can follow at once.
    EXPECT_EQ(dialog->CurrentDevice(), 0);

    QTest::mouseClick(Button(*dialog, "ShootButton"), Qt::LeftButton);
    EXPECT_EQ(dialog->Mode(), DeviceCameraModes::Preview);
    EXPECT_TRUE(Button(*dialog, "RetryButton")->isVisible());
    EXPECT_TRUE(dialog->findChild<QLabel*>("Preview")->isVisible());
    EXPECT_FALSE(live->isVisible());
    QTest::mouseClick(Button(*dialog, "RetryButton"), Qt::LeftButton);
    EXPECT_EQ(dialog->Mode(), DeviceCameraModes::Live);
    // Retry dropped the live picture, so this waits for a frame of the restarted stream. Shooting
    // without one would leave a null still, and Confirm would hand back nothing.
    ASSERT_TRUE(WaitFor([&] { return dialog->HasLivePicture(); }));
    QTest::mouseClick(Button(*dialog, "ShootButton"), Qt::LeftButton);
    QTest::mouseClick(Button(*dialog, "ConfirmButton"), Qt::LeftButton);
    // A click runs its handler before mouseClick returns, so the dialog is closed and the callback
    // has run without another wait.
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(taken);
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(taken->data(), static_cast<int>(taken->size()), "JPG"));
    // The JPEG has the camera's frame size, not the 640 x 360 it was shown at.
    EXPECT_EQ(decoded.size(), QSize(320, 180));
    const QColor middle = decoded.pixelColor(160, 90);
    // JPEG is lossy; a red value from 192 to 208 passes.
    EXPECT_NEAR(middle.red(), 200, 8);
    EXPECT_NEAR(middle.green(), 30, 8);
    delete dialog;
    EXPECT_EQ(core::InstanceLocator::Resolve<trees::IDeviceCamera>(), nullptr);
    // The mapping was built while the dialog existed, so this also shows that it follows the
    // registration instead of remembering its first answer.
    EXPECT_FALSE(availability.IsAvailable(trees::ObjectTypes::Photo, trees::ObjectTypes::Model));
}

// One dialog serves both rounds, which also checks that it opens again after a cancel. Neither
// round waits for a live picture: cancelling doesn't depend on one.
TEST_F(DeviceCameraUiTest, CancelAndTheWindowsCloseGiveNoPicture) {
    DeviceCameraController* dialog = MakeDialog();
    for (const bool byEscape : {false, true}) {
        int calls = 0;
        // Starts false, so it turns true only if the callback ran and got an empty optional.
        bool none = false;
        dialog->TakePicture([&](std::optional<std::vector<std::uint8_t>> picture) {
            ++calls;
            none = !picture;
        });
        ASSERT_TRUE(WaitFor([&] { return dialog->isVisible(); }));
        if (byEscape) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            QTest::mouseClick(Button(*dialog, "CancelButton"), Qt::LeftButton);
        }
        EXPECT_FALSE(dialog->isVisible()) << byEscape;
        EXPECT_EQ(calls, 1) << byEscape;
        EXPECT_TRUE(none) << byEscape;
    }
    delete dialog;
}

TEST_F(DeviceCameraUiTest, TheLivePictureTurnsWithTheScreenToTheOtherLandscapeSide) {
    // Red on the left, blue on the right: a turn by 180 degrees swaps the sides.
    QImage picture(320, 180, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    for (int y = 0; y < picture.height(); ++y) {
        // From x = 160 on, the right half turns blue.
        for (int x = picture.width() / 2; x < picture.width(); ++x) {
            picture.setPixelColor(x, y, QColor(30, 30, 200));
        }
    }
    ASSERT_TRUE(picture.save(QString::fromStdString((folder / "frame.png").string())));
    DeviceCameraController* dialog = MakeDialog();
    Qt::ScreenOrientation orientation = Qt::LandscapeOrientation;
    // The dialog reads the captured variable at each poll, so assigning to it acts as turning the
    // screen. It is set before opening, which keeps the real screen's orientation out of the test.
    dialog->SetOrientationSource([&] { return orientation; });
    dialog->TakePicture([](std::optional<std::vector<std::uint8_t>>) {});
    const QLabel* live = dialog->findChild<QLabel*>("Image");
    // Looks at the label's pixmap because the stored frames are not turned. Column 10 lies well
    // inside the left half, and 150 separates the two fills, whose red and blue values are 200 and
    // 30.
    const auto leftIsRed = [&] {
        const QImage shown = live->pixmap().toImage();
        return !shown.isNull() && shown.pixelColor(10, shown.height() / 2).red() > 150;
    };
    const auto leftIsBlue = [&] {
        const QImage shown = live->pixmap().toImage();
        return !shown.isNull() && shown.pixelColor(10, shown.height() / 2).blue() > 150;
    };
    ASSERT_TRUE(WaitFor([&] { return dialog->HasLivePicture() && leftIsRed(); }));
    struct Step {
        Qt::ScreenOrientation Orientation;
        int Rotation;
    };
    // Portrait keeps the turn the picture had.
    const Step steps[] = {{Qt::InvertedLandscapeOrientation, 180},
                          {Qt::PortraitOrientation, 180},
                          {Qt::InvertedPortraitOrientation, 180},
                          {Qt::LandscapeOrientation, 0},
                          {Qt::PortraitOrientation, 0},
                          {Qt::InvertedLandscapeOrientation, 180}};
    // The order matters, as portrait is tried after both turns: 180 has to last through two
    // portrait steps, and 0 through one.
    for (const Step& step : steps) {
        orientation = step.Orientation;
        ASSERT_TRUE(WaitFor([&] {
            return dialog->ImageRotation() == step.Rotation &&
                   (step.Rotation == 0 ? leftIsRed() : leftIsBlue());
        })) << step.Orientation;
    }
    // The still picture is the camera's, not turned.
    QTest::mouseClick(Button(*dialog, "ShootButton"), Qt::LeftButton);
    // The last step left the label turned by 180 with blue on its left, yet column 10 of the still
    // is red.
    EXPECT_GT(dialog->LastPhoto().pixelColor(10, 90).red(), 150);
    delete dialog;
}

}  // namespace
}  // namespace qzr::api
