// Screenshots of a 3D view in a small window of its own: a PDF is one landscape A4 page holding the picture
// in its fixed size, a PNG or JPEG keeps that size whatever the window's, and a file that cannot be written
// is reported naming the file. The files are read back with poppler's pdfinfo and pdfimages.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImageReader>
#include <QMainWindow>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/EngineView.h"
#include "platform/access/IMessageBoxService.h"
#include "testing/base/RunCommand.h"
#include "tools/ui/PrintingController.h"
#include "tools/ui/ToolsUiInstaller.h"

namespace qzr::tools {
namespace {

namespace fs = std::filesystem;

// Message boxes that note what they show.
class RecordingBoxes final : public platform::IMessageBoxService {
public:
    void ShowYesNo(const std::string& text, const std::string&, platform::MessageBoxResult,
                   platform::MessageBoxResult, std::function<void(platform::MessageBoxResult)>) override {
        Shown.push_back(text);
    }
    void ShowError(const std::string& text) override { Shown.push_back(text); }
    void ShowMessage(const std::string& text, const std::string& title, std::function<void()>) override {
        Shown.push_back(title + ": " + text);
    }
    std::vector<std::string> Shown;
};

class ScreenshotUiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "qzr_tools_ui_tests";
        static char* argv[] = {name, nullptr};
        // The program's tests share one application: an earlier test's stays, and is not ours to delete.
        if (QApplication::instance() == nullptr) {
            engine::EngineView::ConfigureDefaultFormat();
            application = new QApplication(argc, argv);
        }
    }
    static void TearDownTestSuite() {
        delete application;
        application = nullptr;
    }
    void SetUp() override {
        out = fs::temp_directory_path() / ("qzr-screenshot-out-" + std::to_string(::getpid()));
        fs::remove_all(out);
        fs::create_directories(out);
        core::InstanceLocator::RegisterInstance<platform::IMessageBoxService>(&boxes, false);
        engine::SceneObject* eye = engine::SceneObject::Create("Main Camera");
        eye->setTag("MainCamera");
        eye->AddComponent<engine::Camera>();
        builder =
            engine::SceneObject::Create("Screenshots")
                ->AddComponent<ScreenshotBuilder>(ProgramPrintingServices([this] { return &executor; }));
        // A window of another shape than the screenshot's.
        window = std::make_unique<QMainWindow>();
        view = new engine::EngineView();
        view->setExecutor([this] { return &executor; });
        view->setRunning(false);
        window->setCentralWidget(view);
        window->resize(420, 300);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override {
        window.reset();
        core::InstanceLocator::UnregisterInstance<platform::IMessageBoxService>(&boxes);
        fs::remove_all(out);
    }

    // Runs the view's frames until `done` holds, for at most a minute.
    template <typename Condition>
    bool RunUntil(Condition done) {
        for (int i = 0; i < 600 && !done(); ++i) {
            QApplication::processEvents();
            view->RunFrame();
            QTest::qWait(10);
        }
        return done();
    }
    bool Written(const fs::path& path) {
        return RunUntil([&] {
            std::error_code error;
            return fs::exists(path, error) && fs::file_size(path, error) > 0;
        });
    }
    std::string Run(const std::string& command) {
        int status = 0;
        const std::string output = qzr::testing::RunCommand(command, status);
        EXPECT_EQ(status, 0) << command << "\n" << output;
        return output;
    }

    // The value of a "Name:   value" line of pdfinfo's report.
    static std::string Field(const std::string& report, const std::string& name) {
        const std::size_t at = report.find("\n" + name);
        if (at == std::string::npos) {
            return {};
        }
        const std::size_t start = report.find_first_not_of(' ', at + 1 + name.size());
        return report.substr(start, report.find('\n', start) - start);
    }

    static QApplication* application;
    core::ExecutionController executor;
    core::GuiStateHandler guiState;
    engine::Scene scene;
    RecordingBoxes boxes;
    ScreenshotBuilder* builder = nullptr;
    std::unique_ptr<QMainWindow> window;
    engine::EngineView* view = nullptr;
    fs::path out;
};

QApplication* ScreenshotUiTest::application = nullptr;

// A PDF screenshot is one landscape A4 page with the picture, in the fixed size, on it.
TEST_F(ScreenshotUiTest, APdfScreenshotIsOneLandscapePageWithThePicture) {
    const fs::path pdf = out / "view.pdf";
    builder->StartScreenshotFromPath(pdf.string());
    ASSERT_TRUE(Written(pdf));
    EXPECT_TRUE(boxes.Shown.empty());
    const std::string info = "\n" + Run("pdfinfo '" + pdf.string() + "'");
    EXPECT_EQ(Field(info, "Pages:"), "1") << info;
    const std::string size = Field(info, "Page size:");
    double width = 0;
    double height = 0;
    ASSERT_EQ(std::sscanf(size.c_str(), "%lf x %lf", &width, &height), 2) << info;
    EXPECT_NEAR(width, 842, 1) << "landscape";
    EXPECT_NEAR(height, 595, 1);
    EXPECT_NE(size.find("(A4)"), std::string::npos) << size;
    const std::string images = Run("pdfimages -list '" + pdf.string() + "'");
    EXPECT_NE(images.find("1500  1061"), std::string::npos) << images;
}

// A name ending in "pdf" in any case is a PDF page; with a result action the bytes go there, no file.
TEST_F(ScreenshotUiTest, ThePdfEndingIsTestedInAnyCaseAndAResultActionWritesNoFile) {
    const struct {
        const char* name;
        bool pdf;
    } names[] = {{"view.pdf", true},  {"VIEW.PDF", true},      {"view.Pdf", true}, {"viewpdf", true},
                 {"view.jpg", false}, {"view.pdf.png", false}, {"", false}};
    for (const auto& name : names) {
        EXPECT_EQ(ScreenshotBuilder::IsPdfMode(name.name), name.pdf) << name.name;
    }
    const fs::path pdf = out / "VIEW.PDF";
    builder->StartScreenshotFromPath(pdf.string());
    ASSERT_TRUE(Written(pdf));
    EXPECT_EQ(Field("\n" + Run("pdfinfo '" + pdf.string() + "'"), "Pages:"), "1");

    std::vector<std::uint8_t> bytes;
    const fs::path unused = out / "unused.jpg";
    core::ExecutionController::StartRoutine(builder->CreateScreenshot(
        unused.string(), [&bytes](std::vector<std::uint8_t> taken) { bytes = std::move(taken); }));
    ASSERT_TRUE(RunUntil([&] { return !bytes.empty(); }));
    EXPECT_EQ(bytes[0], 0xFF) << "JPEG";
    EXPECT_EQ(bytes[1], 0xD8);
    EXPECT_FALSE(fs::exists(unused));
}

// PNG and JPEG pictures have the fixed size, whatever the window's, in the named type.
TEST_F(ScreenshotUiTest, PngAndJpegPicturesKeepTheFixedSize) {
    for (const char* name : {"view.png", "view.JPG", "view.jpeg"}) {
        SCOPED_TRACE(name);
        const fs::path path = out / name;
        builder->StartScreenshotFromPath(path.string());
        ASSERT_TRUE(Written(path));
        QImageReader reader(QString::fromStdString(path.string()));
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.size(),
                  QSize(ScreenshotBuilder::ScreenshotWidth, ScreenshotBuilder::ScreenshotHeight));
        EXPECT_EQ(reader.format().toStdString(), fs::path(name).extension() == ".png" ? "png" : "jpeg");
    }
    EXPECT_TRUE(boxes.Shown.empty());
}

// A file that cannot be written is reported, naming the file; nothing is left behind.
TEST_F(ScreenshotUiTest, AFileThatCannotBeWrittenIsReportedNamingIt) {
    for (const char* name : {"missing/view.png", "missing/view.pdf"}) {
        SCOPED_TRACE(name);
        boxes.Shown.clear();
        const fs::path path = out / name;
        builder->StartScreenshotFromPath(path.string());
        ASSERT_TRUE(RunUntil([&] { return !boxes.Shown.empty(); }));
        ASSERT_EQ(boxes.Shown.size(), 1U);
        EXPECT_NE(boxes.Shown[0].find(path.string()), std::string::npos) << boxes.Shown[0];
        EXPECT_FALSE(fs::exists(path));
    }
}

}  // namespace
}  // namespace qzr::tools
