// An animation as a user plays it: "Load animation file" opens the file chooser, the chosen file opens in
// the player dock with its name and times, play runs it on the frame clock until it ends (the object's
// colour follows), the slider seeks, and close hides the player.

#include <gtest/gtest.h>
#include <unistd.h>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <map>

#include "core/services/InstanceLocator.h"
#include "platform/settings/MiscDataRepository.h"
#include "platform/settings/StoredSettings.h"
#include "shell/MenuCommands.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "tools/animation/AnimationPersistenceManager.h"
#include "tools/ui/AnimationPlayerPanel.h"

namespace qzr::tools {
namespace {

namespace fs = std::filesystem;
using shell::testing::FramesUntil;
using shell::testing::ShellHost;

const core::Guid Pump = *core::Guid::TryParse("0f8fad5b-d9cb-469f-a165-70867728950e");

class FakeObjects final : public animation::IObjectColorTarget {
public:
    std::optional<std::int64_t> Find(const core::Guid& uid) const override {
        return uid == Pump ? std::optional<std::int64_t>(1) : std::nullopt;
    }
    void SetFillColor(std::int64_t object, const std::optional<math::types::Color32>& color) override {
        colors[object] = color;
    }
    std::map<std::int64_t, std::optional<math::types::Color32>> colors;
};

TEST(AnimationPlayerUiTest, AChosenFilePlaysInThePlayer) {
    const fs::path root = fs::temp_directory_path() / ("qzr_animation_ui_" + std::to_string(::getpid()));
    fs::create_directories(root);
    platform::StoredSettings::SetCurrent(std::make_shared<platform::StoredSettings>(root / "settings.json"));
    platform::MiscDataRepository::SetLastFileBrowserPath(root.string());
    ShellHost host(900, 640);
    auto objects = std::make_shared<FakeObjects>();
    auto manager = std::make_shared<animation::AnimationPersistenceManager>(objects);
    {
        animation::AnimationConfiguration configuration;
        configuration.Name = "Pump colours";
        animation::Animates list;
        auto colour = std::make_unique<animation::AnimateColor>("0s", "10s", 0, animation::Fill::Freeze, 0);
        colour->Values = "FF0000FF;0000FFFF";
        colour->KeyTimes = "0;1";
        list.Append(std::move(colour));
        configuration.ResolvedAnimations.Animations[Pump.ToString()] = std::move(list);
        auto writer = std::make_shared<animation::AnimationPersistenceManager>(objects);
        bool loaded = false;
        writer->Load(std::make_shared<animation::AnimationConfiguration>(std::move(configuration)),
                     [&loaded](bool) { loaded = true; });
        ASSERT_TRUE(FramesUntil(
            host, [&] { return loaded; }, 0.5));
        writer->Save((root / "pump.qzrac").string());
    }
    auto chooser = std::make_shared<shell::FileChooserManager>();
    core::InstanceLocator::RegisterInstance<shell::FileChooserManager>(chooser, false);
    core::InstanceLocator::RegisterInstance<animation::AnimationPersistenceManager>(manager, false);
    QMainWindow main;
    main.resize(900, 700);
    AnimationPlayerPanel* panel = InstallAnimationPlayer(main);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    EXPECT_FALSE(panel->isVisible());

    shell::MenuCommands::Execute(interaction::UIID::LoadAnimationFile);
    shell::FileBrowser* browser = chooser->CurrentFileBrowser();
    ASSERT_NE(browser, nullptr);
    ASSERT_EQ(browser->fileButtons().size(), 1U);
    QTest::mouseClick(browser->fileContent->viewport(), Qt::LeftButton, Qt::NoModifier,
                      browser->fileContent->visualItemRect(browser->fileContent->item(0)).center());
    QTest::mouseClick(browser->SelectButton, Qt::LeftButton);
    ASSERT_TRUE(FramesUntil(
        host, [&] { return panel->isVisible(); }, 0.5));
    EXPECT_EQ(panel->NameText()->text(), "Pump colours");
    EXPECT_EQ(panel->StartTimeDisplay()->text(), "00:00");
    EXPECT_EQ(panel->EndTimeDisplay()->text(), "00:10");
    EXPECT_EQ(panel->PlaybackSpeed()->currentText(), "1x");
    EXPECT_EQ(panel->PlayPause()->text(), "Play");
    EXPECT_EQ(objects->colors.at(1), math::types::Color32(255, 0, 0, 255));  // the first instant is shown

    QTest::mouseClick(panel->PlayPause(), Qt::LeftButton);
    EXPECT_EQ(panel->PlayPause()->text(), "Pause");
    ASSERT_TRUE(FramesUntil(
        host, [&] { return panel->PlayPause()->text() == "Play"; }, 0.5));  // ended
    EXPECT_EQ(panel->TimeText()->text(), "00:10");
    EXPECT_EQ(panel->Timeline()->value(), AnimationPlayerPanel::SliderSteps);
    EXPECT_EQ(objects->colors.at(1), math::types::Color32(0, 0, 255, 255));

    panel->Timeline()->setValue(AnimationPlayerPanel::SliderSteps / 2);  // the user drags to the middle
    EXPECT_EQ(panel->TimeText()->text(), "00:05");
    EXPECT_EQ(objects->colors.at(1), math::types::Color32(128, 0, 128, 255));

    QTest::mouseClick(panel->CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(manager->CurrentConfiguration(), nullptr);

    core::InstanceLocator::UnregisterInstance<animation::AnimationPersistenceManager>(manager.get());
    core::InstanceLocator::UnregisterInstance<shell::FileChooserManager>(chooser.get());
    shell::MenuCommands::Clear();
    fs::remove_all(root);
}

}  // namespace
}  // namespace qzr::tools
