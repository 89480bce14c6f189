// The panels beside the view in the language the user picks, and with the PDF export dialog at twice the
// scale, in English and German, on the test screen (1280 by 1024 pixels: 640 by 512 at that scale), the
// window as large as the screen: the comments, markup and custom attributes panels opened one after the other
// share the height of the screen instead of making the window taller than it, each scrolls to its last
// button, and no button's caption is cut; the export dialog lies on the screen with whole captions. A
// language picked while the comments and markup panels are open is theirs at once. At 1280 by 800, a panel
// opened beside the attributes panel has the height of its content, not a strip under it.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDockWidget>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "annotations/ui/CommentsPanel.h"
#include "annotations/ui/MarkupPanel.h"
#include "app/ui/DialogTestSupport.h"
#include "app/ui/WindowTestSupport.h"
#include "attributes/ui/AttributesPanel.h"
#include "attributes/ui/CustomAttributesPanel.h"
#include "pid/ui/PdfExportDialog.h"
#include "shell/localization/TranslationManager.h"

namespace qzr::app {
namespace {

// The language and the scale of one test; English and the scale of the screen again at its end.
struct LanguageAtTwiceTheScale {
    explicit LanguageAtTwiceTheScale(const char* code) {
        shell::TranslationManager::SetLanguage(code);
        setenv("QT_SCALE_FACTOR", "2", 1);
    }
    ~LanguageAtTwiceTheScale() {
        unsetenv("QT_SCALE_FACTOR");
        shell::TranslationManager::SetLanguage("en");
    }
};

// The shown button of that name, or null.
QAbstractButton* FindShown(test::SampleWindowRun& run, const char* name) {
    for (auto* candidate : run.Window().findChildren<QAbstractButton*>(name)) {
        if (candidate->isVisible()) {
            return candidate;
        }
    }
    return nullptr;
}

void Click(test::SampleWindowRun& run, const char* name) {
    QAbstractButton* button = nullptr;
    // A group of the side menu may show its buttons a frame or more later.
    ASSERT_TRUE(run.RunUntil([&] {
        for (auto* candidate : run.Window().findChildren<QAbstractButton*>(name)) {
            if (candidate->isVisible()) {
                button = candidate;
            }
        }
        return button != nullptr;
    })) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

// Every shown button of `root` has the room of its caption as it is shown (a long one may take two lines).
void ExpectWholeCaptions(QWidget& root, const std::string& where) {
    for (const auto* button : root.findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->text().isEmpty()) {
            continue;
        }
        const int needed = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
        EXPECT_LE(needed, button->contentsRect().width())
            << where << ": \"" << button->text().toStdString() << "\" is cut";
    }
}

// The scroll area the panel lies in.
QScrollArea* ScrollOf(const QWidget& panel) {
    for (QWidget* up = panel.parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
            return scroll;
        }
    }
    return nullptr;
}

// The panel's dock scrolls to `last`, which then shows whole in it.
void ExpectReachable(QWidget& panel, QWidget& last, const std::string& where) {
    QScrollArea* scroll = ScrollOf(panel);
    ASSERT_NE(scroll, nullptr) << where << " does not scroll";
    scroll->ensureWidgetVisible(&last, 0, 0);
    const QRect shown(last.mapTo(scroll->viewport(), QPoint()), last.size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(shown))
        << where << ": its last button lies at " << shown.x() << "," << shown.y() << " " << shown.width()
        << "x" << shown.height() << " in " << scroll->viewport()->width() << "x"
        << scroll->viewport()->height();
}

// The window at twice the scale made as large as its screen.
void FillTheScreen(test::SampleWindowRun& run, QRect& screen) {
    ASSERT_DOUBLE_EQ(run.Window().devicePixelRatioF(), 2.0);
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    screen = run.Window().screen()->availableGeometry();
    run.Window().setGeometry(screen);
    ASSERT_TRUE(run.RunUntil([&] { return run.Window().size() == screen.size(); }))
        << run.Window().width() << "x" << run.Window().height() << " on " << screen.width() << "x"
        << screen.height();
}

class ScaledPanelsUiTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ScaledPanelsUiTest, ThePanelsBesideTheViewShareTheScreenAndShowWholeCaptions) {
    const LanguageAtTwiceTheScale scale(GetParam());
    test::SampleWindowRun run(std::string("qzr-scaled-panels-") + GetParam());
    QRect screen;
    ASSERT_NO_FATAL_FAILURE(FillTheScreen(run, screen));

    ASSERT_NO_FATAL_FAILURE(Click(run, "HeaderComments"));
    ASSERT_NO_FATAL_FAILURE(Click(run, "ShowCommentsPanel"));
    auto* comments = run.Window().findChild<annotations::CommentsPanel*>("CommentsPanel");
    ASSERT_NE(comments, nullptr);
    ASSERT_NO_FATAL_FAILURE(Click(run, "HeaderMarkup"));
    ASSERT_NO_FATAL_FAILURE(Click(run, "ShowMarkupPanel"));
    auto* markup = run.Window().findChild<annotations::UiController*>("MarkupPanel");
    ASSERT_NE(markup, nullptr);
    ASSERT_NO_FATAL_FAILURE(Click(run, "HeaderGeneral"));
    ASSERT_NO_FATAL_FAILURE(Click(run, "ShowCustomAttributePanel"));
    attributes::CustomAttributesPanel* custom = run.Window().customAttributesPanel();
    ASSERT_NE(custom, nullptr);
    ASSERT_TRUE(
        run.RunUntil([&] { return comments->isVisible() && markup->isVisible() && custom->isVisible(); }));
    run.Frames(3);

    EXPECT_LE(run.Window().height(), screen.height()) << "the window grew past the screen";
    EXPECT_LE(run.Window().width(), screen.width()) << "the window grew past the screen";
    ExpectWholeCaptions(*comments, "comments");
    ExpectWholeCaptions(*markup, "markup");
    ExpectWholeCaptions(*custom, "custom attributes");
    ExpectReachable(*markup, *markup->CloseMarkup, "markup");
    ExpectReachable(*custom, *custom->findChild<QWidget*>("SendTextChangesetMailButton"),
                    "custom attributes");
    ExpectReachable(*comments, *comments->findChild<QWidget*>("ClearMarkupButton"), "comments");

    // The export dialog of a sheet lies on the screen.
    ASSERT_NE(run.OpenFirstSheet(), nullptr);
    ASSERT_NO_FATAL_FAILURE(Click(run, "SorviPidExportToPDF"));
    pid::PdfExportConfigurationDialog* dialog = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        dialog = run.Window().findChild<pid::PdfExportConfigurationDialog*>("PdfExportConfigurationDialog");
        return dialog != nullptr && dialog->isVisible();
    }));
    EXPECT_TRUE(screen.contains(dialog->frameGeometry()))
        << dialog->frameGeometry().x() << "," << dialog->frameGeometry().y() << " "
        << dialog->frameGeometry().width() << "x" << dialog->frameGeometry().height();
    ExpectWholeCaptions(*dialog, "PDF export");
    dialog->reject();
}

// A button of a dialog shows whole once the dialog has settled (its contents may still arrive): nothing of
// it is cut off by the scroll areas, panels or window around it, and its window lies on the screen.
void ExpectWholeInSight(test::SampleWindowRun& run, const QWidget& button, const QRect& screen,
                        const std::string& where) {
    run.RunUntil([&] { return button.visibleRegion().boundingRect() == button.rect(); });
    const QRect seen = button.visibleRegion().boundingRect();
    EXPECT_EQ(seen, button.rect()) << where << ": \"" << button.objectName().toStdString()
                                   << "\" is cut by what lies around it: " << seen.width() << "x"
                                   << seen.height() << " of " << button.width() << "x" << button.height()
                                   << " in sight";
    const QWidget* window = button.window();
    const QRect onScreen(window->mapToGlobal(QPoint()), window->size());
    EXPECT_TRUE(screen.contains(onScreen))
        << where << ": its window lies at " << onScreen.x() << "," << onScreen.y() << " " << onScreen.width()
        << "x" << onScreen.height();
}

// With the attributes panel beside it the view is narrower than the colour file list: the list opens as a
// window of its own over the view, on the screen, with both its buttons whole at once; its contents still
// scroll when even the screen is too small for them.
TEST_P(ScaledPanelsUiTest, TheColourFileListOverTheNarrowViewLiesOnTheScreenAndScrollsToItsButtons) {
    const LanguageAtTwiceTheScale scale(GetParam());
    test::SampleWindowRun run(std::string("qzr-scaled-colour-files-") + GetParam());
    QRect screen;
    ASSERT_NO_FATAL_FAILURE(FillTheScreen(run, screen));
    ASSERT_TRUE(run.Window().attributesPanel()->isVisible());
    ASSERT_NO_FATAL_FAILURE(Click(run, "HeaderColours"));
    ASSERT_NO_FATAL_FAILURE(Click(run, "LoadColorFile"));
    QAbstractButton* openLocal = test::WaitForDialogButton(run, "ColorFileSelection", "OpenLocalFileButton");
    ASSERT_NE(openLocal, nullptr);
    QScrollArea* files = ScrollOf(*openLocal);
    ASSERT_NE(files, nullptr) << "the colour file list does not scroll";
    QWidget* filesPanel = files->parentWidget();
    EXPECT_LT(run.View().width(), filesPanel->width()) << "the view leaves the list room: nothing is shown";
    EXPECT_TRUE(filesPanel->isWindow()) << "the list is drawn inside the narrow view";
    const QRect panelOnScreen(filesPanel->mapToGlobal(QPoint()), filesPanel->size());
    EXPECT_TRUE(screen.contains(panelOnScreen)) << panelOnScreen.x() << "," << panelOnScreen.y() << " "
                                                << panelOnScreen.width() << "x" << panelOnScreen.height();
    ExpectWholeCaptions(*filesPanel, "colour files");
    QAbstractButton* cancel = filesPanel->findChild<QAbstractButton*>("CancelButton");
    ASSERT_NE(cancel, nullptr);
    ExpectWholeInSight(run, *openLocal, screen, GetParam());
    ExpectWholeInSight(run, *cancel, screen, GetParam());
    // Scrolled to its far corner, the list shows the last button's right edge and bottom; scrolled back,
    // the first button's left edge.
    const auto inSight = [&](const QWidget& button) {
        return QRect(button.mapTo(files->viewport(), QPoint()), button.size());
    };
    files->horizontalScrollBar()->setValue(files->horizontalScrollBar()->maximum());
    files->verticalScrollBar()->setValue(files->verticalScrollBar()->maximum());
    EXPECT_LE(inSight(*cancel).right(), files->viewport()->width() - 1) << GetParam();
    EXPECT_LE(inSight(*cancel).bottom(), files->viewport()->height() - 1) << GetParam();
    files->horizontalScrollBar()->setValue(0);
    EXPECT_GE(inSight(*openLocal).left(), 0) << GetParam();
    EXPECT_GE(inSight(*openLocal).top(), 0) << GetParam();
    // Escape in the list's own window cancels it, as it does over the view.
    QTest::keyClick(cancel, Qt::Key_Escape);
    ASSERT_TRUE(run.RunUntil([&] { return !openLocal->isVisible(); }));
    ASSERT_NO_FATAL_FAILURE(Click(run, "LoadColorFile"));
    openLocal = test::WaitForDialogButton(run, "ColorFileSelection", "OpenLocalFileButton");
    ASSERT_NE(openLocal, nullptr);
    cancel = openLocal->window()->findChild<QAbstractButton*>("CancelButton");
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return !openLocal->isVisible(); }));
}

// The colour swatches of the Colours group's highlight colour open over the narrow view as a window of their
// own, on the screen, with "Reset all" and the other buttons whole; a click beside it, on the view, closes
// it.
TEST_P(ScaledPanelsUiTest, TheColourSwatchesOverTheNarrowViewShowWholeOnTheScreen) {
    const LanguageAtTwiceTheScale scale(GetParam());
    test::SampleWindowRun run(std::string("qzr-scaled-swatches-") + GetParam());
    QRect screen;
    ASSERT_NO_FATAL_FAILURE(FillTheScreen(run, screen));
    ASSERT_TRUE(run.Window().attributesPanel()->isVisible());
    ASSERT_NO_FATAL_FAILURE(Click(run, "HeaderColours"));
    ASSERT_NO_FATAL_FAILURE(Click(run, "HighlightColour"));
    QAbstractButton* resetAll = test::WaitForDialogButton(run, "SimpleColorPopup", "ResetAllButton");
    ASSERT_NE(resetAll, nullptr);
    const QPointer<QAbstractButton> shownReset = resetAll;
    QWidget* popup = resetAll->window();
    EXPECT_NE(popup, &run.Window()) << "the swatches are drawn inside the narrow view";
    EXPECT_LT(run.View().width(), popup->width());
    ExpectWholeCaptions(*popup, "colour swatches");
    for (const char* name : {"PickerButton", "ResetButton", "ResetAllButton", "CloseButton"}) {
        auto* button = popup->findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        ExpectWholeInSight(run, *button, screen, std::string(GetParam()) + " " + name);
    }
    // The popup lies over the view's middle as far as the screen allows.
    const QRect view(run.View().mapToGlobal(QPoint()), run.View().size());
    const QRect shown(popup->mapToGlobal(QPoint()), popup->size());
    EXPECT_TRUE(shown.intersects(view));
    // A press on the view beside it closes it.
    const QPointer<QWidget> background = run.Window().findChild<QWidget*>("SimpleColorPopup");
    ASSERT_NE(background, nullptr);
    QTest::mouseClick(background, Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_TRUE(run.RunUntil([&] { return background == nullptr || !background->isVisible(); }));
    EXPECT_TRUE(shownReset == nullptr || !shownReset->isVisible());
}

// The comments and markup panels are open when the user picks German in the settings: their captions,
// hints and titles are German at once, and English again when English is picked.
TEST(PanelsBesideTheViewUiTest, TheCommentsAndMarkupPanelsFollowAChangeOfLanguageAtOnce) {
    const struct Restore {
        ~Restore() { shell::TranslationManager::SetLanguage("en"); }
    } restore;
    shell::TranslationManager::SetLanguage("en");
    test::SampleWindowRun run("qzr-panels-language");
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    ASSERT_NO_FATAL_FAILURE(Click(run, "HeaderComments"));
    ASSERT_NO_FATAL_FAILURE(Click(run, "ShowCommentsPanel"));
    ASSERT_NO_FATAL_FAILURE(Click(run, "HeaderMarkup"));
    ASSERT_NO_FATAL_FAILURE(Click(run, "ShowMarkupPanel"));
    auto* comments = run.Window().findChild<annotations::CommentsPanel*>("CommentsPanel");
    auto* markup = run.Window().findChild<annotations::UiController*>("MarkupPanel");
    ASSERT_NE(comments, nullptr);
    ASSERT_NE(markup, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return comments->isVisible() && markup->isVisible(); }));
    const auto text = [&](QWidget* panel, const char* name) {
        auto* button = panel->findChild<QAbstractButton*>(name);
        return button != nullptr ? button->text().toStdString() : std::string("(none)");
    };
    const struct {
        QWidget* panel;
        const char* name;
        const char* english;
        const char* german;
    } buttons[] = {
        {comments, "AddCommentButton", "Add comment", "Kommentar hinzufügen"},
        {comments, "DeleteAllButton", "Delete all", "Alle löschen"},
        {comments, "DrawFreeHandToggle", "Draw freehand", "Freihand zeichnen"},
        {markup, "UndoButton", "Undo", "Rückgängig"},
        {markup, "CloseMarkup", "Close", "Schließen"},
    };
    for (const auto& row : buttons) {
        EXPECT_EQ(text(row.panel, row.name), row.english) << row.name;
    }
    auto* input = comments->findChild<QLineEdit*>("InputComment");
    ASSERT_NE(input, nullptr);
    const QString englishTitle = markup->PanelTitle->text();
    EXPECT_TRUE(englishTitle.startsWith("Markup (")) << englishTitle.toStdString();

    shell::TranslationManager::SetLanguage("de");
    for (const auto& row : buttons) {
        EXPECT_EQ(text(row.panel, row.name), row.german) << row.name;
    }
    EXPECT_EQ(input->placeholderText().toStdString(), "Kommentar eingeben…");
    EXPECT_EQ(markup->PanelTitle->text(), QString(englishTitle).replace("Markup (", "Markierung ("))
        << "the markup's name stays as it is";
    EXPECT_EQ(markup->UndoButton->toolTip().toStdString(), "Rückgängig");
    // The longer German captions widen the comments dock: with room on the screen its panel is not scrolled
    // sideways.
    QScrollArea* scroll = ScrollOf(*comments);
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(run.RunUntil([&] {
        return scroll->viewport()->width() >= comments->minimumSizeHint().width();
    })) << scroll->viewport()->width()
        << " for " << comments->minimumSizeHint().width();

    shell::TranslationManager::SetLanguage("en");
    for (const auto& row : buttons) {
        EXPECT_EQ(text(row.panel, row.name), row.english) << row.name;
    }
    EXPECT_EQ(markup->PanelTitle->text(), englishTitle);
}

// At 1280 by 800, the comments, markup and custom attributes panels each opened beside the attributes panel
// have the height of their content (up to half the window's), not a strip under the attributes panel.
TEST(PanelsBesideTheViewUiTest, APanelOpenedBesideAnotherHasTheHeightOfItsContent) {
    shell::TranslationManager::SetLanguage("de");
    test::SampleWindowRun run("qzr-panel-height");
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    const QRect screen = run.Window().screen()->availableGeometry();
    const QSize size = QSize(1280, 800).boundedTo(screen.size());
    run.Window().setGeometry(QRect(screen.topLeft(), size));
    ASSERT_TRUE(run.RunUntil([&] { return run.Window().size() == size; }));
    auto* attributes = run.Window().findChild<QDockWidget*>("AttributesDock");
    ASSERT_NE(attributes, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return attributes->isVisible(); }));
    const struct {
        const char* header;
        const char* button;
        const char* dock;
    } panels[] = {{"HeaderMarkup", "ShowMarkupPanel", "MarkupDock"},
                  {"HeaderComments", "ShowCommentsPanel", "CommentsDock"},
                  {"HeaderGeneral", "ShowCustomAttributePanel", "CustomAttributesDock"}};
    for (const auto& panel : panels) {
        SCOPED_TRACE(panel.dock);
        auto* dock = run.Window().findChild<QDockWidget*>(panel.dock);
        ASSERT_NE(dock, nullptr);
        if (!FindShown(run, panel.button)) {
            ASSERT_NO_FATAL_FAILURE(Click(run, panel.header));
        }
        ASSERT_NO_FATAL_FAILURE(Click(run, panel.button));
        ASSERT_TRUE(run.RunUntil([&] { return dock->isVisible(); }));
        auto* scroll = qobject_cast<QScrollArea*>(dock->widget());
        ASSERT_NE(scroll, nullptr);
        const auto wanted = [&] {
            return std::min(scroll->widget()->sizeHint().height(), run.Window().height() / 2);
        };
        EXPECT_TRUE(run.RunUntil([&] { return scroll->height() + 2 >= wanted(); }))
            << scroll->height() << " px high for " << wanted() << " px of content";
        EXPECT_LE(run.Window().height(), size.height()) << "the window grew";
        dock->close();
        ASSERT_TRUE(run.RunUntil([&] { return !dock->isVisible(); }));
    }
    shell::TranslationManager::SetLanguage("en");
}

INSTANTIATE_TEST_SUITE_P(Languages, ScaledPanelsUiTest, ::testing::Values("en", "de"));

}  // namespace
}  // namespace qzr::app
