// A file the program wrote is handed to the desktop's opener; when the desktop has no program for it, or
// has no opener at all, the status bar says where the file was saved, in the user's language.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell/Statusbar.h"
#include "shell/localization/TranslationManager.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "shell/ui/WrittenFileOpener.h"
#include "testing/core/TempFolder.h"

namespace qzr::shell {
namespace {

namespace fs = std::filesystem;

// A match inside a longer message is enough, so the expected text need only run up to the path.
bool Says(const std::string& text) {
    for (const std::string& message : Statusbar::GetMessages(false)) {
        if (message.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Runs the event loop until `done` holds; false after a minute without.
template <typename Condition>
bool RunUntil(Condition done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents alone leaves deleteLater requests waiting. Without this line a finished
        // QProcess would stay a child of the application and the wait for it would run out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Puts a script named xdg-open, or none, in a folder that is the whole PATH, and checks what the
// status bar says after each outcome.
TEST(WrittenFileOpenerUiTest, AFileNoProgramOpensIsNamedInTheStatusBar) {
    testing::ShellHost host;
    qzr::testing::TempFolder folder("qzr-written-file-opener");
    const fs::path bin = folder.Path() / "bin";
    fs::create_directories(bin);
    const std::string written = (folder.Path() / "Report 1.xlsx").string();
    std::ofstream(written) << "x";
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    // With only this folder on the PATH the desktop's real opener cannot be found. The script has
    // to call touch by its full path for the same reason.
    qputenv("PATH", QByteArray::fromStdString(bin.string()));
    struct Case {
        const char* name;
        const char* opener;  // none: no opener on the PATH
        bool opens;
        const char* language;
    };
    // The first script creates "Report 1.xlsx.opened", which also shows that a path with a space
    // arrives as one argument. The second ends with code 3, which counts as a failure.
    for (const Case& c : {Case{"a program opens it", "#!/bin/sh\n/usr/bin/touch \"$1.opened\"\n", true, "en"},
                          Case{"no program for the kind",
                               "#!/bin/sh\necho 'xdg-open: no method available' >&2\nexit 3\n", false, "en"},
                          Case{"no opener at all", nullptr, false, "de"}}) {
        SCOPED_TRACE(c.name);
        Statusbar::Clear();
        TranslationManager::SetLanguage(c.language);
        // Takes away the previous case's script; on the first pass there is none, and remove just
        // returns false.
        fs::remove(bin / "xdg-open");
        if (c.opener != nullptr) {
            std::ofstream(bin / "xdg-open") << c.opener;
            // A script without the execute permission could not be started, and the case would
            // turn into the one without an opener.
            fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        }
        OpenWrittenFile(written);
        // The process deletes itself in the handlers that report a failure, so once no QProcess is
        // left the message, if there is one, has been registered.
        ASSERT_TRUE(RunUntil([] { return QCoreApplication::instance()->findChildren<QProcess*>().empty(); }));
        EXPECT_EQ(fs::exists(written + ".opened"), c.opens);
        if (c.opens) {
            EXPECT_TRUE(Statusbar::GetMessages(false).empty());
        } else {
            EXPECT_TRUE(Says(std::string(c.language) == std::string("de") ? "Gespeichert als " + written
                                                                          : "Saved as " + written));
        }
        // A marker left behind would make the next case look opened.
        fs::remove(written + ".opened");
    }
    // Language, PATH and status bar belong to the whole process, so they are put back for the
    // tests that run after this one.
    TranslationManager::SetLanguage("en");
    qputenv("PATH", QByteArray::fromStdString(path));
    Statusbar::Clear();
}

}  // namespace
}  // namespace qzr::shell
