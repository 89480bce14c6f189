/*
 * Drives the file dialogs through real widgets in a test window and checks what comes back through
 * the chooser's callbacks. The fixture builds a small folder tree, makes settings stored inside it
 * current and names it as the last folder shown, so the dialogs open there. The dialog tests then
 * show a dialog, run a frame, take the current browser from the chooser and work it by mouse,
 * keyboard or direct calls. The last test puts a fake remote client in place of the browser, and
 * the answers then arrive inside the call that asks for them.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "engine/scene/SceneObject.h"
#include "platform/settings/MiscDataRepository.h"
#include "platform/settings/StoredSettings.h"
#include "shell/ui/DropDownList.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/ShellUiTestSupport.h"

namespace qzr::shell {
namespace {

namespace fs = std::filesystem;
using testing::ShellHost;

// A folder of workbooks, notes and a subfolder, and stored settings of the test's own.
class FileChooserUiTest : public ::testing::Test {
protected:
    // The process id in the folder name keeps test processes that run at the same time apart.
    // Removing the folder first clears what an aborted run with the same id may have left, which
    // would otherwise show up in the expected listings.
    void SetUp() override {
        root = fs::temp_directory_path() / ("qzr_file_chooser_" + std::to_string(::getpid()));
        fs::remove_all(root);
        // Creates the root and Plans along with Inner. This has to come before the files, because
        // an ofstream does not create missing folders and would fail silently.
        fs::create_directories(root / "Plans" / "Inner");
        for (const char* name :
             {"Report.XLSX", "notes.txt", "noextension", "Budget.xls", "Plans/Area.xlsx"}) {
            std::ofstream(root / name) << "x";
        }
        // The settings file lies in the very folder the dialogs list, so a dialog without a type
        // filter shows it too, while the xlsx and xls filters leave it out.
        platform::StoredSettings::SetCurrent(
            std::make_shared<platform::StoredSettings>(root / "settings.json"));
        // The listings expected below depend on this: it is the folder a dialog starts in when the
        // test has not shown another one.
        platform::MiscDataRepository::SetLastFileBrowserPath(root.string());
    }
    // The current settings are shared by the whole process, so they are let go before their folder
    // is deleted and do not reach the next test.
    void TearDown() override {
        platform::StoredSettings::SetCurrent(nullptr);
        fs::remove_all(root);
    }

    // Reads the browser's own entries in their order; Shown reads the rows of the list widget
    // instead.
    static std::vector<std::string> Listed(FileBrowser& browser) {
        std::vector<std::string> names;
        for (const FileButton& button : browser.fileButtons()) {
            names.push_back(button.text);
        }
        return names;
    }
    // Leaves out hidden rows, so the result is what the user sees while a search narrows the list.
    static std::vector<std::string> Shown(FileBrowser& browser) {
        std::vector<std::string> names;
        for (int i = 0; i < browser.fileContent->count(); ++i) {
            if (!browser.fileContent->item(i)->isHidden()) {
                names.push_back(browser.fileContent->item(i)->text().toStdString());
            }
        }
        return names;
    }
    // Expects exactly one row with this text. A failed assertion here ends only this helper, and
    // the calling test runs on.
    static void Click(FileBrowser& browser, const std::string& name) {
        const auto items = browser.fileContent->findItems(QString::fromStdString(name), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name;
        // A row's rectangle is in viewport coordinates, so the row must be scrolled into view
        // first; otherwise the click could land outside the visible area and hit nothing.
        browser.fileContent->scrollToItem(items[0]);
        const QRect rect = browser.fileContent->visualItemRect(items[0]);
        QTest::mouseClick(browser.fileContent->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }

    fs::path root;
};

TEST_F(FileChooserUiTest, AnOpenDialogListsFoldersAndMatchingFilesAndHandsBackTheClickedOne) {
    ShellHost host(900, 640);
    FileChooserManager chooser;
    std::vector<std::string> chosen;
    int cancelled = 0;
    chooser.Show(OpenSaveEnum::Open, "xlsx|xls",
                 FileChooserManager::StringCallback([&](const std::string& p) { chosen.push_back(p); }),
                 [&] { ++cancelled; });
    host.Frame();
    // Refers to the first dialog's browser only. Once that dialog is answered, the next one's
    // browser is fetched from the chooser again.
    FileBrowser& browser = *chooser.CurrentFileBrowser();
    // Folders come first, whatever the filter. Report.XLSX matches "xlsx" because case is ignored,
    // while notes.txt and noextension drop out.
    EXPECT_EQ(Listed(browser), (std::vector<std::string>{"Plans", "Budget.xls", "Report.XLSX"}));
    // Two extensions plus the "All" entry in front give three. An open dialog starts on "All",
    // which here still means the listed types only.
    ASSERT_EQ(browser.TypeSelector().FileTypeDropDown->count(), 3);
    EXPECT_EQ(browser.TypeSelector().FileTypeDropDown->itemText(0), "All");
    EXPECT_EQ(browser.TypeSelector().FileTypeDropDown->itemText(1), "*.xlsx");
    EXPECT_EQ(browser.TypeSelector().FileTypeDropDown->itemText(2), "*.xls");
    EXPECT_EQ(browser.TypeSelector().FileTypeDropDown->currentIndex(), 0);
    EXPECT_TRUE(testing::ShowsText(host.window.get(), "Open file"));
    EXPECT_TRUE(testing::DrawsSomething(host.Grab(), browser.window->geometry()));

    // Only one dialog at a time; the first keeps working.
    EXPECT_THROW(chooser.Show(OpenSaveEnum::Open, "qzr",
                              FileChooserManager::StringCallback([](const std::string&) {})),
                 base::InvalidOperationError);

    // A folder is entered and is no choice; the folder panel leads back up.
    Click(browser, "Plans");
    EXPECT_EQ(browser.currentPath, (root / "Plans").string());
    EXPECT_EQ(Listed(browser), (std::vector<std::string>{"Inner", "Area.xlsx"}));
    EXPECT_FALSE(browser.SelectButton->isEnabled());
    // The folder panel writes folders with a trailing slash, so the parent of Plans is found as
    // the root's name plus "/".
    const auto up = browser.dirContent->findItems(QString::fromStdString(root.filename().string() + "/"),
                                                  Qt::MatchExactly);
    ASSERT_EQ(up.size(), 1);
    QTest::mouseClick(browser.dirContent->viewport(), Qt::LeftButton, Qt::NoModifier,
                      browser.dirContent->visualItemRect(up[0]).center());
    EXPECT_EQ(browser.currentPath, root.string());

    Click(browser, "Report.XLSX");
    EXPECT_EQ(browser.FilenameInput->text(), "Report.XLSX");
    ASSERT_TRUE(browser.SelectButton->isEnabled());
    QTest::mouseClick(browser.SelectButton, Qt::LeftButton);
    host.Frame();
    EXPECT_EQ(chosen, std::vector<std::string>{(root / "Report.XLSX").string()});
    EXPECT_FALSE(chooser.IsOpen());
    EXPECT_FALSE(testing::ShowsText(host.window.get(), "Open file"));

    // The next dialog starts in the folder shown last; Cancel answers through the no-callback.
    chooser.Show(OpenSaveEnum::Open, "xlsx",
                 FileChooserManager::StringCallback([&](const std::string& p) { chosen.push_back(p); }),
                 [&] { ++cancelled; });
    host.Frame();
    EXPECT_EQ(chooser.CurrentFileBrowser()->currentPath, root.string());
    // With a single extension there is nothing to choose between, so the type list is disabled.
    EXPECT_FALSE(chooser.CurrentFileBrowser()->TypeSelector().FileTypeDropDown->isEnabled());
    QTest::keyClick(chooser.CurrentFileBrowser()->fileContent, Qt::Key_Escape);
    host.Frame();
    EXPECT_EQ(cancelled, 1);
    // Still the one path from the first dialog: cancelling must not call the yes-callback as well.
    EXPECT_EQ(chosen.size(), 1U);
    EXPECT_FALSE(chooser.IsOpen());
}

TEST_F(FileChooserUiTest, AskExtensionOffersTheListAndAnEmptyListIsRefused) {
    ShellHost host;
    FileChooserManager chooser;
    std::vector<std::string> chosen;
    int cancelled = 0;
    // Splitting " | " leaves only blanks, which count as no extension at all.
    EXPECT_THROW(chooser.AskExtension([](const std::string&) {}, {}, " | "), base::ArgumentError);
    chooser.AskExtension([&](const std::string& e) { chosen.push_back(e); }, [&] { ++cancelled; },
                         "csv|xlsx");
    host.Frame();
    EXPECT_TRUE(testing::ShowsText(host.window.get(), "xlsx"));
    // The popup is found by its scene object's name, the last part of ExtensionListTemplatePath.
    auto* list = engine::SceneObject::Find("DropDownListPopup")->GetComponent<DropDownListUIHandler>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Entries().size(), 2U);
    // Entries keep the order of the list, so index 1 of "csv|xlsx" is "xlsx".
    list->Entries()[1]->OnClick(true);
    host.Frame();
    EXPECT_EQ(chosen, std::vector<std::string>{"xlsx"});
    EXPECT_EQ(cancelled, 0);
}

TEST_F(FileChooserUiTest, AnOpenDialogTakesATypedNameButOnlyOfAFileOfItsType) {
    ShellHost host(900, 640);
    FileChooserManager chooser;
    std::vector<std::string> chosen;
    chooser.Show(OpenSaveEnum::Open, "xlsx",
                 FileChooserManager::StringCallback([&](const std::string& p) { chosen.push_back(p); }));
    host.Frame();
    FileBrowser& browser = *chooser.CurrentFileBrowser();
    // Typed as the user does: into the name field, then Return.
    const auto type = [&](const char* name) {
        // Emptying the field first keeps the previous name from running into the next one. The
        // text is compared before Return, so a field that altered the typing would be noticed
        // here.
        browser.FilenameInput->setFocus();
        browser.FilenameInput->selectAll();
        QTest::keyClick(browser.FilenameInput, Qt::Key_Backspace);
        QTest::keyClicks(browser.FilenameInput, name);
        EXPECT_EQ(browser.FilenameInput->text().toStdString(), name);
        QTest::keyClick(browser.FilenameInput, Qt::Key_Return);
    };
    // Each name fails for one reason: notes.txt exists but has the wrong type, Missing.xlsx has
    // the right type but does not exist.
    for (const char* name : {"notes.txt", "Missing.xlsx"}) {
        type(name);
        EXPECT_TRUE(browser.ErrorAnimationRunning()) << name;
        EXPECT_TRUE(chosen.empty()) << name;
    }
    browser.FilenameInput->clear();
    // Called directly, so the empty name reaches the handler whether or not the button is enabled.
    browser.SelectButtonClicked();
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(chooser.IsOpen());
    // A typed name of a file there, in the folder shown or under a subfolder, opens it.
    type("Plans/Area.xlsx");
    ASSERT_EQ(chosen.size(), 1U);
    // Compared as paths rather than strings, so a doubled separator would make no difference.
    EXPECT_EQ(fs::path(chosen[0]), root / "Plans" / "Area.xlsx");
}

TEST_F(FileChooserUiTest, ASaveDialogAddsTheChosenTypeAndWantsATypeUnderAll) {
    ShellHost host(900, 640);
    FileChooserManager chooser;
    std::vector<std::string> chosen;
    chooser.Show(OpenSaveEnum::Save, "xlsx|xls",
                 FileChooserManager::StringCallback([&](const std::string& p) { chosen.push_back(p); }));
    host.Frame();
    FileBrowser& browser = *chooser.CurrentFileBrowser();
    EXPECT_TRUE(testing::ShowsText(host.window.get(), "Save file"));
    EXPECT_EQ(browser.SelectButton->text(), "Save");
    // Unlike an open dialog, a save dialog starts on the first real type, so a bare name already
    // gets an extension: "plan" becomes "plan.xlsx".
    EXPECT_EQ(browser.TypeSelector().FileTypeDropDown->currentText(), "*.xlsx");
    EXPECT_TRUE(testing::DrawsSomething(host.Grab(), browser.window->geometry()));
    browser.FilenameInput->setFocus();
    QTest::keyClicks(browser.FilenameInput, "plan");
    EXPECT_EQ(browser.SelectedPath(), (root / "plan.xlsx").string());
    browser.TypeSelector().FileTypeDropDown->setCurrentIndex(0);  // All
    // Switching to "All" takes the extension off but leaves the dot, so typing "xls" next
    // completes the name to "plan.xls".
    EXPECT_EQ(browser.FilenameInput->text(), "plan.");
    // A name without one of the types is not saved under "All": the user names the type.
    EXPECT_FALSE(browser.SelectButton->isEnabled());
    QTest::keyClick(browser.FilenameInput, Qt::Key_Return);
    EXPECT_TRUE(browser.ErrorAnimationRunning());
    QTest::keyClicks(browser.FilenameInput, "xls");
    QTest::keyClick(browser.FilenameInput, Qt::Key_Return);
    host.Frame();
    EXPECT_EQ(chosen, std::vector<std::string>{(root / "plan.xls").string()});
}

TEST_F(FileChooserUiTest, AFolderDialogEntersFoldersAndChoosesTheCurrentOne) {
    ShellHost host(900, 640);
    FileChooserManager chooser;
    std::vector<std::string> chosen;
    chooser.Show(OpenSaveEnum::Open, "xlsx",
                 FileChooserManager::StringCallback([&](const std::string& p) { chosen.push_back(p); }), {},
                 std::nullopt, true);
    host.Frame();
    FileBrowser& browser = *chooser.CurrentFileBrowser();
    EXPECT_TRUE(testing::ShowsText(host.window.get(), "Choose directory ..."));
    EXPECT_TRUE(testing::DrawsSomething(host.Grab(), browser.window->geometry()));
    Click(browser, "Plans");
    EXPECT_EQ(browser.currentPath, (root / "Plans").string());
    // No name is needed here: the answer is the folder entered last, not an entry marked in the
    // list.
    QTest::mouseClick(browser.SelectButton, Qt::LeftButton);
    EXPECT_EQ(chosen, std::vector<std::string>{(root / "Plans").string()});
}

TEST_F(FileChooserUiTest, AQuickSecondClickChoosesASlowOneSelectsAgain) {
    ShellHost host(900, 640);
    FileChooserManager chooser;
    std::vector<std::string> chosen;
    chooser.Show(OpenSaveEnum::Open, "xlsx|xls",
                 FileChooserManager::StringCallback([&](const std::string& p) { chosen.push_back(p); }));
    host.Frame();
    FileBrowser& browser = *chooser.CurrentFileBrowser();
    double now = 100.0;
    // Replaces the browser's clock, so the gaps between clicks are exact and do not depend on how
    // fast the test runs.
    browser.RealTime = [&] { return now; };
    Click(browser, "Budget.xls");
    // The clicks fall at 100.0, 100.5 and 100.6. The gap of 0.5 is too long and only selects
    // again; the gap of 0.1 chooses. The time therefore counts from the latest click, as the third
    // comes 0.6 after the first.
    now += 0.5;
    Click(browser, "Budget.xls");
    EXPECT_TRUE(chosen.empty());
    now += 0.1;
    Click(browser, "Budget.xls");
    EXPECT_EQ(chosen, std::vector<std::string>{(root / "Budget.xls").string()});
}

TEST_F(FileChooserUiTest, TheSearchNarrowsTheEntriesUntilAnotherFolderIsShown) {
    ShellHost host(900, 640);
    FileChooserManager chooser;
    // An empty extension list means no filter, so files of every type are listed.
    chooser.Show(OpenSaveEnum::Open, "", FileChooserManager::StringCallback([](const std::string&) {}));
    host.Frame();
    FileBrowser& browser = *chooser.CurrentFileBrowser();
    browser.searchField->setFocus();
    QTest::keyClicks(browser.searchField, "REP");
    // The search ignores case: "REP" finds "Report.XLSX".
    EXPECT_EQ(Shown(browser), std::vector<std::string>{"Report.XLSX"});
    Click(browser, "Report.XLSX");
    browser.GotoDirectory((root / "Plans").string());
    EXPECT_EQ(Shown(browser), (std::vector<std::string>{"Inner", "Area.xlsx"}));
    browser.GotoDirectory(root.string());
    QTest::mouseClick(browser.searchCancelButton, Qt::LeftButton);
    EXPECT_EQ(Shown(browser).size(), 6U);  // the five entries and the settings file
    // A typed path that is no folder is put back.
    browser.currentPathField->setText("/no/such/folder");
    // Setting the text from code does not emit the signal that ends an edit, so the handler is
    // called by hand.
    browser.PathFieldEndEdit();
    EXPECT_EQ(browser.currentPathField->text().toStdString(), root.string());
}

// Answers before ProcessUploadFromClient returns, so a test can check the result right after Show
// without running a frame. The answer fields are public so that a test can set them for each
// dialog.
class FakeClient final : public IBrowserClientFileIO {
public:
    bool UseBrowserClientIO() const override { return true; }
    void ProcessUploadFromClient(const std::string& extensions, UploadAnswer answer) override {
        asked.push_back(extensions);
        answer(path, content, error);
    }
    std::string TemporaryCachePath() const override { return "/var/cache/qzr"; }

    std::vector<std::string> asked;
    std::string path;
    std::string content = "data";
    std::string error;
};

TEST_F(FileChooserUiTest, ARemoteClientsPathsOnlyNameTheFile) {
    ShellHost host;
    FakeClient client;
    // The getter hands out a plain pointer, so the client is declared before the chooser and
    // outlives it.
    FileChooserManager chooser(nullptr, {.BrowserClient = [&client] { return &client; }, .Tickets = {}});
    std::vector<platform::RequestPath> chosen;
    int refused = 0;
    const auto take = [&](platform::RequestPath p) { chosen.push_back(std::move(p)); };

    struct Case {
        const char* clientPath;
        const char* name;  // empty: refused
    };
    // The name is what follows the last separator, and a backslash counts as one even where the
    // platform's own paths use only "/". "C:\Users\x\..\plan.qzrf" gives "plan.qzrf"; ".." and
    // "dir/" leave no file name and are refused.
    for (const Case& c : {Case{R"(C:\Users\x\..\plan.qzrf)", "plan.qzrf"}, Case{"../../etc/passwd", "passwd"},
                          Case{"file:///etc/shadow", "shadow"}, Case{"..", ""}, Case{"dir/", ""}}) {
        chosen.clear();
        client.path = c.clientPath;
        // One chooser takes these dialogs in a row, since each has been answered by the time Show
        // returns.
        chooser.Show(OpenSaveEnum::Open, "qzrf", FileChooserManager::PathCallback(take), [&] { ++refused; });
        if (*c.name == '\0') {
            EXPECT_TRUE(chosen.empty()) << c.clientPath;
            continue;
        }
        ASSERT_EQ(chosen.size(), 1U) << c.clientPath;
        EXPECT_EQ(chosen[0].Url, c.name);
        EXPECT_TRUE(chosen[0].IsWebRtcRequest);
        // An assertion rather than an expectation, because the next line dereferences both.
        ASSERT_TRUE(chosen[0].HttpRequestOptions && chosen[0].HttpRequestOptions->Data);
        // The four bytes of the fake's "data" travel inside the request itself.
        EXPECT_EQ(chosen[0].HttpRequestOptions->Data->size(), 4U);
    }
    // The two cases without a usable name must each have reached the no-callback.
    EXPECT_EQ(refused, 2);

    // Saving prepares a file in the cache folder: a new name, or the plain part of the suggested one.
    chosen.clear();
    chooser.Show(OpenSaveEnum::Save, "csv", FileChooserManager::PathCallback(take));
    chooser.Show(OpenSaveEnum::Save, "csv", FileChooserManager::PathCallback(take), {},
                 "../../home/u/.bashrc");
    ASSERT_EQ(chosen.size(), 2U);
    const std::string guidName = fs::path(chosen[0].Url).filename().string();
    EXPECT_EQ(fs::path(chosen[0].Url).parent_path(), "/var/cache/qzr");
    // A GUID in its text form has 36 characters, and ".csv" adds 4.
    EXPECT_EQ(guidName.size(), 36U + 4U);
    EXPECT_TRUE(guidName.ends_with(".csv"));
    EXPECT_EQ(chosen[0].HttpRequestOptions->Method, platform::HttpMethod::Post);
    // Only the last part of the suggestion is kept, and the extension is appended to the whole of
    // it: ".bashrc" becomes ".bashrc.csv" in the cache folder.
    EXPECT_EQ(chosen[1].Url, "/var/cache/qzr/.bashrc.csv");
}

}  // namespace
}  // namespace qzr::shell
