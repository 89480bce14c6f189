// The PDF export of the sheets, and the colour key placed on a sheet, as a user meets them in the running
// window: the sheet menu's button opens the dialog with the open sheets selected, the filter narrows the list
// and keeps the selection, and OK asks the shell's file chooser for a file (one sheet, opened when written)
// or a folder (several, with a report). The written files are read back with poppler's pdfinfo and pdftotext.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "annotations/sheets/SvgCommentManager.h"
#include "annotations/ui/CommentsPanel.h"
#include "app/ui/WindowTestSupport.h"
#include "core/services/InstanceLocator.h"
#include "engine/render/Camera.h"
#include "engine/text/TextGraphic.h"
#include "engine/ui2d/RectTransform.h"
#include "pid/annotate/SvgComment.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/ViewLoadManager.h"
#include "pid/repositories/DrawingState.h"
#include "pid/ui/PdfExportDialog.h"
#include "pid/view/ColorDefinitions.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidKeyItem.h"
#include "pid/view/SorviPidView.h"
#include "platform/settings/MiscDataRepository.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/FileChooserManager.h"
#include "testing/base/RunCommand.h"

namespace qzr::pid {
namespace {

namespace fs = std::filesystem;

class PdfExportUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
        ASSERT_NE(run.OpenFirstSheet(), nullptr);
        run.Frames(2);
        _out = run.EmptyFolderForTheFileChooser("qzr-pdf-out-");
        // The written files are recorded instead of shown on the desktop.
        if (auto* desktop = core::InstanceLocator::Resolve<IPdfViewer>()) {
            core::InstanceLocator::UnregisterInstance(desktop);
        }
        core::InstanceLocator::RegisterInstance<IPdfViewer>(viewer, false);
    }
    void TearDown() override {
        core::InstanceLocator::UnregisterInstance<IPdfViewer>(viewer.get());
        fs::remove_all(_out);
    }

    // Records what it is asked to show; shows it when it `Shows`.
    struct RecordingViewer final : IPdfViewer {
        bool Open(const std::string& path) override {
            Opened.push_back(path);
            return Shows;
        }
        std::vector<std::string> Opened;
        bool Shows = true;
    };
    std::shared_ptr<RecordingViewer> viewer = std::make_shared<RecordingViewer>();

    static pid::SorviPidView* CurrentView() {
        return core::InstanceLocator::Resolve<pid::SorviPidController>()->CurrentView();
    }
    // Where a point of the sheet's drawing (y down) is in the engine view's widget.
    QPoint ToView(const pid::SorviPidView& view, float x, float y) {
        const auto p = view.SorviPidCamera->WorldToScreenPoint({x, view.SvgHeight - y, 0});
        return {static_cast<int>(p.x), run.View().height() - 1 - static_cast<int>(p.y)};
    }
    void Click(const char* name) {
        auto* button = run.Window().findChild<QToolButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        // A group of the side menu may show its buttons a frame or more later.
        ASSERT_TRUE(run.RunUntil([&] { return button->isVisible(); })) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        run.Frames(2);
    }
    // A left drag over the view in steps, the pointer at `from` first.
    void Drag(const QPoint& from, const QPoint& to) {
        QTest::mouseMove(&run.View(), from);
        run.Frames(2);
        QTest::mousePress(&run.View(), Qt::LeftButton, Qt::NoModifier, from);
        run.Frames(2);
        for (int i = 1; i <= 5; ++i) {
            QTest::mouseMove(&run.View(), from + (to - from) * i / 5);
            run.Frames(1);
        }
        QTest::mouseRelease(&run.View(), Qt::LeftButton, Qt::NoModifier, to);
        run.Frames(3);
    }
    // A colour rectangle drawn with the key-line mode from one corner to the other.
    void DrawKeyLine(const QPoint& from, const QPoint& to) {
        ASSERT_NO_FATAL_FAILURE(Click("SorviPidAddKeyLine"));
        Drag(from, to);
        ASSERT_NO_FATAL_FAILURE(Click("SorviPidAddKeyLine"));
    }
    std::vector<std::string>& opened = viewer->Opened;

    PdfExportConfigurationDialog* OpenDialog() {
        auto* button = run.Window().findChild<QToolButton*>("SorviPidExportToPDF");
        EXPECT_NE(button, nullptr);
        if (button == nullptr) {
            return nullptr;
        }
        EXPECT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        run.Frames(2);
        return run.Window().findChild<PdfExportConfigurationDialog*>("PdfExportConfigurationDialog");
    }

    static std::vector<std::string> Shown(const PdfExportConfigurationDialog& dialog) {
        std::vector<std::string> texts;
        for (int i = 0; i < dialog.DrawingTemplates->count(); ++i) {
            texts.push_back(dialog.DrawingTemplates->item(i)->text().toStdString() +
                            (dialog.DrawingTemplates->item(i)->isSelected() ? " *" : ""));
        }
        return texts;
    }

    shell::FileBrowser* Browser() {
        shell::FileBrowser* browser = nullptr;
        run.RunUntil([&] {
            auto* files = core::InstanceLocator::Resolve<shell::FileChooserManager>();
            browser = files != nullptr ? files->CurrentFileBrowser() : nullptr;
            return browser != nullptr && browser->FilenameInput->isVisible();
        });
        return browser;
    }

    // Opens the export dialog, presses its OK and types the file's name into the file chooser.
    void ExportTheCurrentSheetAs(const char* name) {
        PdfExportConfigurationDialog* dialog = OpenDialog();
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->OkButton, Qt::LeftButton);
        shell::FileBrowser* browser = Browser();
        ASSERT_NE(browser, nullptr);
        browser->FilenameInput->clear();
        QTest::keyClicks(browser->FilenameInput, name);
        QTest::keyClick(browser->FilenameInput, Qt::Key_Return);
    }

    std::string Run(const std::string& command) {
        int status = 0;
        const std::string output = testing::RunCommand(command, status);
        EXPECT_EQ(status, 0) << command << "\n" << output;
        return output;
    }

    app::test::SampleWindowRun run{"qzr-pdf-export"};
    fs::path _out;
};

TEST_F(PdfExportUiTest, TheDialogSelectsTheOpenSheetsAndTheFilterKeepsTheSelection) {
    PdfExportConfigurationDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    const std::string first = "Process unit/PID-100 Columns and vessels";
    const std::string second = "Process unit/PID-200 Drums";
    EXPECT_EQ(Shown(*dialog), (std::vector<std::string>{first + " *", second}));
    EXPECT_EQ(dialog->SelectIndicatorLabel->text().toStdString(), "1 of 2 drawings selected");
    EXPECT_TRUE(dialog->ColorModeAsShown->isChecked());

    // Any case finds the entry; the hidden selected sheet stays selected.
    QTest::keyClicks(dialog->Filter, "dRuMs");
    EXPECT_EQ(Shown(*dialog), (std::vector<std::string>{second}));
    QTest::mouseClick(dialog->DrawingTemplates->viewport(), Qt::LeftButton, Qt::NoModifier,
                      dialog->DrawingTemplates->visualItemRect(dialog->DrawingTemplates->item(0)).center());
    EXPECT_EQ(dialog->SelectIndicatorLabel->text().toStdString(), "2 of 2 drawings selected");
    dialog->Filter->clear();
    EXPECT_EQ(Shown(*dialog), (std::vector<std::string>{first + " *", second + " *"}));

    QTest::mouseClick(dialog->ResetButton, Qt::LeftButton);
    EXPECT_EQ(dialog->SelectIndicatorLabel->text().toStdString(), "0 of 2 drawings selected");
    EXPECT_TRUE(dialog->Filter->text().isEmpty());
    QTest::mouseClick(dialog->SelectAllButton, Qt::LeftButton);
    EXPECT_EQ(Shown(*dialog), (std::vector<std::string>{first + " *", second + " *"}));
    QTest::mouseClick(dialog->SelectCurrentButton, Qt::LeftButton);
    EXPECT_EQ(Shown(*dialog), (std::vector<std::string>{first + " *", second}));

    QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
    run.Frames(2);
    EXPECT_EQ(run.Window().findChild<PdfExportConfigurationDialog*>("PdfExportConfigurationDialog"), nullptr);
}

TEST_F(PdfExportUiTest, OneSheetGoesIntoTheChosenFileWhichIsThenOpened) {
    PdfExportConfigurationDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->OkButton, Qt::LeftButton);
    shell::FileBrowser* browser = Browser();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->saveFile);
    EXPECT_EQ(browser->FilenameInput->text().toStdString(), "PID-100 Columns and vessels.pdf");
    browser->FilenameInput->clear();
    QTest::keyClicks(browser->FilenameInput, "unit-100");
    QTest::keyClick(browser->FilenameInput, Qt::Key_Return);
    const fs::path pdf = _out / "unit-100.pdf";
    ASSERT_TRUE(run.RunUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, (std::vector<std::string>{pdf.string()}));
    EXPECT_EQ(pid::ColorModeManager::CurrentColorMode(), pid::ColorModeManager::ColorModes::Default);

    const std::string info = Run("pdfinfo '" + pdf.string() + "'");
    EXPECT_NE(info.find("Pages:"), std::string::npos) << info;
    EXPECT_NE(info.find(" 1\n"), std::string::npos) << info;
    const std::string text = Run("pdftotext '" + pdf.string() + "' -");
    EXPECT_NE(text.find("PID-100 Columns and vessels"), std::string::npos) << text;
    // The sheet's embedded picture (the plant's logo, two pixels wide) is an image of the page.
    const std::string images = Run("pdfimages -list '" + pdf.string() + "'");
    std::istringstream lines(images);
    bool logo = false;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string page, number, type, width, height;
        fields >> page >> number >> type >> width >> height;
        logo = logo || (type == "image" && width == "2" && height == "1");
    }
    EXPECT_TRUE(logo) << images;
}

// Without a program to show PDF files the export still succeeded: the user is told where the file is, not
// that it could not be made.
TEST_F(PdfExportUiTest, AWrittenPdfThatNoProgramShowsIsReportedAsSaved) {
    viewer->Shows = false;
    ASSERT_NO_FATAL_FAILURE(ExportTheCurrentSheetAs("unviewed"));
    const fs::path pdf = _out / "unviewed.pdf";
    QLabel* message = run.WaitForVisible<QLabel>("Message");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text().toStdString(),
              "The PDF was saved as " + pdf.string() +
                  ". No program to show PDF files was found, so it was not opened.");
    auto* title = message->parentWidget()->findChild<QLabel*>("Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text().toStdString(), "Information");
    EXPECT_NE(Run("pdfinfo '" + pdf.string() + "'").find("Pages:"), std::string::npos);
}

TEST_F(PdfExportUiTest, SeveralSheetsGoIntoAFolderAndTheReportCountsTheWrittenFiles) {
    PdfExportConfigurationDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->SelectAllButton, Qt::LeftButton);
    dialog->ColorModeOriginal->click();
    QTest::mouseClick(dialog->OkButton, Qt::LeftButton);
    shell::FileBrowser* browser = Browser();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->selectDirectory);
    browser->FilenameInput->clear();
    QTest::keyClicks(browser->FilenameInput, "sheets");
    QTest::keyClick(browser->FilenameInput, Qt::Key_Return);

    QLabel* report = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        for (auto* label : run.Window().findChildren<QLabel*>()) {
            if (label->isVisible() && label->text().contains("PDFs succesfully created")) {
                report = label;
            }
        }
        return report != nullptr;
    }));
    EXPECT_EQ(report->text().toStdString(), "2 PDFs succesfully created");
    EXPECT_EQ(pid::ColorModeManager::CurrentColorMode(), pid::ColorModeManager::ColorModes::Default);
    for (const char* name : {"PID-100 Columns and vessels", "PID-200 Drums"}) {
        const fs::path pdf = _out / "sheets" / (std::string(name) + ".pdf");
        ASSERT_TRUE(fs::exists(pdf)) << pdf;
        EXPECT_NE(Run("pdftotext '" + pdf.string() + "' -").find(name), std::string::npos) << name;
    }
    // The sheet that was current is shown again.
    run.Frames(5);
    ASSERT_NE(core::InstanceLocator::Resolve<pid::SorviPidController>()->CurrentView(), nullptr);
    EXPECT_EQ(core::InstanceLocator::Resolve<pid::SorviPidController>()->CurrentView()->Drawing()->FileName,
              "PID-100");
    EXPECT_TRUE(opened.empty());
}

// A colour rectangle drawn with the key-line mode and a key text put down and named are on the sheet and
// in its PDF.
TEST_F(PdfExportUiTest, ColourKeysPlacedOnTheSheetAreInItsPdf) {
    pid::SorviPidView* view = CurrentView();
    ASSERT_NE(view, nullptr);
    engine::EngineView& engineView = run.View();
    const auto toView = [&](float x, float y) { return ToView(*view, x, y); };
    const auto click = [&](const char* name) { Click(name); };

    const QPoint to = toView(160, 240);
    ASSERT_NO_FATAL_FAILURE(DrawKeyLine(toView(100, 225), to));
    ASSERT_EQ(view->ElementContainer->AllKeyColorRectItems().size(), 1U);
    pid::SorviPidKeyItem* rect = view->ElementContainer->AllKeyColorRectItems().front();
    EXPECT_FALSE(rect->IsStartPositioning());
    EXPECT_GT(rect->Rect()->rect().width, 10.0F);
    EXPECT_LE(rect->Rect()->rect().width, 100.0F);
    EXPECT_LE(rect->Rect()->rect().height, 20.0F);

    click("SorviPidAddKey");
    const QPoint place = toView(300, 230);
    for (int i = 1; i <= 4; ++i) {
        QTest::mouseMove(&engineView, to + (place - to) * i / 4);
        run.Frames(1);
    }
    QTest::mouseClick(&engineView, Qt::LeftButton, Qt::NoModifier, place);
    QLineEdit* input = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        for (auto* edit : run.Window().findChildren<QLineEdit*>("InputText")) {
            if (edit->isVisible()) {
                input = edit;
            }
        }
        return input != nullptr;
    }));
    input->selectAll();
    QTest::keyClicks(input, "Steam line");
    QPushButton* yes = run.WaitForVisibleButton("YesButton");
    ASSERT_NE(yes, nullptr);
    QTest::mouseClick(yes, Qt::LeftButton);
    run.Frames(3);
    ASSERT_EQ(view->ElementContainer->AllKeyItems().size(), 1U);
    EXPECT_EQ(view->ElementContainer->AllKeyItems().front()->TextField->text(), "Steam line");

    ASSERT_NO_FATAL_FAILURE(ExportTheCurrentSheetAs("keys"));
    ASSERT_TRUE(run.RunUntil([&] { return !opened.empty(); }));
    const std::string text = Run("pdftotext '" + (_out / "keys.pdf").string() + "' -");
    EXPECT_NE(text.find("Steam line"), std::string::npos) << text;
}

// A comment the user adds to a sheet element in the comments panel is on the sheet's PDF page as text,
// with its leader line from the element.
// A colour rectangle that is put down is dragged by the user: a press on it and a drag move it by the
// pointer's way on the sheet, at its size; a press beside it moves nothing.
TEST_F(PdfExportUiTest, APutDownColourKeyIsDraggedWithThePointer) {
    pid::SorviPidView* view = CurrentView();
    ASSERT_NE(view, nullptr);
    ASSERT_NO_FATAL_FAILURE(DrawKeyLine(ToView(*view, 100, 225), ToView(*view, 140, 235)));
    ASSERT_EQ(view->ElementContainer->AllKeyColorRectItems().size(), 1U);
    pid::SorviPidKeyItem* key = view->ElementContainer->AllKeyColorRectItems().front();
    ASSERT_FALSE(key->IsStartPositioning());
    const auto size = key->Rect()->rect().size();
    const auto middle = [&] {
        const auto corners = key->Rect()->GetWorldCorners();
        return (corners[0] + corners[2]) * 0.5F;
    };
    const auto onView = [&](const math::types::Vector3& world) {
        const auto p = view->SorviPidCamera->WorldToScreenPoint(world);
        return QPoint(static_cast<int>(p.x), run.View().height() - 1 - static_cast<int>(p.y));
    };
    const auto onSheet = [&](const QPoint& q) {
        return view->SorviPidCamera->ScreenToWorldPoint(
            {static_cast<float>(q.x()), static_cast<float>(run.View().height() - 1 - q.y()), 0});
    };
    const auto placed = middle();

    // Beside the key (well below it) the drag is the sheet's own.
    const QPoint beside = onView(placed) + QPoint(0, 60);
    Drag(beside, beside + QPoint(40, 30));
    EXPECT_EQ(middle(), placed);

    const QPoint grip = onView(placed);
    const QPoint drop = grip + QPoint(50, 30);
    Drag(grip, drop);
    const auto moved = middle() - placed;
    const auto way = onSheet(drop) - onSheet(grip);
    EXPECT_NEAR(moved.x, way.x, 1.0F);
    EXPECT_NEAR(moved.y, way.y, 1.0F);
    EXPECT_EQ(key->Rect()->rect().size(), size) << "a drag moves the key, it does not size it";
}

TEST_F(PdfExportUiTest, ACommentOnASheetElementIsRealTextOnTheSheetsPdf) {
    pid::SorviPidView* view = core::InstanceLocator::Resolve<pid::SorviPidController>()->CurrentView();
    ASSERT_NE(view, nullptr);
    std::optional<model::elements::ElementIdentifier> element;
    for (const auto& id : view->ElementContainer->AllElementIdentifiers()) {
        if (view->ElementContainer->GetPath(id) != nullptr) {
            element = id;
            break;
        }
    }
    ASSERT_TRUE(element.has_value());
    ASSERT_TRUE(run.PressCommentKeyOn(*element));
    auto* panel = run.Window().findChild<annotations::CommentsPanel*>("CommentsPanel");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    QTest::keyClicks(panel->InputComment(), "Replace-V12");
    auto* add = run.Window().findChild<QAbstractButton*>("AddCommentButton");
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    run.Frames(3);
    auto* sheets = core::InstanceLocator::Resolve<annotations::SvgCommentManager>();
    ASSERT_NE(sheets, nullptr);
    // The comment is a sketch item of the sheet, so the page draws it with the sheet.
    const auto comments = sheets->GetCurrentComments();
    ASSERT_EQ(comments.size(), 1U);
    EXPECT_EQ(comments[0]->TextContent(), "Replace-V12");
    EXPECT_FALSE(comments[0]->LeaderLineVertices().empty()) << "the text stands off the element";

    ASSERT_NO_FATAL_FAILURE(ExportTheCurrentSheetAs("commented"));
    ASSERT_TRUE(run.RunUntil([&] { return !opened.empty(); }));
    const std::string text = Run("pdftotext '" + (_out / "commented.pdf").string() + "' -");
    EXPECT_NE(text.find("Replace-V12"), std::string::npos) << text;
}

// With one sheet selected that is not the current one, that sheet is exported; an existing file is
// replaced only after Yes to the question.
TEST_F(PdfExportUiTest, TheOneSelectedSheetIsExportedAndAnExistingFileIsReplacedOnlyOnYes) {
    const fs::path pdf = _out / "drums.pdf";
    for (const char* answer : {"NoButton", "YesButton"}) {
        std::ofstream(pdf) << "old";
        PdfExportConfigurationDialog* dialog = OpenDialog();
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->ResetButton, Qt::LeftButton);
        QTest::mouseClick(
            dialog->DrawingTemplates->viewport(), Qt::LeftButton, Qt::NoModifier,
            dialog->DrawingTemplates->visualItemRect(dialog->DrawingTemplates->item(1)).center());
        EXPECT_EQ(dialog->SelectIndicatorLabel->text().toStdString(), "1 of 2 drawings selected");
        QTest::mouseClick(dialog->OkButton, Qt::LeftButton);
        shell::FileBrowser* browser = Browser();
        ASSERT_NE(browser, nullptr);
        EXPECT_EQ(browser->FilenameInput->text().toStdString(), "PID-200 Drums.pdf");
        browser->FilenameInput->clear();
        QTest::keyClicks(browser->FilenameInput, "drums");
        QTest::keyClick(browser->FilenameInput, Qt::Key_Return);
        QPushButton* button = run.WaitForVisibleButton(answer);
        ASSERT_NE(button, nullptr) << answer;
        QTest::mouseClick(button, Qt::LeftButton);
        run.Frames(10);
        if (std::string(answer) == "NoButton") {
            std::ifstream in(pdf);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
            EXPECT_TRUE(opened.empty());
        }
    }
    ASSERT_TRUE(run.RunUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, (std::vector<std::string>{pdf.string()}));
    EXPECT_NE(Run("pdftotext '" + pdf.string() + "' -").find("PID-200 Drums"), std::string::npos);
}

// Sheets of equal display names in different folders get files of their own; names cannot leave the
// folder.
TEST(PdfExportFileNamesTest, EveryExportedSheetGetsAFileOfItsOwnInTheFolder) {
    const std::vector<std::string> files =
        PdfExportFlow::FileNames("/out", {"PID-1", "pid-1", "PID-1", "../up", "a/b", ""});
    EXPECT_EQ(files, (std::vector<std::string>{"/out/PID-1.pdf", "/out/pid-1 (2).pdf", "/out/PID-1 (3).pdf",
                                               "/out/.._up.pdf", "/out/a_b.pdf", "/out/SorviPid.pdf"}));
}

}  // namespace
}  // namespace qzr::pid
