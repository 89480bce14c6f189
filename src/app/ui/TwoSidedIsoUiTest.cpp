// Two-sided isometric sheets as a user makes them: the tools menu's batch command reads a text file or a
// workbook of drawing names, asks for the PDF, and writes for each sheet its own pages, titled, and the
// picture of its objects. The file is read back by pdfinfo, pdftotext and pdfimages, and each picture is
// compared with a rendering of the same objects in the same prepared view.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/ui/WindowTestSupport.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "interaction/camera/CameraFittingController.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/render/ColorControllers.h"
#include "model/render/IScreenshotService.h"
#include "output/screenshots/TwoSidedISOBuilder.h"
#include "output/ui/TwoSidedISOManager.h"
#include "pid/controller/PDFController.h"
#include "pid/controller/SorviPidSeams.h"
#include "pid/repositories/DrawingRepository.h"
#include "platform/settings/MiscDataRepository.h"
#include "shared/spreadsheet/ExcelWrapper.h"
#include "shell/ILoadingScreen.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/FileChooserManager.h"
#include "testing/base/RunCommand.h"

namespace qzr::output {
namespace {

namespace fs = std::filesystem;

// Runs a command and hands back its output. A nonzero status is recorded with the command and
// output, but does not stop the test, so callers still get whatever was printed.
std::string Checked(const std::string& command) {
    int status = 0;
    std::string out = testing::RunCommand(command, status);
    EXPECT_EQ(status, 0) << command << "\n" << out;
    return out;
}

// Takes the number after the six characters of "Pages:"; stoi skips the blanks between, so "Pages:
// 3" gives 3. Output without that entry gives -1, which no page count can equal.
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
            // A pixel counts as covered when its channels add up to less than 705, so near-white
            // noise stays background: (240, 240, 240) gives 720 and is left out, (200, 230, 230)
            // gives 660 and counts.
            covered += c.red() + c.green() + c.blue() < 3 * 235 ? 1 : 0;
        }
    }
    // The cast comes before the division, since whole numbers would round the share down to 0.
    // Callers check the picture's size first, so the divisor is not zero.
    return static_cast<double>(covered) / (picture.width() * picture.height());
}

// The steps share one running window and build on each other: the batch's PDF gives the page
// counts, the first picture is compared with a view prepared again, and that sheet's data then
// serves the label cases and the single PDF.
TEST(TwoSidedIsoUiTest, ABatchFileGivesOnePdfOfEachSheetsPagesAndThePictureOfItsObjects) {
    app::test::SampleWindowRun run("qzr-two-sided-iso");
    run.WaitUntilLoaded();
    auto* drawings = core::InstanceLocator::Resolve<pid::DrawingRepository>();
    const auto* paths = core::InstanceLocator::Resolve<model::ModelFilePathProvider>();
    ASSERT_NE(drawings, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return drawings->IsReady(); }));
    // Two sheets that show objects of the plant, and a name without sheets.
    std::vector<std::shared_ptr<pid::DrawingElement>> sheets;
    for (const auto& drawing : drawings->GetDrawings()) {
        // Takes the first two named drawings that have objects. The objects are needed later: the
        // picture must show something, and the label cases take the front object of the second
        // sheet.
        if (drawing->FileName && !drawings->GetObjectIds(*drawing).empty() && sheets.size() < 2) {
            sheets.push_back(drawing);
        }
    }
    ASSERT_EQ(sheets.size(), 2U);
    const fs::path out = run.Root / "iso-out";
    fs::create_directories(out);
    const fs::path batch = out / "batch.txt";
    {
        // The inner block closes the stream, so the file is complete before the dialog reads it.
        // Binary mode keeps the line ends exactly as written, and the blanks around the second
        // name must not keep its sheet out of the PDF.
        std::ofstream file(batch, std::ios::binary);
        file << sheets[0]->OriginalOrCurrentFileName() << "\r\n\r\nNO-SUCH-DRAWING\r\n"
             << "  " << sheets[1]->OriginalOrCurrentFileName() << "  \r\n";
    }
    // A stands three times among mixed line ends and an empty line, which is a surplus of two; B
    // and C stand once. The closing bracket right after A in the expected text shows that A is
    // listed a single time.
    const auto parsed =
        TwoSidedISOManager::ParseLines(TwoSidedISOManager::BatchLines("A\r\n\r\nB\nA\r\nC\nA\n"), *drawings);
    EXPECT_NE(parsed.Message.find("Duplicates found (A)"), std::string::npos) << parsed.Message;
    EXPECT_EQ(parsed.Message.find("..."), std::string::npos) << "a surplus of 2";

    // A workbook batch: the first column of the first sheet, from the first row on, empty cells dropped.
    const fs::path workbook = out / "batch.xlsx";
    {
        // Row and column count from 0. Rows 0, 2 and 4 fill the first column, row 1 stays empty
        // and row 3 has text in the second column only, so three entries remain and the number
        // 12.5 comes back as text.
        const auto sheet = shared::ExcelWrapper::CreateNew();
        sheet->SetValue(0, 0, core::Value(sheets[1]->OriginalOrCurrentFileName()));
        sheet->SetValue(2, 0, core::Value(std::string("NO-SUCH-SHEET")));
        sheet->SetValue(3, 1, core::Value(std::string("second column")));
        sheet->SetValue(4, 0, core::Value(12.5));
        std::ofstream file(workbook, std::ios::binary);
        sheet->Save(file);
    }
    {
        std::ifstream file(workbook, std::ios::binary);
        // The stream buffer iterator copies every byte; a formatted stream iterator would skip
        // bytes that look like white space and damage the workbook. The empty braces stand for the
        // end of the stream.
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
        EXPECT_EQ(
            TwoSidedISOManager::WorkbookEntries(bytes, true),
            (std::vector<std::string>{sheets[1]->OriginalOrCurrentFileName(), "NO-SUCH-SHEET", "12.5"}));
        EXPECT_THROW(TwoSidedISOManager::WorkbookEntries(bytes, false), std::exception) << "no XLS";
    }

    // The tools menu offers the command; its dialog offers text files and workbooks.
    ASSERT_TRUE(run.Commands().Has(interaction::UIID::LoadTwoSidedISOBatchFile));
    // The file browser starts in the folder of the batch files, so they appear in its list, and
    // the names typed later become PDFs in the same folder.
    platform::MiscDataRepository::SetLastFileBrowserPath(out.string());
    auto* files = core::InstanceLocator::Resolve<shell::FileChooserManager>();
    shell::FileBrowser* browser = nullptr;
    // Opens the batch dialog, picks the named file and confirms it. The found browser stays in the
    // outer variable. A failed ASSERT leaves only this lambda, so the test itself goes on to its
    // next check.
    const auto choose = [&](const char* name) {
        run.Commands().Execute(interaction::UIID::LoadTwoSidedISOBatchFile);
        ASSERT_TRUE(run.RunUntil([&] {
            browser = files->CurrentFileBrowser();
            return browser != nullptr && browser->FilenameInput->isVisible();
        }));
        EXPECT_FALSE(browser->saveFile);
        // The file clicked in the list, once the list shows it where it stands.
        ASSERT_TRUE(run.RunUntil([&] {
            // The whole step is repeated until the name field shows the file, because the list may
            // still be filling or moving when a click is made. The item's rectangle is in viewport
            // coordinates, so the click goes to the viewport and not to the list widget.
            const auto items = browser->fileContent->findItems(name, Qt::MatchExactly);
            if (items.size() != 1) {
                return false;
            }
            QTest::mouseClick(browser->fileContent->viewport(), Qt::LeftButton, Qt::NoModifier,
                              browser->fileContent->visualItemRect(items[0]).center());
            return browser->FilenameInput->text() == name;
        })) << name;
        QTest::mouseClick(browser->SelectButton, Qt::LeftButton);
    };
    choose("batch.xlsx");
    QPushButton* ok = run.WaitForVisibleButton("OkButton");
    ASSERT_NE(ok, nullptr);
    {
        // The label is looked up from the button's own window. Both unknown entries must appear in
        // file order, joined by a comma, while the text from the second column must not appear.
        const QLabel* message = ok->window()->findChild<QLabel*>("Message");
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->text().contains("NO-SUCH-SHEET, 12.5")) << message->text().toStdString();
        EXPECT_FALSE(message->text().contains("second column")) << message->text().toStdString();
    }
    // The pointer turns null if the closing box deletes its button, so the wait below can cover
    // both a hidden and a deleted box; the plain pointer would dangle.
    const QPointer<QPushButton> firstBox(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] {
        return (!firstBox || !firstBox->isVisible()) && files->CurrentFileBrowser() != nullptr &&
               files->CurrentFileBrowser()->saveFile;
    }));
    // The workbook run ends here without a PDF. The wait for the closed dialog matters, because
    // otherwise the next choose could take this save dialog for its open dialog.
    QTest::mouseClick(files->CurrentFileBrowser()->cancelButton, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return !files->IsOpen(); }));

    choose("batch.txt");
    // The name without sheets is reported; the PDF is asked for when the box closes.
    ok = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        // Other message labels may still exist in the window, so only a visible one with the
        // unknown name counts.
        for (QLabel* message : run.Window().findChildren<QLabel*>("Message")) {
            if (!message->isVisible() || !message->text().contains("NO-SUCH-DRAWING")) {
                continue;
            }
            // Climbs from the label to the nearest ancestor that holds an OkButton, so the button
            // clicked belongs to the same box as the message.
            for (QWidget* box = message->parentWidget(); box != nullptr && ok == nullptr;
                 box = box->parentWidget()) {
                ok = box->findChild<QPushButton*>("OkButton");
            }
        }
        return ok != nullptr && ok->isVisible();
    }));
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil(
        [&] { return files->CurrentFileBrowser() != nullptr && files->CurrentFileBrowser()->saveFile; }));
    browser = files->CurrentFileBrowser();
    // The name is typed without an extension, and the file is expected as iso.pdf.
    QTest::keyClicks(browser->FilenameInput, "iso");
    QTest::keyClick(browser->FilenameInput, Qt::Key_Return);
    const fs::path pdf = out / "iso.pdf";
    auto* loading = core::InstanceLocator::Resolve<shell::ILoadingScreen>();
    // Both conditions are needed: the file can exist while it is still being written, and the
    // loading screen can be off before the work has begun.
    ASSERT_TRUE(run.RunUntil([&] { return fs::exists(pdf) && !loading->Enabled(); }));
    run.Frames(2);

    // Each sheet's pages, then its picture.
    std::vector<int> sheetPages;
    int total = 0;
    for (const auto& sheet : sheets) {
        const pid::DrawingSheetData data = TwoSidedISOManager::SheetData(sheet, *drawings, paths);
        // The source PDF's own page count is the measure, plus one page for the picture. Sheets of
        // 1 and 2 pages give 2 + 3 = 5 pages in all.
        sheetPages.push_back(Pages(Checked("pdfinfo '" + data.PdfFilePath + "'")));
        ASSERT_GT(sheetPages.back(), 0);
        total += sheetPages.back() + 1;
    }
    EXPECT_EQ(Pages(Checked("pdfinfo '" + pdf.string() + "'")), total);
    // Equal first and last page numbers limit the text to one page, and the final dash sends it to
    // standard output, where Checked collects it.
    const auto text = [&](int page) {
        return Checked("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
                       pdf.string() + "' -");
    };
    EXPECT_NE(text(1).find(sheets[0]->OriginalOrCurrentFileName()), std::string::npos);
    // Pages count from 1, so the second sheet begins after the first sheet's pages and its
    // picture: with one page in the first sheet, that is page 3.
    EXPECT_NE(text(sheetPages[0] + 2).find(sheets[1]->OriginalOrCurrentFileName()), std::string::npos);

    // The first sheet's picture is the view of its objects, prepared as for the PDF.
    const int picturePage = sheetPages[0] + 1;
    // With -j, pdfimages writes JPEG images unchanged as .jpg files and numbers them from 000
    // behind the given prefix, hence the name read below.
    Checked("pdfimages -j -f " + std::to_string(picturePage) + " -l " + std::to_string(picturePage) + " '" +
            pdf.string() + "' '" + (out / "picture").string() + "'");
    const QImage picture = QImage(QString::fromStdString((out / "picture-000.jpg").string()))
                               .convertToFormat(QImage::Format_RGB32);
    // A picture that could not be loaded has size 0 by 0, so this also stops the test when the
    // extraction gave no such file.
    ASSERT_EQ(picture.size(), QSize(1500, 1061));

    // The window's own camera, selection and fitting are passed in, so the commands below change
    // the view that is really on screen.
    TwoSidedISOServices services{
        &run.MainCamera(), &run.ViewSelection(), run.Fitting(), {}, {}, nullptr, {}, {}};
    services.GuiState = core::GuiStateHandler::Instance();
    services.Highlights = [] {
        return core::InstanceLocator::Resolve<model::render::BackgroundColorController>();
    };
    const pid::DrawingSheetData first = TwoSidedISOManager::SheetData(sheets[0], *drawings, paths);
    // Redo prepares the view, then the camera is fitted to the sheet's objects, then the picture
    // is taken. Undo has to wait until the bytes have arrived, because the screenshot runs as a
    // routine over later frames and would otherwise capture the restored view.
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
    // The first check keeps two blank pictures from passing as equal. The second allows the
    // covered shares to differ by 3 percent of the 1,591,500 pixels, about 47,700. The last
    // compares the pictures with each other, since equal shares could still lie in different
    // places.
    EXPECT_GT(Covered(picture), 0.01) << "the sheet's objects are in the picture";
    EXPECT_NEAR(Covered(picture), Covered(rendering), 0.03);
    EXPECT_LT(app::test::MeanDifference(picture, rendering), 8.0);

    // The labels made before go; with automatic labels on, the PDF's view restricts them to the sheet's
    // objects and, undone, to the selection of before (all objects when it was empty); with them off, or
    // in the simulation, the restriction stays as it is.
    auto* gui = core::GuiStateHandler::Instance();
    ASSERT_NE(gui, nullptr);
    // The setting lives in the shared state handler, so its value is kept here and put back after
    // the cases.
    const bool labelling = gui->GetValue<bool>(core::ConfigKey::AutomaticLabeling);
    std::vector<std::string> calls;
    // A copy whose label callbacks only write down their calls, so the order of clearing and
    // restricting can be compared as text; the original services stay unchanged.
    TwoSidedISOServices recording = services;
    recording.Labels.Clear = [&] { calls.push_back("clear"); };
    recording.Labels.Restrict =
        [&](const std::optional<std::vector<model::elements::ElementIdentifier>>& to) {
            // No list is noted as "all", the first sheet's objects as "sheet", and any other list
            // by its length. The one object selected beforehand therefore shows as "1".
            calls.push_back(!to ? "all" : *to == first.SelectionIds ? "sheet" : std::to_string(to->size()));
        };
    const model::elements::ElementIdentifier other = drawings->GetObjectIds(*sheets[1]).front();
    // Here on is the automatic labelling setting, pdf the last argument of the preparation, false
    // for the simulation, and selected tells whether an object of the second sheet is selected
    // beforehand.
    struct Case {
        bool on;
        bool pdf;
        bool selected;
        std::vector<std::string> calls;
    };
    // In the second row Redo gives "clear" and "sheet", and Undo gives "1". No row expects a
    // second "clear", so undoing must not clear the labels again.
    const Case cases[] = {
        {true, true, false, {"clear", "sheet", "all"}},
        {true, true, true, {"clear", "sheet", "1"}},
        {false, true, false, {"clear"}},
        {true, false, false, {"clear"}},
    };
    for (const Case& c : cases) {
        // Names the failing case by its three flags: 110 is the first row, 111 the second.
        SCOPED_TRACE(std::to_string(c.on) + std::to_string(c.pdf) + std::to_string(c.selected));
        gui->Set(core::ConfigKey::AutomaticLabeling, core::Value(c.on));
        run.ViewSelection().ClearSelection();
        if (c.selected) {
            run.ViewSelection().SetSelection(other, interaction::SelectOperation::Exclusive);
        }
        // The log is emptied after the setting and the selection have changed, so that it holds
        // just what preparing, Redo and Undo cause.
        calls.clear();
        auto list = TwoSidedISOUtils::PrepareSingleSheetCommands(recording, first, c.pdf);
        list->Redo();
        list->Undo();
        EXPECT_EQ(calls, c.calls);
    }
    run.ViewSelection().ClearSelection();
    gui->Set(core::ConfigKey::AutomaticLabeling, core::Value(labelling));

    // The tools menu's PDF of the open sheet: its dialog cancelled writes nothing; a name typed gives the
    // sheet's pages and its picture.
    auto* pdfs = core::InstanceLocator::Resolve<pid::PDFController>();
    ASSERT_NE(pdfs, nullptr);
    // The menu command works on the open sheet, so the test first waits until the active tab holds
    // this very drawing object.
    pdfs->OpenDrawing(sheets[0], std::nullopt, nullptr);
    auto* tabs = core::InstanceLocator::Resolve<pid::IPdfTabBar>();
    ASSERT_TRUE(run.RunUntil([&] {
        const auto tab = tabs != nullptr ? tabs->ActivePdfTab() : std::nullopt;
        return tab && tab->Drawing == sheets[0];
    }));
    // Runs the command and waits for a save dialog whose name field is visible, leaving it in
    // browser. It is used twice, once to cancel and once to save.
    const auto savePdf = [&] {
        run.Commands().Execute(interaction::UIID::GenerateTwoSidedISOPDF);
        EXPECT_TRUE(run.RunUntil([&] {
            browser = files->CurrentFileBrowser();
            return browser != nullptr && browser->saveFile && browser->FilenameInput->isVisible();
        }));
    };
    savePdf();
    ASSERT_NE(browser, nullptr);
    QTest::mouseClick(browser->cancelButton, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return !files->IsOpen(); }));
    EXPECT_FALSE(loading->Enabled()) << "nothing is made after a cancel";
    savePdf();
    ASSERT_NE(browser, nullptr);
    QTest::keyClicks(browser->FilenameInput, "single");
    QTest::keyClick(browser->FilenameInput, Qt::Key_Return);
    const fs::path single = out / "single.pdf";
    ASSERT_TRUE(run.RunUntil([&] { return fs::exists(single) && !loading->Enabled(); }));
    EXPECT_EQ(Pages(Checked("pdfinfo '" + single.string() + "'")), sheetPages[0] + 1);
    EXPECT_NE(Checked("pdftotext -f 1 -l 1 '" + single.string() + "' -")
                  .find(sheets[0]->OriginalOrCurrentFileName()),
              std::string::npos);
}

// The perspective's drop-down as the tools menu opens it: the current perspective checked (none when
// the stored value names none), the item clicked stored, a drop-down closed without a choice changing
// nothing.
TEST(TwoSidedIsoUiTest, ThePerspectiveIsChosenFromItsDropDownWithTheCurrentOneChecked) {
    app::test::SampleWindowRun run("qzr-two-sided-iso-perspective");
    run.WaitUntilLoaded();
    ASSERT_TRUE(run.Commands().Has(interaction::UIID::ConfigureTwoSidedISOPerspective));
    // An open menu is a top-level window of its own, so it is sought among the application's
    // windows and not below the main window. Menus that are hidden are passed over, and a timeout
    // gives null for the caller to check.
    const auto openDropDown = [&]() -> QMenu* {
        run.Commands().Execute(interaction::UIID::ConfigureTwoSidedISOPerspective);
        QMenu* menu = nullptr;
        const bool shown = run.RunUntil([&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* found = qobject_cast<QMenu*>(widget);
                if (found != nullptr && found->objectName() == "TwoSidedISOPerspectives" &&
                    found->isVisible()) {
                    menu = found;
                }
            }
            return menu != nullptr;
        });
        return shown ? menu : nullptr;
    };
    // Collects every checked item, so a second check mark would show up as a difference, and no
    // check mark gives an empty list.
    const auto checked = [](QMenu& menu) {
        std::vector<std::string> names;
        for (QAction* action : menu.actions()) {
            if (action->isChecked()) {
                names.push_back(action->text().toStdString());
            }
        }
        return names;
    };
    struct Case {
        const char* stored;
        std::vector<std::string> checked;
        const char* clicked;  // none: the drop-down is closed with Escape
        const char* after;
    };
    // The first row stores NorthRight, expects Plant East checked, clicks Plant West and expects
    // NorthLeft. Sideways names no perspective, so nothing is checked, yet a click on Plant North
    // still stores NorthUp.
    const Case cases[] = {
        {"NorthRight", {"Plant East"}, "Plant West", "NorthLeft"},
        {"NorthDown", {"Plant South"}, nullptr, "NorthDown"},
        {"Sideways", {}, "Plant North", "NorthUp"},
        {"", {}, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        TwoSidedISOManager::SetISOPerspective(c.stored);
        // Closing may delete the menu; the guarded pointer then becomes null, which the wait after
        // the click or Escape tests before it asks for visibility.
        const QPointer<QMenu> menu = openDropDown();
        ASSERT_NE(menu, nullptr);
        std::vector<std::string> names;
        for (QAction* action : menu->actions()) {
            names.push_back(action->text().toStdString());
        }
        EXPECT_EQ(names,
                  (std::vector<std::string>{"Plant North", "Plant South", "Plant East", "Plant West"}));
        EXPECT_EQ(checked(*menu), c.checked);
        if (c.clicked != nullptr) {
            QAction* item = nullptr;
            for (QAction* action : menu->actions()) {
                item = action->text() == c.clicked ? action : item;
            }
            ASSERT_NE(item, nullptr);
            // The action's rectangle is in the menu's coordinates, and the click goes through the
            // menu itself, so it closes as it does for a user.
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        } else {
            QTest::keyClick(menu, Qt::Key_Escape);
        }
        ASSERT_TRUE(run.RunUntil([&] { return menu == nullptr || !menu->isVisible(); }));
        EXPECT_EQ(TwoSidedISOManager::ISOPerspective(), c.after);
    }
    // A handed-over item that comes with the cancelled flag, or no item, keeps the perspective.
    const auto& perspectives = TwoSidedISOManager::Perspectives();
    // The third perspective differs from the stored one, so a wrongly accepted choice would show.
    // The same item without the cancelled flag is then stored as NorthRight, which proves that the
    // flag made the difference.
    TwoSidedISOManager::OnSelect(&perspectives[2], true);
    TwoSidedISOManager::OnSelect(nullptr, false);
    EXPECT_EQ(TwoSidedISOManager::ISOPerspective(), "");
    TwoSidedISOManager::OnSelect(&perspectives[2], false);
    EXPECT_EQ(TwoSidedISOManager::ISOPerspective(), "NorthRight");
}

}  // namespace
}  // namespace qzr::output
