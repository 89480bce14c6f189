/*
 * Runs the media windows and the help elements on real Qt widgets. Clips are written to disk,
 * played and judged by the frames that arrive, pictures are judged by their size and proportions,
 * and help mode is switched through the GUI state that the help elements follow. The fixture gives
 * each test its own folder, state and main window, and takes the folder and the display override
 * away afterwards. Child widgets are found by object name, so renaming "MediaVideo",
 * "MediaPicture" or "CloseMedia" in the dialog breaks these tests.
 */
#include "shell/ui/MediaPlayerDialog.h"

#include <QLabel>
#include <QMainWindow>
#include <QMediaPlayer>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include <unistd.h>

#include "core/services/DeviceSpecificSettingsController.h"
#include "core/state/GuiStateHandler.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "testing/base/RunCommand.h"

namespace qzr::shell {
namespace {

namespace fs = std::filesystem;
using qzr::shell::testing::WaitFor;

// A phone: 5 inches across.
class Phone final : public core::IDeviceDisplayInfo {
public:
    // The diagonal is sqrt(1080² + 1920²), about 2203 pixels, and 2203 / 440 gives about 5.0
    // inches.
    int ScreenWidth() const override { return 1080; }
    int ScreenHeight() const override { return 1920; }
    float ScreenDpi() const override { return 440.0F; }
    bool MousePresent() const override { return false; }
};

class MediaPlayerDialogUiTest : public ::testing::Test {
protected:
    // Called before the first fixture is built: the fixture has a QMainWindow member, and Qt needs
    // an application object before a widget is constructed.
    static void SetUpTestSuite() { testing::App(); }
    MediaPlayerDialogUiTest() {
        // The process id keeps test processes that run side by side from deleting each other's
        // folder.
        dir = fs::temp_directory_path() / ("qzr-media-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        window.resize(800, 600);
        window.show();
    }
    ~MediaPlayerDialogUiTest() override {
        // The display info is set through a static function and outlives the fixture, so the phone
        // of one test must not be left for the next.
        core::DeviceSpecificSettingsController::SetDisplayInfo(nullptr);
        fs::remove_all(dir);
    }

    fs::path dir;
    // Declared before `window` and so destroyed after it: the controls, with the help elements
    // they own, go while the state still exists.
    core::GuiStateHandler state;
    QMainWindow window;
};

TEST_F(MediaPlayerDialogUiTest, AClipPlaysInTheDialogUntilItIsClosed) {
    std::vector<QImage> frames;
    // 24 frames at 12 per second make a clip of two seconds; the colour runs from (0, 80, 200) to
    // (230, 80, 85), so no two frames are alike.
    for (int i = 0; i < 24; ++i) {
        QImage frame(320, 180, QImage::Format_RGB32);
        frame.fill(QColor(i * 10, 80, 200 - i * 5));
        frames.push_back(frame);
    }
    const fs::path clip = dir / "clip.avi";
    ASSERT_TRUE(WriteMotionJpegAvi(QString::fromStdString(clip.string()), frames, 12));
    // An independent reader knows the file for what it is.
    int status = 0;
    const std::string kind = qzr::testing::RunCommand("file -b '" + clip.string() + "'", status);
    EXPECT_NE(kind.find("AVI, 320 x 180, 12.00 fps, video: Motion JPEG"), std::string::npos) << kind;

    bool closed = false;
    // The guarded pointer turns null when the dialog is deleted, which the wait after closing
    // relies on.
    QPointer<MediaPlayerDialog> dialog = MediaPlayerDialog::ShowVideoClip(
        &window, QString::fromStdString(clip.string()), [&] { closed = true; });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.data()));
    ASSERT_TRUE(WaitFor([&] { return dialog->FramesShown() >= 5; }))
        << "frames " << dialog->FramesShown() << ", state " << dialog->Player()->playbackState() << ", error "
        << dialog->Player()->errorString().toStdString();
    EXPECT_NEAR(dialog->AspectRatio(), 320.0 / 180.0, 1e-6);
    EXPECT_EQ(dialog->findChild<QLabel*>("MediaVideo")->pixmap().size(), QSize(320, 180));
    EXPECT_EQ(dialog->ContentPadding(), MediaPlayerDialog::Padding);
    QTest::mouseClick(dialog->findChild<QPushButton*>("CloseMedia"), Qt::LeftButton);
    // The callback has run by the time the click returns, while the deletion of the dialog is
    // waited for.
    EXPECT_TRUE(closed);
    ASSERT_TRUE(WaitFor([&] { return dialog.isNull(); }));

    // The program's own help clip plays as well.
    const QString help = HelpClip("Measure");
    ASSERT_FALSE(help.isEmpty());
    // The callback is empty here, so closing has to work without one.
    dialog = MediaPlayerDialog::ShowVideoClip(&window, help, {});
    ASSERT_TRUE(WaitFor([&] { return dialog->FramesShown() >= 5; }));
    dialog->close();
}

TEST_F(MediaPlayerDialogUiTest, APictureKeepsItsProportionsAndAPhoneShowsItWithoutPadding) {
    QImage picture(1024, 512, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    MediaPlayerDialog* desktop = MediaPlayerDialog::ShowImage(&window, picture, {});
    // 1024 / 512 is exactly 2 in a double, so no tolerance is needed, unlike 320 / 180 above.
    EXPECT_EQ(desktop->AspectRatio(), 2.0);
    EXPECT_EQ(desktop->ContentPadding(), MediaPlayerDialog::Padding);
    EXPECT_EQ(desktop->findChild<QLabel*>("MediaPicture")->pixmap().size(), QSize(1024, 512));
    desktop->close();
    // The same picture is shown before and after the switch, so the display alone accounts for the
    // padding going from 12 to 0.
    core::DeviceSpecificSettingsController::SetDisplayInfo(std::make_shared<Phone>());
    MediaPlayerDialog* phone = MediaPlayerDialog::ShowImage(&window, picture, {});
    EXPECT_EQ(phone->ContentPadding(), 0);
    phone->close();
}

TEST_F(MediaPlayerDialogUiTest, InHelpModeAControlIsHighlightedAndAClickShowsItsHelpInsteadOfRunningIt) {
    auto* button = new QPushButton("Measure", &window);
    button->setStyleSheet("color: black;");
    button->show();
    int pressed = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++pressed; });
    QImage picture(300, 150, QImage::Format_RGB32);
    picture.fill(Qt::white);
    auto* help = new HelpMedia(button, HelpMedia::HelpMediaType::Image, picture, {});
    EXPECT_FALSE(help->Active());

    state.Set(core::ConfigKey::HelpMode, true);
    EXPECT_TRUE(help->Active());
    // HelpModeColor scaled to 0..255 and rounded: 0.14 gives 36, 0.5 gives 128 and 0.8 gives 204.
    EXPECT_TRUE(button->styleSheet().contains("background-color: rgba(36, 36, 128, 204)"))
        << button->styleSheet().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
    // The help element takes the click before the button can act on it, so `clicked` is not
    // emitted.
    EXPECT_EQ(pressed, 0);
    ASSERT_NE(help->OpenedDialog(), nullptr);
    EXPECT_EQ(help->OpenedDialog()->AspectRatio(), 2.0);
    // The click ended the help mode: the control is itself again.
    EXPECT_FALSE(core::GuiStateHandler::Is(core::ConfigKey::HelpMode));
    // The button's own style sheet comes back unchanged, with nothing of the highlight left in it.
    EXPECT_EQ(button->styleSheet(), "color: black;");
    help->OpenedDialog()->close();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(pressed, 1);
}

TEST_F(MediaPlayerDialogUiTest, AToggleIsHighlightedWithItsIndicatorAndBothGetTheirOwnLookBack) {
    auto* toggle = new QPushButton("Lock X", &window);
    toggle->setCheckable(true);
    auto* indicator = new QLabel(&window);
    indicator->setStyleSheet("border: 1px solid gray;");
    toggle->show();
    indicator->show();
    auto* help = new HelpMedia(toggle, HelpMedia::HelpMediaType::Image, QImage(10, 10, QImage::Format_RGB32),
                               {}, nullptr, indicator);
    // No background was passed, so the control itself takes that part.
    EXPECT_EQ(help->BackgroundImage(), toggle);
    int enabled = 0;
    int disabled = 0;
    QObject::connect(help, &HelpMedia::OnHelpModeEnabled, [&] { ++enabled; });
    QObject::connect(help, &HelpMedia::OnHelpModeDisabled, [&] { ++disabled; });

    state.Set(core::ConfigKey::HelpMode, true);
    EXPECT_EQ(enabled, 1);
    for (QWidget* widget : {static_cast<QWidget*>(toggle), static_cast<QWidget*>(indicator)}) {
        EXPECT_TRUE(widget->styleSheet().contains("background-color: rgba(36, 36, 128, 204)"))
            << widget->styleSheet().toStdString();
    }
    state.Set(core::ConfigKey::HelpMode, false);
    EXPECT_EQ(disabled, 1);
    // The toggle had no style sheet and the indicator had one; each gets back its own text, so the
    // two must be remembered separately.
    EXPECT_EQ(toggle->styleSheet(), "");
    EXPECT_EQ(indicator->styleSheet(), "border: 1px solid gray;");
}

}  // namespace
}  // namespace qzr::shell
