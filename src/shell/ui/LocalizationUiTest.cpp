/*
 * Checks the quit question's texts and layout as the language changes. AskToQuit opens the
 * question and collects its labels and buttons; the tests then switch the language while it stays
 * open and read those same widgets again, so a box that was rebuilt instead of updated would break
 * them. The language and the quit action are class-wide, which is why the fixture sets and
 * restores them around each test. The scale test starts its own program again as a child process,
 * because the scale has to be set before the application exists.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>

#include <cstdlib>
#include <string>

#include "engine/scene/SceneObject.h"
#include "shell/localization/LocalizationTable.h"
#include "shell/localization/TranslationManager.h"
#include "shell/ui/CloseMessageManager.h"
#include "shell/ui/FontSwitcher.h"
#include "shell/ui/SetLanguageDropdown.h"
#include "shell/ui/ShellUiTestSupport.h"

namespace qzr::shell {
namespace {

// The pointers belong to the box and are valid as long as it exists. A null yes means that no
// visible question was found.
struct QuitQuestion {
    QLabel* title = nullptr;
    QLabel* message = nullptr;
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
};

// The quit question as the user meets it: the window's close asks, the box opens on the screen canvas.
QuitQuestion AskToQuit(testing::ShellHost& host, CloseMessageManager& quit) {
    // False holds the closing back while the question is put to the user. The box appears during
    // the frames that follow, not within this call.
    EXPECT_FALSE(quit.HandleWantsToQuit());
    host.Frames(2);
    QuitQuestion question;
    for (QPushButton* button : host.window->findChildren<QPushButton*>("YesButton")) {
        if (button->isVisible()) {
            // The other three widgets are looked up from the visible button's own panel, so all
            // four come from one box even if hidden boxes use the same names.
            QWidget* panel = button->parentWidget();
            question.yes = button;
            question.no = panel->findChild<QPushButton*>("NoButton");
            question.title = panel->findChild<QLabel*>("Title");
            question.message = panel->findChild<QLabel*>("Message");
        }
    }
    return question;
}

class LocalizationUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        TranslationManager::SetCurrentLanguage("English");
        TranslationManager::SetIsLanguageSetByUser(false);
        // An empty action stands in for the real quit, so a confirmed question cannot end the test
        // program.
        CloseMessageManager::SetPlatformQuit([] {});
    }
    void TearDown() override {
        CloseMessageManager::SetPlatformQuit({});
        TranslationManager::SetCurrentLanguage("English");
        TranslationManager::SetIsLanguageSetByUser(false);
    }
};

TEST_F(LocalizationUiTest, TheOpenQuitQuestionIsShownAgainInTheLanguageTheUserPicks) {
    // Declared first and therefore destroyed last: the quit component's lambda refers to it.
    testing::ShellHost host;
    engine::SceneObject* shell = engine::SceneObject::Create("Shell");
    auto* quit = shell->AddComponent<CloseMessageManager>(
        testing::MessageBoxes(), [&] { return &host.executor; }, nullptr);
    auto* switcher = shell->AddComponent<FontSwitcher>();
    auto* languages = new SetLanguageDropdown(host.window.get());
    languages->move(8, 8);
    languages->show();
    host.Frames(1);

    const QuitQuestion question = AskToQuit(host, *quit);
    ASSERT_NE(question.yes, nullptr) << "the quit question is open";
    EXPECT_EQ(question.title->text(), "Quit");
    EXPECT_EQ(question.message->text(), "Do you really want to quit?");
    EXPECT_EQ(question.yes->text(), "Yes");
    EXPECT_EQ(question.no->text(), "No");

    // The list offers the table's languages but never "Debug"; showing it is no choice of the user's.
    ASSERT_EQ(languages->count(), 2);
    EXPECT_EQ(languages->itemText(0), "English");
    // Each by its own name.
    EXPECT_EQ(languages->itemText(1), "Deutsch");
    EXPECT_EQ(languages->currentText(), "English");
    EXPECT_FALSE(TranslationManager::IsLanguageSetByUser());

    languages->setFocus();
    // On a closed combo box the Down key moves to the next row, from "English" to "Deutsch", and
    // counts as the user's act. The manager knows that language as "German", not by the name in
    // the list.
    QTest::keyClick(languages, Qt::Key_Down);
    host.Frames(1);
    EXPECT_EQ(TranslationManager::CurrentLanguage(), "German");
    EXPECT_TRUE(TranslationManager::IsLanguageSetByUser());
    EXPECT_EQ(question.title->text(), "Beenden");
    EXPECT_EQ(question.message->text(), "Wollen Sie das Programm wirklich beenden?");
    EXPECT_EQ(question.yes->text(), "Ja");
    EXPECT_EQ(question.no->text(), "Nein");
    EXPECT_EQ(switcher->Families().front(), "DejaVu Sans");
    EXPECT_EQ(QApplication::font().families().front(), "DejaVu Sans");
    EXPECT_EQ(QFontInfo(question.title->font()).family(), "DejaVu Sans");

    // A configuration loaded now keeps the user's choice.
    ApplyConfigurationLanguage(std::string("en"));
    EXPECT_EQ(question.no->text(), "Nein");

    // The Debug language shows every text in brackets, and the list its first row.
    TranslationManager::SetLanguage("debug");
    host.Frames(1);
    EXPECT_EQ(question.yes->text(), "[Yes]");
    EXPECT_EQ(languages->currentText(), "English");

    // Closing may delete the button, which would leave question.no dangling. The guarded pointer
    // turns null in that case and can still be tested.
    const QPointer<QPushButton> no = question.no;
    QTest::mouseClick(question.no, Qt::LeftButton);
    host.Frames(2);
    EXPECT_TRUE(no.isNull() || !no->isVisible()) << "the answer closes the box";
    EXPECT_FALSE(quit->QuestionRunning());
    // Deleting the list takes it out of its parent window, so the window does not delete it a
    // second time.
    delete languages;
}

// Where the button's text is drawn: the columns of the grabbed button that hold text-coloured pixels.
struct Ink {
    int left = -1;
    int right = -1;
};

// Scans each column from left to right and stops at its first text-coloured pixel: left keeps the
// first such column and right the last. Both stay at -1 when nothing matches.
Ink InkOf(QPushButton* button) {
    const QImage image = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor text = button->palette().color(QPalette::ButtonText);
    Ink ink;
    for (int x = 0; x < image.width(); ++x) {
        // Just the middle half of the height is read, rows 15 to 44 of 60, so that the frame at
        // the top and bottom is not taken for text.
        for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y) {
            const QColor pixel = image.pixelColor(x, y);
            const int distance = std::abs(pixel.red() - text.red()) + std::abs(pixel.green() - text.green()) +
                                 std::abs(pixel.blue() - text.blue());
            // The three channel differences are added up, which admits softened edges of letters:
            // 30 off in each channel makes 90 and counts, 50 off makes 150 and does not.
            if (distance < 120) {
                ink.left = ink.left < 0 ? x : ink.left;
                ink.right = x;
                break;
            }
        }
    }
    return ink;
}

// At twice the scale, both answers of the quit question show their whole text in every language.
TEST_F(LocalizationUiTest, BothQuitButtonsShowTheirWholeTextAtTwiceTheScale) {
    // The child goes through this same check and reaches the measurements below because no
    // application exists there yet when the test begins.
    if (QApplication::instance() != nullptr) {
        // The scale is fixed when the application starts: run this test alone in a program of its own.
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_SCALE_FACTOR", "2");
        child.setProcessEnvironment(environment);
        // The child's output goes straight to this program's, so its failed expectations can be
        // read here.
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        // The filter repeats the test's name as text. Renaming the test without changing it would
        // start a child that runs no measurement.
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=LocalizationUiTest.BothQuitButtonsShowTheirWholeTextAtTwiceTheScale"});
        ASSERT_TRUE(child.waitForFinished(120000));
        EXPECT_EQ(child.exitCode(), 0);
        return;
    }
    // Must come before the host is made, since Qt reads the variable when the application is
    // constructed.
    setenv("QT_SCALE_FACTOR", "2", 1);
    testing::ShellHost host(800, 600);
    ASSERT_DOUBLE_EQ(host.window->devicePixelRatioF(), 2.0);
    auto* quit = engine::SceneObject::Create("Shell")->AddComponent<CloseMessageManager>(
        testing::MessageBoxes(), [&] { return &host.executor; }, nullptr);
    const QuitQuestion question = AskToQuit(host, *quit);
    ASSERT_NE(question.yes, nullptr);
    for (const char* code : {"en", "de"}) {
        TranslationManager::SetLanguage(code);
        host.Frames(2);
        for (QPushButton* button : {question.yes, question.no}) {
            const QString name = button->text() + " (" + code + ")";
            const QImage image = button->grab().toImage();
            // A grabbed image counts device pixels: a button 80 wide gives an image 160 wide. The
            // ink columns are in the same unit, which is why the advance below is doubled as well.
            ASSERT_EQ(image.width(), button->width() * 2) << name.toStdString();
            EXPECT_GE(button->width(), button->sizeHint().width()) << name.toStdString();
            const Ink ink = InkOf(button);
            ASSERT_GE(ink.left, 0) << name.toStdString() << ": no text is drawn";
            // The text's width at this scale, and margins left of and right of it inside the button.
            const int advance = button->fontMetrics().horizontalAdvance(button->text()) * 2;
            // The drawn letters are narrower than the advance, which includes the blank space
            // beside them, so 70 percent is enough: an advance of 100 needs at least 70 columns.
            EXPECT_GE(ink.right - ink.left + 1, advance * 7 / 10)
                << name.toStdString() << ": the text is cut";
            // Together with the next check this leaves four clear columns at each side: in an
            // image 160 wide the ink must lie within columns 4 to 155.
            EXPECT_GE(ink.left, 4) << name.toStdString();
            EXPECT_LE(ink.right, image.width() - 5) << name.toStdString();
        }
    }
    TranslationManager::SetLanguage("en");
    // Answering No ends the question while the host that serves it is still there.
    QTest::mouseClick(question.no, Qt::LeftButton);
    host.Frames(2);
}

}  // namespace
}  // namespace qzr::shell
