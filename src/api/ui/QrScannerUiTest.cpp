#include "api/ui/QrTabButtonController.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "api/ui/CameraSource.h"
#include "api/ui/QRDecodeController.h"
#include "engine/scene/SceneObject.h"
#include "interaction/input/UiIds.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "shell/ui/TabButtonController.h"
#include "testing/base/RunCommand.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::api {
namespace {

namespace fs = std::filesystem;
using shell::testing::FramesUntil;
using shell::testing::WaitFor;

class QrScannerUiTest : public ::testing::Test {
protected:
    QrScannerUiTest() {
        dir = fs::temp_directory_path() / ("qzr-qr-scanner-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        auto* strip = new QWidget(host.window.get());
        new QHBoxLayout(strip);
        tabs = engine::SceneObject::Create("TabBar")->AddComponent<shell::TabButtonController>(
            strip, shell::testing::MessageBoxes());
        QrScannerServices services;
        services.ChoosePictures = [this](std::function<void(const std::string&)> chosen,
                                         std::function<void(platform::RequestPath)>) { chosen(pictures); };
        services.Run = [this](const std::string& text) { ran.push_back(text); };
        tab = InstallQrScanner(*host.canvas, std::move(services), host.commands);
        host.Frame();
    }
    ~QrScannerUiTest() override {
        engine::Destroy(&tab->sceneObject());
        engine::Destroy(&tabs->sceneObject());
        host.Frame();
        fs::remove_all(dir);
    }

    static shell::TabInfo QrTab() {
        return shell::TabInfo(shell::TabViewType::QRDecodeView, QrTabButtonController::TabKey());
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
    // The scanner as the tools menu opens it: in its tab, in front.
    QrScannerView* Open() {
        host.commands.Execute(interaction::UIID::QRDecodeView);
        EXPECT_TRUE(FramesUntil(host, [&] { return tabs->IsActiveTab(shell::TabViewType::QRDecodeView); }));
        QrScannerView* view = tab->View();
        EXPECT_NE(view, nullptr);
        if (view != nullptr) {
            EXPECT_TRUE(WaitFor([&] { return view->isVisible(); }));
        }
        return view;
    }
    template <class T>
    static T* Find(QWidget* view, const char* name) {
        T* widget = view->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    shell::testing::ShellHost host;
    shell::TabButtonController* tabs = nullptr;
    QrTabButtonController* tab = nullptr;
    fs::path dir;
    std::string pictures;
    std::vector<std::string> ran;
};

TEST_F(QrScannerUiTest, AScannedCodeRunsOnlyWhenTheUserConfirmsItAndTheTabClosesFirst) {
    // Without a camera, a folder of pictures stands in: a picture without a code, then one with a code.
    Encode("?Tag=P-101&CMD!Select", "b.png");
    {
        QImage blank(320, 240, QImage::Format_RGB32);
        blank.fill(Qt::white);
        ASSERT_TRUE(blank.save(QString::fromStdString((dir / "a.png").string())));
    }
    std::ofstream(dir / "notes.txt") << "not a picture";
    pictures = dir.string();
    QrScannerView* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(tabs->ActiveTab()->Text(), "QR code");
    EXPECT_EQ(Find<QLabel>(view, "ScanStatus")->text(), "No camera found.");
    QTest::mouseClick(Find<QPushButton>(view, "ScanPictures"), Qt::LeftButton);
    auto* run = Find<QPushButton>(view, "RunScannedCommand");
    ASSERT_TRUE(WaitFor([&] { return run->isVisible(); }));
    EXPECT_EQ(Find<QLabel>(view, "ScannedCommand")->text(), "?Tag=P-101&CMD!Select");
    EXPECT_EQ(Find<QLabel>(view, "ScanStatus")->text(), "The QR code holds this command. Run it?");
    // The blank picture was decoded too and found nothing; the code is shown, not run.
    EXPECT_GE(view->Controller()->DecodedFrames(), 1u);
    EXPECT_FALSE(Find<QLabel>(view, "CameraPicture")->pixmap().isNull());
    EXPECT_TRUE(ran.empty());

    // Scanning again finds it again; Run closes the tab, brings the 3D view back and hands the text on.
    QTest::mouseClick(Find<QPushButton>(view, "ScanAgain"), Qt::LeftButton);
    EXPECT_FALSE(run->isVisible());
    ASSERT_TRUE(WaitFor([&] { return run->isVisible(); }));
    QPointer<QrScannerView> open(view);
    QTest::mouseClick(run, Qt::LeftButton);
    EXPECT_EQ(ran, std::vector<std::string>{"?Tag=P-101&CMD!Select"});
    ASSERT_TRUE(FramesUntil(host, [&] { return open.isNull(); }));
    EXPECT_FALSE(tabs->IsTabOpen(QrTab()));
    EXPECT_TRUE(tabs->Is3DActive());
    EXPECT_FALSE(tab->MainCanvas->isVisible());
}

TEST_F(QrScannerUiTest, TheScannerFollowsItsTabAndACancelledScanRunsNothing) {
    pictures = Encode("qzrapi://?CMD!ClearSelection", "code.png").string();
    QrScannerView* view = Open();
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(Find<QPushButton>(view, "ScanPictures"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return view->Scanned().has_value(); }));
    EXPECT_EQ(*view->Scanned(), "qzrapi://?CMD!ClearSelection");

    // The 3D tab in front hides the scanner; the menu brings the open tab back with what it found.
    tabs->SwitchTo3DTab();
    ASSERT_TRUE(FramesUntil(host, [&] { return !view->isVisible(); }));
    host.commands.Execute(interaction::UIID::QRDecodeView);
    ASSERT_TRUE(FramesUntil(host, [&] { return view->isVisible(); }));
    EXPECT_EQ(tabs->OpenTabs().size(), 1U);
    EXPECT_EQ(tab->View(), view);
    EXPECT_TRUE(Find<QPushButton>(view, "RunScannedCommand")->isVisible());

    QPointer<QrScannerView> open(view);
    QTest::mouseClick(Find<QPushButton>(view, "CancelScan"), Qt::LeftButton);
    ASSERT_TRUE(FramesUntil(host, [&] { return open.isNull(); }));
    EXPECT_TRUE(tabs->Is3DActive());
    EXPECT_TRUE(ran.empty());
}

// What a code holds goes into the log without the secrets of its address.
TEST_F(QrScannerUiTest, AScannedCodeIsLoggedWithoutItsSecrets) {
    testing::ScopedLogCapture log;
    const std::string code = "qzrapi://ann:S3CRET@host/m?CMD!ClearSelection&access_token=S3CRET";
    pictures = Encode(code, "secret.png").string();
    QrScannerView* view = Open();
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(Find<QPushButton>(view, "ScanPictures"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return view->Scanned().has_value(); }));
    EXPECT_EQ(*view->Scanned(), code);
    EXPECT_TRUE(log->Contains("Captured command: qzrapi://host/m?CMD!ClearSelection&access_token=***"));
    EXPECT_FALSE(log->Contains("S3CRET"));
    QPointer<QrScannerView> open(view);
    QTest::mouseClick(Find<QPushButton>(view, "CancelScan"), Qt::LeftButton);
    ASSERT_TRUE(FramesUntil(host, [&] { return open.isNull(); }));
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
