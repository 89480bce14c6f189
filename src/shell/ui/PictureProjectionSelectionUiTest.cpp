#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/services/InstanceLocator.h"
#include "platform/settings/MiscDataRepository.h"
#include "platform/settings/StoredSettings.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/PictureProjectionSelection.h"
#include "shell/ui/ShellUiTestSupport.h"

namespace qzr::shell {
namespace {

namespace fs = std::filesystem;
using model::SerializationModel::Picture;
using testing::ShellHost;

TEST(PictureProjectionSelectionUiTest, APackagePictureOrAChosenFileReachesTheCaller) {
    const fs::path root = fs::temp_directory_path() / ("qzr_picture_choice_" + std::to_string(::getpid()));
    fs::create_directories(root);
    std::ofstream(root / "site.JPG") << "jpeg";
    std::ofstream(root / "plan.png") << "png";
    platform::StoredSettings::SetCurrent(std::make_shared<platform::StoredSettings>(root / "settings.json"));
    platform::MiscDataRepository::SetLastFileBrowserPath(root.string());
    ShellHost host(900, 640);
    auto chooser = std::make_shared<FileChooserManager>();
    core::InstanceLocator::RegisterInstance<FileChooserManager>(chooser, false);
    auto pictures = std::make_shared<model::SerializationModel::PicturesCollection>();
    Picture north;
    north.Name = "North wall";
    Picture south;
    south.Name = "South wall";
    pictures->Pictures = {north, south};
    core::InstanceLocator::RegisterInstance<model::SerializationModel::PicturesCollection>(pictures, false);

    std::vector<std::optional<std::string>> closed;
    std::vector<std::string> files;
    const auto open = [&] {
        PictureProjectionSelectionHandler* panel = PictureProjectionSelectionHandler::Show();
        panel->OnClosed = [&](const std::optional<Picture>& p) {
            closed.push_back(p ? p->Name : std::nullopt);
        };
        panel->OnFODClosed = [&](const platform::RequestPath& file) { files.push_back(file.Url); };
        host.Frame();
        return panel;
    };

    PictureProjectionSelectionHandler* panel = open();
    ASSERT_EQ(panel->Items().size(), 2U);
    EXPECT_TRUE(testing::ShowsText(host.window.get(), "South wall"));
    EXPECT_TRUE(testing::DrawsSomething(host.Grab(), panel->Panel->geometry()));
    QTest::mouseClick(panel->Items()[1]->SelectButton, Qt::LeftButton);
    host.Frame();
    EXPECT_EQ(closed, (std::vector<std::optional<std::string>>{"South wall"}));

    // A file: the chooser lists only JPEG pictures; cancelling it leaves the panel open.
    panel = open();
    QTest::mouseClick(panel->OpenFileDialogButton, Qt::LeftButton);
    FileBrowser* browser = chooser->CurrentFileBrowser();
    ASSERT_NE(browser, nullptr);
    ASSERT_EQ(browser->fileButtons().size(), 1U);
    EXPECT_EQ(browser->fileButtons()[0].text, "site.JPG");
    QTest::mouseClick(browser->cancelButton, Qt::LeftButton);
    host.Frame();
    EXPECT_EQ(closed.size(), 1U);
    QTest::mouseClick(panel->OpenFileDialogButton, Qt::LeftButton);
    browser = chooser->CurrentFileBrowser();
    QTest::mouseClick(browser->fileContent->viewport(), Qt::LeftButton, Qt::NoModifier,
                      browser->fileContent->visualItemRect(browser->fileContent->item(0)).center());
    QTest::mouseClick(browser->SelectButton, Qt::LeftButton);
    host.Frame();
    ASSERT_EQ(files.size(), 1U);
    EXPECT_TRUE(files[0].ends_with("site.JPG"));
    EXPECT_EQ(closed, (std::vector<std::optional<std::string>>{"South wall", std::nullopt}));

    // Cancel: closed with no picture.
    panel = open();
    QTest::mouseClick(panel->CancelButton, Qt::LeftButton);
    EXPECT_EQ(closed.size(), 3U);
    EXPECT_FALSE(closed.back().has_value());

    core::InstanceLocator::UnregisterInstance<model::SerializationModel::PicturesCollection>(pictures.get());
    core::InstanceLocator::UnregisterInstance<FileChooserManager>(chooser.get());
    platform::StoredSettings::SetCurrent(nullptr);
    fs::remove_all(root);
}

}  // namespace
}  // namespace qzr::shell
