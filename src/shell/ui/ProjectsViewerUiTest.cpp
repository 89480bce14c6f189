// The start screen's project list: which projects it lists in which order, how a line shows a project's
// state, and removing a project with its confirmation.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>

#include "model/projects/CachedProjectManager.h"
#include "model/projects/ProjectCacheLoader.h"
#include "model/projects/RecentProjectManager.h"
#include "platform/PlatformInstaller.h"
#include "platform/auth/AuthenticationManager.h"
#include "platform/settings/StoredSettings.h"
#include "shell/localization/TranslationManager.h"
#include "shell/ui/CacheProjectOptionsViewer.h"
#include "shell/ui/ProjectsViewer.h"
#include "shell/ui/SetLanguageDropdown.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "shell/ui/StartScreen.h"
#include "shell/ui/StartScreenParts.h"

namespace qzr::shell {
namespace {

namespace fs = std::filesystem;
using model::projects::ProjectFlags;

// Passing the name through ConvertToDownloadUrl gives the spelling under which the list keeps a
// project, so the expected paths can be compared as plain strings.
std::string Url(const std::string& name) {
    // Nothing answers on the discard port, so background checks end at once.
    return model::projects::ProjectCacheLoader::ConvertToDownloadUrl("http://127.0.0.1:9/" + name);
}

// The tests talk to the program through process-wide instances, so the fixture swaps in fresh ones
// for each test and takes them away afterwards. Everything a test saves lies under one temporary
// folder.
class ProjectsViewerUiTest : public ::testing::Test {
protected:
    // Runs before the test body, so the settings and the project cache already point into the
    // temporary folder when a StartScreen is built.
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder. The removal on the next line clears what a crashed run with the same id may have
        // left behind.
        home = fs::temp_directory_path() / ("qzr-projects-ui-" + std::to_string(::getpid()));
        fs::remove_all(home);
        platform::StoredSettings::SetCurrent(
            std::make_shared<platform::StoredSettings>(home / "settings.json"));
        model::projects::CachedProjectManager::SetInstance(
            std::make_unique<model::projects::CachedProjectManager>(home / "ProjectCache"));
        platform::AuthenticationManager::SetInstance(nullptr);
    }
    // A test's StartScreen is a local variable and is gone before this runs, so no list still uses
    // the instances dropped here. The folder goes last, after the objects that were given paths
    // inside it.
    void TearDown() override {
        platform::AuthenticationManager::SetInstance(nullptr);
        model::projects::CachedProjectManager::SetInstance(nullptr);
        platform::StoredSettings::SetCurrent(nullptr);
        fs::remove_all(home);
    }
    // A saved copy as the cached projects find it (its files are not needed for the list).
    void Save(const std::string& url, const std::string& folder) const {
        // The folder name is only a place to put the copy; the project is recognised by the
        // address inside. Save(Url("both"), "1") writes ProjectCache/1/projectCache with the
        // address of "both".
        const fs::path directory = home / "ProjectCache" / folder;
        fs::create_directories(directory);
        // The address goes into the JSON text unescaped, so it must hold no quotes or backslashes.
        // The temporary stream closes at the end of the statement, which puts the file on disk
        // before a list reads it.
        std::ofstream(directory / "projectCache") << R"({"ProjectUrl": ")" << url << R"("})";
        std::ofstream(directory / "projectCacheMapping") << R"({"Links": []})";
    }

    // The program's one application object, made by the first test that needs it.
    QApplication& application = shell::testing::App();
    // Root of all files of one test: settings.json and the ProjectCache folder.
    fs::path home;
};

// Covers the list's content and order, stopping a check, copying a path and the line template, all
// on one StartScreen. The later steps build on the state the earlier ones leave.
TEST_F(ProjectsViewerUiTest, RecentProjectsComeFirstThenSavedOnesEachOnce) {
    auto& recent = model::projects::RecentProjectManager::Instance();
    recent.AddProject(Url("older"));
    recent.AddProject(Url("both"));
    Save(Url("both"), "1");
    Save(Url("saved-only"), "2");
    // The list is filled while the screen is built, so the recent projects and saved copies have
    // to exist before this line.
    StartScreen start([](const std::string&) { return false; }, platform::RegisteredRequestHandlers(),
                      testing::StartScreenServices());
    ProjectsViewer& list = *start.Projects();
    // "both" was added after "older" and so stands before it: the latest project leads. It is also
    // saved, yet it appears once, at its recent place; "saved-only" follows because no recent
    // entry names it.
    EXPECT_EQ(list.Paths(), (std::vector<std::string>{Url("both"), Url("older"), Url("saved-only")}));
    ASSERT_NE(list.Line(Url("both")), nullptr);
    // The two sources are merged into one line: "both" comes from the recent projects but still
    // carries the Cached flag of its saved copy.
    EXPECT_TRUE(model::projects::HasFlag(list.Line(Url("both"))->Flags(), ProjectFlags::Cached));
    EXPECT_FALSE(model::projects::HasFlag(list.Line(Url("older"))->Flags(), ProjectFlags::Cached));
    // The same folder written without its final slash is the same project.
    EXPECT_EQ(list.Line("http://127.0.0.1:9/both"), list.Line(Url("both")));

    // Removing a project while its check runs stops the check.
    EXPECT_TRUE(list.IsChecking(Url("older")));
    // RemoveProject acts at once, without the question DeleteModel asks. The check was seen
    // running just before; otherwise the next expectation would also pass if no check had ever
    // begun.
    list.RemoveProject(Url("older"));
    EXPECT_FALSE(list.IsChecking(Url("older")));
    EXPECT_EQ(list.Line(Url("older")), nullptr);

    // The copy-path button puts the folder into the path field.
    ProjectLineItem* line = list.Line(Url("saved-only"));
    // The action buttons take the place of the menu button, so the menu is opened before the copy
    // button is used.
    QTest::mouseClick(line->MenuButton, Qt::LeftButton);
    // This test does not show the window, so isVisible() would be false for each widget.
    // isHidden() reads the widget's own state and works without a window on screen.
    EXPECT_TRUE(line->MenuButton->isHidden());
    QTest::mouseClick(line->CloneButton, Qt::LeftButton);
    EXPECT_EQ(start.findChild<QLineEdit*>("PathInput")->text().toStdString(),
              "http://127.0.0.1:9/saved-only/");

    // Every line of the next refresh is made from the list's line template.
    int made = 0;
    // The lines made so far came from the former template; replacing it changes nothing until
    // Refresh builds the lines anew. The lambda counts through a reference, so `made` must live as
    // long as the template can be called.
    list.ProjectTemplate = [&](QWidget* owner) {
        ++made;
        auto* made_line = new ProjectLineItem(owner);
        // A dynamic property marks the line, so the test can recognise it later without a class of
        // its own.
        made_line->setProperty("fromTemplate", true);
        return made_line;
    };
    list.Refresh();
    // The three lines are "both", "older" and "saved-only". RemoveProject took away only the line
    // of "older"; the recent projects still name it, so the refresh lists it again.
    EXPECT_EQ(made, 3);
    EXPECT_TRUE(list.Line(Url("both"))->property("fromTemplate").toBool());
}

// Drives single lines directly through UpdateFlags, outside the list, so that no background check
// changes their flags in between.
TEST_F(ProjectsViewerUiTest, ALineShowsItsStateWithMarksButtonsAndText) {
    StartScreen start([](const std::string&) { return false; }, platform::RegisteredRequestHandlers(),
                      testing::StartScreenServices());
    ProjectLineItem line(&start);
    line.Initialize(start.Projects(), Url("plant"), ProjectFlags::None);
    using F = ProjectFlags;
    // One row of the table: the flags put in, the six marks expected, the three buttons expected
    // and the status word.
    struct Case {
        F flags;
        bool online, cached, outdated, invalid, loading, login;
        bool download, clearLocal, clone;
        const char* status;
    };
    // A saved copy hides the download button until it is outdated, when the button returns as a
    // refresh. NotCompatible takes download and copy away and turns "local" into "invalid", but
    // the saved copy can still be removed. Loading hides the other marks checked here and sets the
    // status word, while the buttons still follow the saved copy.
    const Case cases[] = {
        {F::None, true, false, false, false, false, false, true, false, true, "stream"},
        {F::Cached, false, true, false, false, false, false, false, true, true, "local"},
        {F::Cached | F::Outdated, false, true, true, false, false, false, true, true, true, "local"},
        {F::Cached | F::Outdated | F::NotCompatible, false, true, true, true, false, false, false, true,
         false, "invalid"},
        {F::Invalid | F::AuthenticationNeeded, true, false, false, true, false, true, false, false, false,
         "invalid"},
        {F::Loading | F::Cached, false, false, false, false, true, false, false, true, true, "loading"},
    };
    // One line goes through all rows in turn, so UpdateFlags must also take back what the row
    // before had shown. The Loading row, for example, follows one with the online and invalid
    // marks on.
    for (const Case& c : cases) {
        line.UpdateFlags(c.flags);
        const auto shown = [](const QWidget* w) { return !w->isHidden(); };
        // The number of the combined flags names the failing row in the test output.
        const std::string name = std::to_string(static_cast<unsigned>(c.flags));
        EXPECT_EQ(shown(line.OnlineIcon), c.online) << name;
        EXPECT_EQ(shown(line.CachedIcon), c.cached) << name;
        EXPECT_EQ(shown(line.OutdatedIcon), c.outdated) << name;
        EXPECT_EQ(shown(line.InvalidIcon), c.invalid) << name;
        EXPECT_EQ(shown(line.LoadingIcon), c.loading) << name;
        // The table makes no promise about the login mark while a project is loading.
        if (!c.loading) {
            EXPECT_EQ(shown(line.AuthenticateIcon), c.login) << name;
        }
        EXPECT_EQ(shown(line.DownloadButton), c.download) << name;
        EXPECT_EQ(shown(line.ClearLocalButton), c.clearLocal) << name;
        EXPECT_EQ(shown(line.CloneButton), c.clone) << name;
        EXPECT_EQ(line.StatusText->text().toStdString(), c.status) << name;
        // The address is a web address in each row, so the folder mark must stay off whatever the
        // flags are.
        EXPECT_TRUE(line.FolderIcon->isHidden()) << name;
    }
    // A package in a folder of this device is read where it lies: the folder mark, not the web one.
    ProjectLineItem folder(&start);
    // No flag is set, yet the status is "local" and not "stream": the file address alone decides
    // it.
    folder.Initialize(start.Projects(), "file:///srv/plants/plant/", ProjectFlags::None);
    EXPECT_FALSE(folder.FolderIcon->isHidden());
    EXPECT_TRUE(folder.OnlineIcon->isHidden());
    EXPECT_EQ(folder.StatusText->text().toStdString(), "local");
    // With a saved copy the saved mark replaces the folder mark, so only one of the two tells
    // where the package is read from.
    folder.UpdateFlags(ProjectFlags::Cached);
    EXPECT_TRUE(folder.FolderIcon->isHidden());
    EXPECT_FALSE(folder.CachedIcon->isHidden());
    // Every mark is a picture or a sign its font draws: no box for a missing glyph.
    for (const QLabel* mark : {folder.OnlineIcon, folder.FolderIcon, folder.CachedIcon, folder.OutdatedIcon,
                               folder.InvalidIcon, folder.LoadingIcon, folder.AuthenticateIcon}) {
        // A mark with a picture needs no glyph; only marks drawn as text are looked up in their
        // font.
        if (!mark->pixmap().isNull()) {
            continue;
        }
        const QFontMetrics metrics(mark->font());
        // toUcs4 gives whole code points. Going through the QString itself would split a sign
        // above U+FFFF into two halves, and neither could be looked up.
        for (const char32_t c : mark->text().toUcs4()) {
            EXPECT_TRUE(metrics.inFontUcs4(c))
                << mark->objectName().toStdString() << " U+" << std::hex << static_cast<unsigned>(c);
        }
    }
}

// Answers the same question twice, first No and then Yes. The order matters, because after Yes
// there is no project left to ask about.
TEST_F(ProjectsViewerUiTest, RemovingAProjectAsksFirstAndForgetsItOnlyOnYes) {
    model::projects::RecentProjectManager::Instance().AddProject(Url("plant"));
    auto* authentication = platform::AuthenticationManager::Instance();
    // The credentials are stored under the same address as the project, which is how the removal
    // finds them.
    authentication->AddProject(Url("plant"), {"ann", "s3cret", std::nullopt});
    StartScreen start([](const std::string&) { return false; }, platform::RegisteredRequestHandlers(),
                      testing::StartScreenServices());
    start.show();
    ProjectsViewer& list = *start.Projects();
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        // The call returns before there is an answer; the question box turns up later as a child
        // of the start screen, hence the wait below.
        list.DeleteModel(Url("plant"));
        QMessageBox* box = nullptr;
        // The condition stores the box it finds, so the wait ends as soon as the pointer is not
        // null. ASSERT leaves the test on a timeout, before the null pointer would be used.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return (box = start.findChild<QMessageBox*>("Confirmation")); }, 30000));
        EXPECT_EQ(box->text(), "Do you really want to remove this Project?");
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Yes));
        QTest::mouseClick(box->button(answer), Qt::LeftButton);
        // Carries out pending deferred deletions now. Otherwise the box of the No round could
        // still be a child of the screen, and the Yes round would find that one.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The line, the recent entry and the credentials must agree: all three stay after No and
        // all three are gone after Yes.
        const bool listed = list.Line(Url("plant")) != nullptr;
        EXPECT_EQ(listed, answer == QMessageBox::No);
        EXPECT_EQ(model::projects::RecentProjectManager::Instance().GetRecentProjects().empty(),
                  answer == QMessageBox::Yes);
        // Its stored credentials go with it.
        EXPECT_EQ(authentication->GetProjectsAuthenticationData().count(Url("plant")),
                  answer == QMessageBox::No ? 1u : 0u);
    }
}

TEST_F(ProjectsViewerUiTest, TheSmallPartsOfTheStartScreenAnswerAsTheyShould) {
    StartScreen start([](const std::string&) { return false; }, platform::RegisteredRequestHandlers(),
                      testing::StartScreenServices());
    // Fixed size, so that the click at (5, 5) further down lands in a corner, beside the help.
    start.resize(480, 320);
    start.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&start));

    // No comes first and leaves WasCanceled() true, so the Yes round also proves that an earlier
    // cancel does not stick.
    LocalModelPrompt& prompt = *start.LocalModelPopup();
    for (const bool yes : {false, true}) {
        prompt.Show();
        EXPECT_TRUE(prompt.IsWaitingForInput());
        QTest::mouseClick(yes ? prompt.YesButton : prompt.NoButton, Qt::LeftButton);
        EXPECT_FALSE(prompt.IsWaitingForInput());
        EXPECT_EQ(prompt.WasCanceled(), !yes);
        prompt.Hide();
    }

    // The help is opened three times because each way of closing it, a click on it, a click beside
    // it and Escape, needs it open first.
    QTest::mouseClick(start.findChild<QPushButton*>("HelpButton"), Qt::LeftButton);
    HelpViewController& help = *start.Help();
    EXPECT_TRUE(help.isVisible());
    EXPECT_TRUE(help.HelpPanelMedium->isVisible()) << "a desktop display gets the medium panel";
    EXPECT_FALSE(help.HelpPanelSmall->isVisible());
    QTest::mouseClick(&help, Qt::LeftButton);
    EXPECT_FALSE(help.isVisible());
    // A click beside the help closes it; so does Escape.
    QTest::mouseClick(start.findChild<QPushButton*>("HelpButton"), Qt::LeftButton);
    ASSERT_TRUE(help.isVisible());
    QTest::mouseClick(&start, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(help.isVisible());
    QTest::mouseClick(start.findChild<QPushButton*>("HelpButton"), Qt::LeftButton);
    ASSERT_TRUE(help.isVisible());
    // The key goes to the path field and not to the help, so Escape has to work while the focus is
    // elsewhere.
    QTest::keyClick(start.findChild<QLineEdit*>("PathInput"), Qt::Key_Escape);
    EXPECT_FALSE(help.isVisible());

    // The offset is the field's width less the text's width: a text 200 pixels wide in this 60
    // pixel field starts at -140, which leaves its last 60 pixels in view.
    DynamicTextWidth text(&start);
    text.setGeometry(0, 0, 60, 20);
    text.setText("/data/plants/north/unit-7/area-12/");
    EXPECT_LT(text.TextOffset(), 0) << "a long path shows its end";
    EXPECT_EQ(text.TextOffset(), 60 - text.fontMetrics().horizontalAdvance(text.text()));
    // A text that fits starts at 0; the spare room does not push it to the right.
    text.setText("/a/");
    EXPECT_EQ(text.TextOffset(), 0);
}

// The user picks German in the start screen's language list: the screen, its project list and its dialogs
// show German texts at once, and the pick is the user's choice.
TEST_F(ProjectsViewerUiTest, TheStartScreenFollowsTheLanguagePickedInItsList) {
    // The language and the user's choice are static state that the fixture does not reset, so the
    // test sets its own starting point.
    shell::TranslationManager::SetLanguage("en");
    shell::TranslationManager::SetIsLanguageSetByUser(false);
    model::projects::RecentProjectManager::Instance().AddProject(Url("plant"));
    Save(Url("plant"), "1");
    StartScreen start([](const std::string&) { return false; }, platform::RegisteredRequestHandlers(),
                      testing::StartScreenServices());
    start.resize(900, 500);
    start.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&start));
    // These pointers are kept across the language change, so the later checks prove that the
    // existing widgets change their texts, not that new ones are built.
    auto* open = start.findChild<QPushButton*>("LoadOnlineButton");
    auto* save = start.findChild<QPushButton*>("LoadOfflineButton");
    ProjectLineItem* line = start.Projects()->Line(Url("plant"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(open->text(), "Open");
    EXPECT_EQ(save->text(), "Save to device and open");
    EXPECT_EQ(line->ClearLocalButton->text(), "Remove saved copy");
    // The line's state word (it may still be checking the package).
    const QString state = line->StatusText->text();
    EXPECT_TRUE(state == "loading" || state == "local") << state.toStdString();

    auto* languages = start.findChild<shell::SetLanguageDropdown*>("LanguageList");
    ASSERT_NE(languages, nullptr);
    EXPECT_EQ(languages->currentText(), "English");
    // The key press goes the way a user's pick goes, which is why IsLanguageSetByUser() must turn
    // true. German is the entry right after English.
    languages->setFocus();
    QTest::keyClick(languages, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(shell::TranslationManager::CurrentLanguage(), "German");
    EXPECT_TRUE(shell::TranslationManager::IsLanguageSetByUser());
    EXPECT_EQ(open->text(), "Öffnen");
    EXPECT_EQ(save->text(), "Auf Gerät speichern und öffnen");
    EXPECT_EQ(start.findChild<QLineEdit*>("PathInput")->placeholderText(),
              "Ordner oder Webadresse eines Modellpakets");
    EXPECT_EQ(line->ClearLocalButton->text(), "Gespeicherte Kopie entfernen");
    // The check may end while the events are processed, so both state words are possible here;
    // "lokal" is expected only once loading is over.
    if (line->StatusText->text() != "wird geladen") {
        EXPECT_EQ(line->StatusText->text(), "lokal") << "the line's state word";
    }
    // Holds for both state words, as neither German word equals an English one.
    EXPECT_NE(line->StatusText->text(), state) << "the state word follows the language";
    EXPECT_EQ(start.CacheOptionsPanel()->OkButton->text(), "OK");
    EXPECT_EQ(start.CacheOptionsPanel()->CancelButton->text(), "Abbrechen");
    EXPECT_GE(save->width(), save->sizeHint().width()) << "the longer German text fits";
    // With the environment variable set to a file path, the German screen is also saved there as a
    // picture; without it the step is skipped.
    if (const char* shot = std::getenv("QZR_START_SCREEN_SHOT")) {
        start.grab().save(shot);
    }

    // Puts the static language state back for the tests that follow, and shows on the way that the
    // open widgets also follow a change made in code.
    shell::TranslationManager::SetLanguage("en");
    shell::TranslationManager::SetIsLanguageSetByUser(false);
    EXPECT_EQ(open->text(), "Open");
    EXPECT_EQ(languages->currentText(), "English");
}

}  // namespace
}  // namespace qzr::shell
