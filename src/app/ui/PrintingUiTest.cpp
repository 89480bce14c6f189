// Pictures of the 3D view as a user takes them: the tools drop-down's screenshot command and Ctrl+Q open
// the save dialog, and the picture lands as a one-page PDF (read back by pdfinfo and pdftoppm) or a JPEG;
// named screenshots go to the temporary folder; the isometric camera keeps its distance to the target.

#include "tools/ui/PrintingController.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <set>
#include <string>

#include "app/ui/WindowTestSupport.h"
#include "core/state/GuiStateHandler.h"
#include "interaction/camera/MainCameraController.h"
#include "model/render/RenderController.h"
#include "platform/settings/MiscDataRepository.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/FileChooserManager.h"
#include "testing/base/RunCommand.h"

namespace qzr::tools {
namespace {

namespace fs = std::filesystem;
using math::types::Vector3;

// The tests share one loaded window, so camera, tab and settings carry over from one test to the
// next; only the output folder is made afresh for each.
class PrintingUiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        run = new app::test::SampleWindowRun("qzr-printing-ui");
        run->WaitUntilLoaded();
    }
    static void TearDownTestSuite() {
        delete run;
        run = nullptr;
    }
    void SetUp() override {
        // A fatal failure here or below keeps the test body from running, so the tests may use the
        // controller and `files` without checking them.
        ASSERT_TRUE(
            run->RunUntil([] { return core::InstanceLocator::Resolve<PrintingController>() != nullptr; }));
        // The process id keeps test processes that run side by side apart; a folder left by an
        // earlier process with the same id is emptied first.
        out = fs::temp_directory_path() / ("qzr-printing-out-" + std::to_string(::getpid()));
        fs::remove_all(out);
        fs::create_directories(out);
        // SaveAs types a bare file name and expects the file in `out`, so the dialog has to start
        // in this folder.
        platform::MiscDataRepository::SetLastFileBrowserPath(out.string());
        files = core::InstanceLocator::Resolve<shell::FileChooserManager>();
        ASSERT_NE(files, nullptr);
    }
    void TearDown() override { fs::remove_all(out); }

    // Finds a visible menu entry by its exact text. Several widgets may bear the list's name, so
    // hidden ones are passed over; the result is null when the menu is closed or has no such
    // entry.
    static QAbstractButton* ToolsItem(const QString& text) {
        for (QWidget* list : run->Window().findChildren<QWidget*>("Tools List")) {
            if (!list->isVisible()) {
                continue;
            }
            for (QAbstractButton* item : list->findChildren<QAbstractButton*>()) {
                if (item->text() == text) {
                    return item;
                }
            }
        }
        return nullptr;
    }
    // The key stays down for two frames before its release, so code that looks at the keys once a
    // frame can see it. The view needs the focus first.
    void PressOnView(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        run->View().setFocus();
        QTest::keyPress(&run->View(), key, modifiers);
        run->Frames(2);
        QTest::keyRelease(&run->View(), key, modifiers);
        run->Frames(2);
    }
    // Saves under `name` with the type of that extension chosen, and waits for the file.
    fs::path SaveAs(const std::string& name, const QString& type) {
        // An ASSERT cannot be used in a function that returns a value, so a closed dialog records
        // a failure and gives the caller an empty path.
        shell::FileBrowser* browser = files->CurrentFileBrowser();
        EXPECT_NE(browser, nullptr);
        if (browser == nullptr) {
            return {};
        }
        QComboBox* types = browser->TypeSelector().FileTypeDropDown;
        types->setCurrentIndex(types->findText(type));
        browser->FilenameInput->clear();
        QTest::keyClicks(browser->FilenameInput, QString::fromStdString(name));
        QTest::keyClick(browser->FilenameInput, Qt::Key_Return);
        // The type is a pattern such as "*.pdf"; dropping its star makes "plant" into plant.pdf.
        const fs::path path = out / (name + type.mid(1).toStdString());
        // A file can exist before its content is written, hence the size check. After a timeout
        // the path is returned all the same, with the failure recorded.
        EXPECT_TRUE(run->RunUntil([&] { return fs::exists(path) && fs::file_size(path) > 0; })) << path;
        run->Frames(2);
        return path;
    }

    static app::test::SampleWindowRun* run;
    fs::path out;
    shell::FileChooserManager* files = nullptr;
};

app::test::SampleWindowRun* PrintingUiTest::run = nullptr;

TEST_F(PrintingUiTest, TheToolsCommandPrintsTheViewOnOnePdfPage) {
    QTest::mouseClick(run->Window().findChild<QAbstractButton*>("TopToolsButton"), Qt::LeftButton);
    run->Frames(2);
    QAbstractButton* item = ToolsItem("Take screenshot");
    ASSERT_NE(item, nullptr) << "the printing controller runs the screenshot command";
    QTest::mouseClick(item, Qt::LeftButton);
    run->Frames(2);
    shell::FileBrowser* browser = files->CurrentFileBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->saveFile);
    const std::string suggested = browser->FilenameInput->text().toStdString();
    EXPECT_TRUE(suggested.starts_with("screenshot ")) << suggested;
    EXPECT_EQ(browser->TypeSelector().FileTypeDropDown->findText("*.jpg") >= 0, true);
    const fs::path pdf = SaveAs("plant", "*.pdf");
    ASSERT_FALSE(pdf.empty());

    int status = 0;
    const std::string info = testing::RunCommand("pdfinfo '" + pdf.string() + "'", status);
    ASSERT_EQ(status, 0) << info;
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    // A4 is 297 mm wide when laid on its side: 297 / 25.4 * 72 gives 842 points.
    EXPECT_NE(info.find("842 x 595 pts (A4)"), std::string::npos) << "landscape A4\n" << info;

    const fs::path page = out / "page";
    // At 40 dots per inch the page is about 468 by 331 pixels, which keeps the pixel loop short.
    // With -singlefile the output is page.png, without a page number in its name.
    testing::RunCommand("pdftoppm -r 40 -png -singlefile '" + pdf.string() + "' '" + page.string() + "'",
                        status);
    ASSERT_EQ(status, 0);
    QImage picture(QString::fromStdString(page.string() + ".png"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(picture.width(), picture.height());
    // The view fills the page's width inside its margins, in its own proportions, and shows the plant
    // in more than the background's colour.
    int left = picture.width();
    int right = -1;
    int top = picture.height();
    int bottom = -1;
    std::set<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // Nearly white counts as paper too.
            if (c.red() > 250 && c.green() > 250 && c.blue() > 250) {
                continue;
            }
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            // Keeps the upper four bits of each channel, so close shades count once: 0x82 and 0x87
            // both become 0x80.
            colours.insert(c.rgb() & 0xF0F0F0);
        }
    }
    ASSERT_GT(right, left);
    EXPECT_GT(right - left, picture.width() * 8 / 10);
    // The expected proportion is about 1.414; the tolerance takes up the rounding to whole pixels
    // at this low resolution.
    EXPECT_NEAR(static_cast<double>(right - left) / (bottom - top), 1500.0 / 1061.0, 0.05);
    EXPECT_GT(colours.size(), 5U);
}

TEST_F(PrintingUiTest, CtrlQOpensTheSaveDialogAndAJpegKeepsTheFixedSize) {
    PressOnView(Qt::Key_Q, Qt::NoModifier);
    EXPECT_FALSE(files->IsOpen()) << "Q alone is no screenshot";
    PressOnView(Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(files->IsOpen());
    const fs::path jpg = SaveAs("view", "*.jpg");
    QImage picture(QString::fromStdString(jpg.string()));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), ScreenshotBuilder::ScreenshotWidth);
    EXPECT_EQ(picture.height(), ScreenshotBuilder::ScreenshotHeight);
    // QImage would also load another format saved under the .jpg name, so the format is checked
    // separately.
    EXPECT_TRUE(std::string(QImageReader::imageFormat(QString::fromStdString(jpg.string())).constData()) ==
                "jpeg");
}

TEST_F(PrintingUiTest, ANamedScreenshotGoesToTheTemporaryFolder) {
    auto* printing = core::InstanceLocator::Resolve<PrintingController>();
    const std::string path = printing->CreateNamedScreenshot();
    const fs::path file(path);
    EXPECT_EQ(file.parent_path(), fs::temp_directory_path());
    const std::string name = file.filename().string();
    // Screenshot_yyyy-MM-dd HH-mm-ss.png
    EXPECT_TRUE(name.starts_with("Screenshot_")) << name;
    // The time of the call is unknown, so only the length is compared. The fixed date below checks
    // the exact pattern, including the zeros in front of single digits.
    EXPECT_EQ(name.size(), std::string("Screenshot_2024-03-03 14-05-09.png").size()) << name;
    EXPECT_EQ(PrintingController::NamedScreenshotName(QDateTime(QDate(2024, 3, 3), QTime(14, 5, 9))),
              "Screenshot_2024-03-03 14-05-09.png");
    // The path is returned without a promise that the picture is already on disk, so the test
    // waits for it.
    ASSERT_TRUE(run->RunUntil([&] { return fs::exists(file) && fs::file_size(file) > 0; }));
    run->Frames(1);
    QImage picture(QString::fromStdString(path));
    EXPECT_EQ(picture.width(), ScreenshotBuilder::ScreenshotWidth);
    // This file lies outside `out`, so TearDown would leave it behind.
    fs::remove(file);
}

TEST_F(PrintingUiTest, TheIsometricCameraKeepsItsTargetAndDistance) {
    auto* camera = &run->MainCamera();
    ASSERT_NE(camera, nullptr);
    auto* printing = core::InstanceLocator::Resolve<PrintingController>();
    // Each direction points from the target to the camera and is normalized before it is compared:
    // {-1, 1, -1} has length 1.732 and becomes about {-0.577, 0.577, -0.577}. Y is positive in all
    // cases, so the camera ends above its target.
    const struct {
        const char* perspective;
        Vector3 direction;
    } cases[] = {
        {"NorthUp", {-1, 1, -1}},  {"NorthDown", {1, 1, 1}}, {"NorthRight", {1, 1, -1}},
        {"NorthLeft", {-1, 1, 1}}, {"northup", {-1, 1, -1}},  // not in the map: the default
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.perspective);
        core::GuiStateHandler::Instance()->Set(core::ConfigKey::PrintCameraISOPerspective,
                                               std::string(c.perspective));
        // Read again for each case, because the camera starts where the previous case left it.
        const Vector3 target = camera->Target();
        const float distance = (camera->Position() - target).magnitude();
        printing->CameraIsoMode();
        run->Frames(2);
        const Vector3 offset = camera->Position() - camera->Target();
        // The tolerance grows with the distance, as float rounding does: 0.2 at a distance of 200,
        // but no less than 0.001 close up.
        EXPECT_LT((camera->Target() - target).magnitude(), 1e-3F * std::max(1.0F, distance));
        EXPECT_NEAR(offset.magnitude(), distance, 1e-3F * std::max(1.0F, distance));
        EXPECT_LT((offset.normalized() - c.direction.normalized()).magnitude(), 1e-3F);
        // Looking at the target means facing against the offset, so the two unit vectors add up to
        // zero.
        EXPECT_LT((camera->Forward() + c.direction.normalized()).magnitude(), 1e-3F);
    }
}

// Last: the sheet stays open.
TEST_F(PrintingUiTest, CtrlQTakesNoScreenshotOverASheet) {
    // A dialog left open by an earlier test would spoil the last check.
    ASSERT_FALSE(files->IsOpen());
    ASSERT_NE(run->OpenFirstSheet(), nullptr);
    run->Frames(3);
    // Without the sheet in front, the closed dialog at the end would prove nothing about sheets.
    ASSERT_EQ(model::render::RenderController::CurrentTab(), model::render::RenderController::SorviPidTab);
    PressOnView(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(files->IsOpen()) << "the hotkey is for the 3D and sketch tabs";
}

}  // namespace
}  // namespace qzr::tools
