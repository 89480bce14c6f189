// Two-sided isometric sheets as a user makes them: the tools menu's batch command reads a text file of
// drawing names, asks for the PDF, and writes for each sheet its own pages, titled, and the picture of its
// objects. The file is read back by pdfinfo, pdftotext and pdfimages, and each picture is compared with a
// rendering of the same objects in the same prepared view.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/ui/WindowTestSupport.h"
#include "core/jobs/ExecutionController.h"
#include "interaction/camera/CameraFittingController.h"
#include "model/render/IScreenshotService.h"
#include "output/screenshots/TwoSidedISOBuilder.h"
#include "output/ui/TwoSidedISOManager.h"
#include "pid/repositories/DrawingRepository.h"
#include "platform/settings/MiscDataRepository.h"
#include "shell/ILoadingScreen.h"
#include "shell/MenuCommands.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/FileChooserManager.h"
#include "testing/base/RunCommand.h"

namespace qzr::output {
namespace {

namespace fs = std::filesystem;

std::string Checked(const std::string& command) {
    int status = 0;
    std::string out = testing::RunCommand(command, status);
    EXPECT_EQ(status, 0) << command << "\n" << out;
    return out;
}

int Pages(const std::string& info) {
    const auto at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

// The share of pixels that are not the white background.
double Covered(const QImage& picture) {
    std::int64_t covered = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            covered += c.red() + c.green() + c.blue() < 3 * 235 ? 1 : 0;
        }
    }
    return static_cast<double>(covered) / (picture.width() * picture.height());
}

TEST(TwoSidedIsoUiTest, ABatchFileGivesOnePdfOfEachSheetsPagesAndThePictureOfItsObjects) {
    app::test::SampleWindowRun run("qzr-two-sided-iso");
    run.WaitUntilLoaded();
    auto* drawings = core::InstanceLocator::Resolve<pid::DrawingRepository>();
    ASSERT_NE(drawings, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return drawings->IsReady(); }));
    // Two sheets that show objects of the plant, and a name without sheets.
    std::vector<std::shared_ptr<pid::DrawingElement>> sheets;
    for (const auto& drawing : drawings->GetDrawings()) {
        if (drawing->FileName && !drawings->GetObjectIds(*drawing).empty() && sheets.size() < 2) {
            sheets.push_back(drawing);
        }
    }
    ASSERT_EQ(sheets.size(), 2U);
    const fs::path out = run.Root / "iso-out";
    fs::create_directories(out);
    const fs::path batch = out / "batch.txt";
    {
        std::ofstream file(batch, std::ios::binary);
        file << sheets[0]->OriginalOrCurrentFileName() << "\r\n\r\nNO-SUCH-DRAWING\r\n"
             << "  " << sheets[1]->OriginalOrCurrentFileName() << "  \r\n";
    }
    const auto parsed =
        TwoSidedISOManager::ParseLines(TwoSidedISOManager::BatchLines("A\r\n\r\nB\nA\r\nC\nA\n"), *drawings);
    EXPECT_NE(parsed.Message.find("Duplicates found (A)"), std::string::npos) << parsed.Message;
    EXPECT_EQ(parsed.Message.find("..."), std::string::npos) << "a surplus of 2";

    // The tools menu offers the command.
    ASSERT_TRUE(shell::MenuCommands::Has(interaction::UIID::LoadTwoSidedISOBatchFile));
    platform::MiscDataRepository::SetLastFileBrowserPath(out.string());
    auto* files = core::InstanceLocator::Resolve<shell::FileChooserManager>();
    shell::MenuCommands::Execute(interaction::UIID::LoadTwoSidedISOBatchFile);
    run.Frames(2);
    shell::FileBrowser* browser = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        browser = files->CurrentFileBrowser();
        return browser != nullptr && browser->FilenameInput->isVisible();
    }));
    EXPECT_FALSE(browser->saveFile);
    const auto items = browser->fileContent->findItems("batch.txt", Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    QTest::mouseClick(browser->fileContent->viewport(), Qt::LeftButton, Qt::NoModifier,
                      browser->fileContent->visualItemRect(items[0]).center());
    QTest::mouseClick(browser->SelectButton, Qt::LeftButton);
    // The name without sheets is reported; the PDF is asked for when the box closes.
    QPushButton* ok = run.WaitForVisibleButton("OkButton");
    ASSERT_NE(ok, nullptr);
    const QLabel* message = ok->window()->findChild<QLabel*>("Message");
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->text().contains("NO-SUCH-DRAWING")) << message->text().toStdString();
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil(
        [&] { return files->CurrentFileBrowser() != nullptr && files->CurrentFileBrowser()->saveFile; }));
    browser = files->CurrentFileBrowser();
    QTest::keyClicks(browser->FilenameInput, "iso");
    QTest::keyClick(browser->FilenameInput, Qt::Key_Return);
    const fs::path pdf = out / "iso.pdf";
    auto* loading = core::InstanceLocator::Resolve<shell::ILoadingScreen>();
    ASSERT_TRUE(run.RunUntil([&] { return fs::exists(pdf) && !loading->Enabled(); }));
    run.Frames(2);

    // Each sheet's pages, then its picture.
    std::vector<int> sheetPages;
    int total = 0;
    for (const auto& sheet : sheets) {
        const pid::DrawingSheetData data = TwoSidedISOManager::SheetData(sheet, *drawings);
        sheetPages.push_back(Pages(Checked("pdfinfo '" + data.PdfFilePath + "'")));
        ASSERT_GT(sheetPages.back(), 0);
        total += sheetPages.back() + 1;
    }
    EXPECT_EQ(Pages(Checked("pdfinfo '" + pdf.string() + "'")), total);
    const auto text = [&](int page) {
        return Checked("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
                       pdf.string() + "' -");
    };
    EXPECT_NE(text(1).find(sheets[0]->OriginalOrCurrentFileName()), std::string::npos);
    EXPECT_NE(text(sheetPages[0] + 2).find(sheets[1]->OriginalOrCurrentFileName()), std::string::npos);

    // The first sheet's picture is the view of its objects, prepared as for the PDF.
    const int picturePage = sheetPages[0] + 1;
    Checked("pdfimages -j -f " + std::to_string(picturePage) + " -l " + std::to_string(picturePage) + " '" +
            pdf.string() + "' '" + (out / "picture").string() + "'");
    const QImage picture = QImage(QString::fromStdString((out / "picture-000.jpg").string()))
                               .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(picture.size(), QSize(1500, 1061));

    TwoSidedISOServices services{&run.MainCamera(), &run.ViewSelection(), run.Fitting()};
    const pid::DrawingSheetData first = TwoSidedISOManager::SheetData(sheets[0], *drawings);
    auto commands = TwoSidedISOUtils::PrepareSingleSheetCommands(services, first, true);
    commands->Redo();
    if (run.Fitting() != nullptr) {
        run.Fitting()->FitObjects(first.SelectionIds, false);
    }
    std::vector<std::uint8_t> again;
    auto* screenshots = core::InstanceLocator::Resolve<model::render::IScreenshotService>();
    core::ExecutionController::StartRoutine(screenshots->WaitForModelAndTakeScreenshot(
        [&again](std::vector<std::uint8_t> bytes) { again = std::move(bytes); }, {}));
    ASSERT_TRUE(run.RunUntil([&] { return !again.empty(); }));
    commands->Undo();
    const QImage rendering =
        QImage::fromData(again.data(), static_cast<int>(again.size())).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(rendering.size(), picture.size());
    EXPECT_GT(Covered(picture), 0.01) << "the sheet's objects are in the picture";
    EXPECT_NEAR(Covered(picture), Covered(rendering), 0.03);
    EXPECT_LT(app::test::MeanDifference(picture, rendering), 8.0);
}

}  // namespace
}  // namespace qzr::output
