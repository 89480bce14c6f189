#include "api/ui/QrScannerDialog.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "api/ui/CameraSource.h"
#include "api/ui/QRDecodeController.h"
#include "interaction/input/UiIds.h"
#include "shell/MenuCommands.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "testing/base/RunCommand.h"

namespace qzr::api {
namespace {

namespace fs = std::filesystem;
using shell::testing::WaitFor;

class QrScannerUiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shell::testing::App(); }

    QrScannerUiTest() {
        dir = fs::temp_directory_path() / ("qzr-qr-scanner-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        QrScannerServices services;
        services.ChoosePictures = [this](std::function<void(const std::string&)> chosen) {
            chosen(pictures);
        };
        services.Run = [this](const std::string& text) { ran.push_back(text); };
        InstallQrScanner(&window, std::move(services));
        window.show();
    }
    ~QrScannerUiTest() override {
        shell::MenuCommands::Remove(interaction::UIID::QRDecodeView);
        fs::remove_all(dir);
    }

    // A QR code picture made by qrencode.
    fs::path Encode(const std::string& text, const std::string& name) {
        const fs::path path = dir / name;
        int status = 0;
        const std::string output =
            testing::RunCommand("qrencode -s 4 -o '" + path.string() + "' '" + text + "'", status);
        EXPECT_EQ(status, 0) << output;
        return path;
    }
    // The scanner as the tools menu opens it.
    QrScannerDialog* Open() {
        shell::MenuCommands::Execute(interaction::UIID::QRDecodeView);
        auto* dialog = window.findChild<QrScannerDialog*>("QrScannerDialog");
        EXPECT_NE(dialog, nullptr);
        if (dialog != nullptr) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        }
        return dialog;
    }
    template <class T>
    static T* Find(QWidget* dialog, const char* name) {
        T* widget = dialog->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    fs::path dir;
    std::string pictures;
    std::vector<std::string> ran;
    QMainWindow window;
};

TEST_F(QrScannerUiTest, AScannedCodeRunsOnlyWhenTheUserConfirmsIt) {
    // Without a camera, a folder of pictures stands in: a picture without a code, then one with a code.
    Encode("?Tag=P-101&CMD!Select", "b.png");
    {
        QImage blank(320, 240, QImage::Format_RGB32);
        blank.fill(Qt::white);
        ASSERT_TRUE(blank.save(QString::fromStdString((dir / "a.png").string())));
    }
    std::ofstream(dir / "notes.txt") << "not a picture";
    pictures = dir.string();
    QrScannerDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Find<QLabel>(dialog, "ScanStatus")->text(), "No camera found.");
    QTest::mouseClick(Find<QPushButton>(dialog, "ScanPictures"), Qt::LeftButton);
    auto* run = Find<QPushButton>(dialog, "RunScannedCommand");
    ASSERT_TRUE(WaitFor([&] { return run->isVisible(); }));
    EXPECT_EQ(Find<QLabel>(dialog, "ScannedCommand")->text(), "?Tag=P-101&CMD!Select");
    EXPECT_EQ(Find<QLabel>(dialog, "ScanStatus")->text(), "The QR code holds this command. Run it?");
    // The blank picture was decoded too and found nothing; the code is shown, not run.
    EXPECT_GE(dialog->Controller()->DecodedFrames(), 1u);
    EXPECT_FALSE(Find<QLabel>(dialog, "CameraPicture")->pixmap().isNull());
    EXPECT_TRUE(ran.empty());

    // Scanning again finds it again; Run closes the scanner and hands the text on.
    QTest::mouseClick(Find<QPushButton>(dialog, "ScanAgain"), Qt::LeftButton);
    EXPECT_FALSE(run->isVisible());
    ASSERT_TRUE(WaitFor([&] { return run->isVisible(); }));
    QPointer<QrScannerDialog> open(dialog);
    QTest::mouseClick(run, Qt::LeftButton);
    EXPECT_EQ(ran, std::vector<std::string>{"?Tag=P-101&CMD!Select"});
    ASSERT_TRUE(WaitFor([&] { return open.isNull(); }));
}

TEST_F(QrScannerUiTest, ACancelledScanRunsNothing) {
    pictures = Encode("qzrapi://?CMD!ClearSelection", "code.png").string();
    QrScannerDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(Find<QPushButton>(dialog, "ScanPictures"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return dialog->Scanned().has_value(); }));
    EXPECT_EQ(*dialog->Scanned(), "qzrapi://?CMD!ClearSelection");
    QPointer<QrScannerDialog> open(dialog);
    QTest::mouseClick(Find<QPushButton>(dialog, "CancelScan"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return open.isNull(); }));
    EXPECT_TRUE(ran.empty());
}

TEST(QRDecodeControllerTest, TheFirstBackCameraIsUsedAndOnlyFrontCamerasGiveTheLast) {
    struct Case {
        std::vector<CameraDevice> Devices;
        std::optional<std::string> Chosen;
    };
    const Case cases[] = {
        {{{"front1", true, {}}, {"front2", true, {}}, {"back", false, {}}, {"back2", false, {}}}, "back"},
        {{{"front1", true, {}}, {"front2", true, {}}}, "front2"},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QRDecodeController::ChooseDevice(c.Devices), c.Chosen);
    }
}

}  // namespace
}  // namespace qzr::api
