// The help documents as the menu opens them: a PDF file that another program reads back, given to the
// desktop's viewer; an unknown document or a missing viewer is shown to the user.
#include <gtest/gtest.h>

#include <QStandardPaths>

#include <memory>
#include <string>
#include <vector>

#include "core/services/InstanceLocator.h"
#include "interaction/input/UiIds.h"
#include "shell/ui/HelpViewer.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "testing/base/RunCommand.h"

namespace qzr::shell {
namespace {

using testing::ShellHost;

// Runs the whole path from menu command to file, replacing just the last step, the desktop's
// viewer, by an opener that records the paths. The PDF is read back with pdfinfo and pdftotext, so
// both must be installed where the test runs.
TEST(HelpViewerUiTest, TheMenuOpensTheManualsAsPdfFilesAndAFailureIsShown) {
    // Moves the standard locations to test folders, so the PDF files do not land in the user's own
    // cache.
    QStandardPaths::setTestModeEnabled(true);
    ShellHost host;
    std::vector<std::string> opened;
    // Captured by reference below, so changing it later makes the same opener report a failure.
    bool viewerThere = true;
    HelpViewer::SetOpener([&](const std::string& path) {
        opened.push_back(path);
        return viewerThere;
    });
    // The null viewer sends both commands past the program's own viewer to the opener.
    InstallHelpCommands(testing::MessageBoxes(), host.commands, [] { return nullptr; });

    host.commands.Execute(interaction::UIID::ShowManual);
    host.commands.Execute(interaction::UIID::SorviPidHelp);
    // An assertion and not an expectation, because the lines below index both entries.
    ASSERT_EQ(opened.size(), 2U);
    EXPECT_NE(opened[0].find("Manual.pdf"), std::string::npos) << opened[0];
    EXPECT_NE(opened[1].find("SorviPID Manual.pdf"), std::string::npos) << opened[1];
    int status = 0;
    // The path is quoted because it may contain spaces, as the name of the second manual does.
    const std::string info = qzr::testing::RunCommand("pdfinfo '" + opened[0] + "'", status);
    ASSERT_EQ(status, 0) << info;
    const auto title = info.find("Title:");
    ASSERT_NE(title, std::string::npos) << info;
    // Cut down to the title line, so that the word found elsewhere in the output cannot satisfy
    // the check.
    const std::string titleLine = info.substr(title, info.find('\n', title) - title);
    EXPECT_NE(titleLine.find("Manual"), std::string::npos) << info;
    const std::string text = qzr::testing::RunCommand("pdftotext '" + opened[0] + "' -", status);
    ASSERT_EQ(status, 0) << text;
    EXPECT_NE(text.find("Moving in the 3D view"), std::string::npos) << text;
    EXPECT_NE(text.find("Load colour"), std::string::npos) << text;
    const std::string sheets = qzr::testing::RunCommand("pdftotext '" + opened[1] + "' -", status);
    EXPECT_NE(sheets.find("Jump to 3D"), std::string::npos) << sheets;
    host.Frame();
    EXPECT_FALSE(testing::ShowsText(host.window.get(), "cannot be opened"));

    // Without a viewer, and for a document the program does not have, the user learns why.
    viewerThere = false;
    // The opener still records the path before it answers false, so opened.back() below is the
    // path named in the message.
    EXPECT_FALSE(HelpViewer::ShowHelp(HelpViewer::Manual, testing::MessageBoxes()));
    host.Frame();
    EXPECT_TRUE(testing::ShowsText(
        host.window.get(),
        QString::fromStdString("The help document Manual cannot be opened: " + opened.back() +
                               ": no program to show PDF files was found")));
    std::string error;
    // A name with path parts is refused by the lookup like any unknown name, before a folder or
    // file is made.
    EXPECT_FALSE(HelpViewer::HelpDocument("../Secrets", error).has_value());
    EXPECT_EQ(error, "Help/../Secrets is not a help document of the program");

    // The opener refers to locals of this test but is kept in a static, so it is taken out before
    // they go.
    HelpViewer::SetOpener({});
    QStandardPaths::setTestModeEnabled(false);
}

}  // namespace
}  // namespace qzr::shell
