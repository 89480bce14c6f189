// An animation as a user plays it: "Load animation file" opens the file chooser, the chosen file opens in
// the player dock with its name and times, play runs it on the frame clock until it ends (the object's
// colour follows), the slider seeks, and close hides the player.

#include <gtest/gtest.h>
#include <unistd.h>
#include <QComboBox>
#include <QDateTimeEdit>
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
#include "shell/CommandTable.h"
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

// The key that ties the two sides together: the configurations file their animation under
// Pump.ToString(), and FakeObjects recognises the same id. TryParse returns an optional that is
// dereferenced unchecked, so the literal has to stay a well-formed id.
const core::Guid Pump = *core::Guid::TryParse("0f8fad5b-d9cb-469f-a165-70867728950e");

// Stands in for the scene: it knows one object, Pump, under number 1, and keeps the last colour
// set for an object number. The tests read the result of a seek or of playback from colors.at(1),
// which throws if no colour was ever set.
class FakeObjects final : public animation::IObjectColorTarget {
public:
    std::optional<std::int64_t> Find(const core::Guid& uid) const override {
        return uid == Pump ? std::optional<std::int64_t>(1) : std::nullopt;
    }
    // An empty colour is stored as an empty optional and does not remove the entry, so a reset
    // object can be told from one that was not touched.
    void SetFillColor(std::int64_t object, const std::optional<math::types::Color32>& color) override {
        colors[object] = color;
    }
    std::map<std::int64_t, std::optional<math::types::Color32>> colors;
};

TEST(AnimationPlayerUiTest, AChosenFilePlaysInThePlayer) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    const fs::path root = fs::temp_directory_path() / ("qzr_animation_ui_" + std::to_string(::getpid()));
    fs::create_directories(root);
    // The settings file lies in the scratch directory too, so that removing the directory at the
    // end takes it along.
    platform::StoredSettings::SetCurrent(std::make_shared<platform::StoredSettings>(root / "settings.json"));
    platform::MiscDataRepository::SetLastFileBrowserPath(root.string());
    ShellHost host(900, 640);
    auto objects = std::make_shared<FakeObjects>();
    // This manager starts without an animation and gets one through the player. The file is
    // written by a second manager below, so what the player shows must have come from the file.
    auto manager = std::make_shared<animation::AnimationPersistenceManager>(objects);
    {
        animation::AnimationConfiguration configuration;
        configuration.Name = "Pump colours";
        animation::Animates list;
        // Red turns to blue over ten seconds. The values are red, green, blue and alpha in hex, so
        // FF0000FF is Color32(255, 0, 0, 255), and the key times 0 and 1 put them at the start and
        // the end.
        auto colour = std::make_unique<animation::AnimateColor>("0s", "10s", 0, animation::Fill::Freeze, 0);
        colour->Values = "FF0000FF;0000FFFF";
        colour->KeyTimes = "0;1";
        list.Append(std::move(colour));
        configuration.ResolvedAnimations.Animations[Pump.ToString()] = std::move(list);
        auto writer = std::make_shared<animation::AnimationPersistenceManager>(objects);
        bool loaded = false;
        writer->Load(std::make_shared<animation::AnimationConfiguration>(std::move(configuration)),
                     [&loaded](bool) { loaded = true; });
        // Load reports through its callback while frames run, so the frames have to be pumped
        // before the writer has something to save. The lambda writes to a local by reference,
        // which stays alive for the wait.
        ASSERT_TRUE(FramesUntil(
            host, [&] { return loaded; }, 0.5));
        writer->Save((root / "pump.qzrac").string());
    }
    auto chooser = std::make_shared<shell::FileChooserManager>();
    // The handler of LoadAnimationFile looks both services up when it runs, so they must be
    // registered before the command is executed.
    core::InstanceLocator::RegisterInstance<shell::FileChooserManager>(chooser, false);
    core::InstanceLocator::RegisterInstance<animation::AnimationPersistenceManager>(manager, false);
    QMainWindow main;
    main.resize(900, 700);
    AnimationPlayerPanel* panel = InstallAnimationPlayer(main, host.commands);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // Installing docks the player but hides it, and showing the window must not bring it up before
    // a file is loaded.
    EXPECT_FALSE(panel->isVisible());

    // The handler opens the chooser within this call, so the browser can be asked for right away,
    // without pumping frames.
    host.commands.Execute(interaction::UIID::LoadAnimationFile);
    shell::FileBrowser* browser = chooser->CurrentFileBrowser();
    ASSERT_NE(browser, nullptr);
    // One button means that pump.qzrac is listed and nothing else, which makes item(0) below the
    // right file.
    ASSERT_EQ(browser->fileButtons().size(), 1U);
    // visualItemRect is in coordinates of the viewport, so the click goes to the viewport and not
    // to the list widget.
    QTest::mouseClick(browser->fileContent->viewport(), Qt::LeftButton, Qt::NoModifier,
                      browser->fileContent->visualItemRect(browser->fileContent->item(0)).center());
    QTest::mouseClick(browser->SelectButton, Qt::LeftButton);
    // The file is loaded over the following frames and the panel appears after that, hence the
    // wait before its texts are read.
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
    // The button returns to "Play" by itself when the end is reached; no second click is made.
    ASSERT_TRUE(FramesUntil(
        host, [&] { return panel->PlayPause()->text() == "Play"; }, 0.5));  // ended
    EXPECT_EQ(panel->TimeText()->text(), "00:10");
    EXPECT_EQ(panel->Timeline()->value(), AnimationPlayerPanel::SliderSteps);
    EXPECT_EQ(objects->colors.at(1), math::types::Color32(0, 0, 255, 255));

    // setValue stands for the drag: it emits valueChanged as a moved handle does.
    panel->Timeline()->setValue(AnimationPlayerPanel::SliderSteps / 2);  // the user drags to the middle
    EXPECT_EQ(panel->TimeText()->text(), "00:05");
    // Halfway, red and blue are each 255 * 0.5 = 127.5, rounded to 128.
    EXPECT_EQ(objects->colors.at(1), math::types::Color32(128, 0, 128, 255));

    QTest::mouseClick(panel->CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    // Closing also drops the animation from the manager; hiding the panel alone would not pass.
    EXPECT_EQ(manager->CurrentConfiguration(), nullptr);

    // The locator is shared by the whole process, so the services are taken out again before the
    // next test runs.
    core::InstanceLocator::UnregisterInstance<animation::AnimationPersistenceManager>(manager.get());
    core::InstanceLocator::UnregisterInstance<shell::FileChooserManager>(chooser.get());
    // The handlers are dropped while the window still exists: main was declared after host and is
    // destroyed before it.
    host.commands.Clear();
    fs::remove_all(root);
}

// Loads `configuration` into a fresh manager shown in a player of a window of its own.
struct PlayerWindow {
    // Finishes loading first, then installs the player and binds it to the manager directly, so
    // these tests need neither the locator nor a file. The host is kept by reference through its
    // command table and must outlive this object.
    explicit PlayerWindow(ShellHost& host, animation::AnimationConfiguration configuration)
        : commands(host.commands) {
        bool loaded = false;
        manager->Load(std::make_shared<animation::AnimationConfiguration>(std::move(configuration)),
                      [&loaded](bool) { loaded = true; });
        // A fatal ASSERT contains a return and can't be used in a constructor, so a failure here
        // is recorded and construction goes on.
        EXPECT_TRUE(FramesUntil(
            host, [&] { return loaded; }, 0.5));
        main.resize(900, 700);
        panel = InstallAnimationPlayer(main, host.commands);
        panel->Bind(manager);
        main.show();
        // The installer hid the panel explicitly, so showing the window is not enough.
        panel->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&main));
    }
    // Runs before the members are destroyed, so the command handlers go while the window and its
    // panel still exist.
    ~PlayerWindow() { commands.Clear(); }
    shell::CommandTable& commands;
    // Must stay declared before the manager, whose initialiser takes it.
    std::shared_ptr<FakeObjects> objects = std::make_shared<FakeObjects>();
    std::shared_ptr<animation::AnimationPersistenceManager> manager =
        std::make_shared<animation::AnimationPersistenceManager>(objects);
    QMainWindow main;
    AnimationPlayerPanel* panel = nullptr;
};

// The red to blue animation of the first test with a start and length of the caller's choice; at a
// quarter of the length the colour is three parts red and one part blue.
animation::AnimationConfiguration PumpColours(const char* begin, const char* duration) {
    animation::AnimationConfiguration configuration;
    configuration.Name = "Pump colours";
    animation::Animates list;
    auto colour = std::make_unique<animation::AnimateColor>(begin, duration, 0, animation::Fill::Freeze, 0);
    colour->Values = "FF0000FF;0000FFFF";
    colour->KeyTimes = "0;1";
    list.Append(std::move(colour));
    configuration.ResolvedAnimations.Animations[Pump.ToString()] = std::move(list);
    return configuration;
}

TEST(AnimationPlayerUiTest, TimeStampMarkersZoomAndPaging) {
    ShellHost host(900, 640);
    auto configuration = PumpColours("0s", "20s");
    // The later time stamp is added first, while the list is expected to show the earlier one
    // first. At 5 s and 15 s of 20 s the markers belong at a quarter and three quarters.
    configuration.Timestamps["Valve opens"] = core::TimeSpan::FromSeconds(15);
    configuration.Timestamps["Pump starts"] = core::TimeSpan::FromSeconds(5);
    PlayerWindow window(host, std::move(configuration));
    AnimationPlayerPanel* panel = window.panel;
    QWidget* area = panel->TimelineSlideArea();
    auto* pumpStarts = area->findChild<QLabel*>("Timestamp:Pump starts");
    auto* valveOpens = area->findChild<QLabel*>("Timestamp:Valve opens");
    ASSERT_NE(pumpStarts, nullptr);
    ASSERT_NE(valveOpens, nullptr);
    QComboBox* list = panel->TimestampSelection();
    ASSERT_EQ(list->count(), 2);  // by time
    EXPECT_EQ(list->itemText(0), "Pump starts");
    EXPECT_EQ(list->itemText(1), "Valve opens");
    // Playback stands at 0 s, where there is no time stamp, so nothing is selected.
    EXPECT_EQ(list->currentIndex(), -1);
    // The markers stand over their times: a quarter and three quarters along the slider.
    ASSERT_TRUE(FramesUntil(
        host, [&] { return pumpStarts->isVisible() && area->width() > 100; }, 0.5));
    const auto middle = [](QWidget* marker) { return marker->geometry().center().x(); };
    EXPECT_NEAR(middle(pumpStarts), area->width() / 4, 2);
    EXPECT_NEAR(middle(valveOpens), area->width() * 3 / 4, 2);

    QTest::mouseDClick(valveOpens, Qt::LeftButton);
    EXPECT_EQ(panel->TimeText()->text(), "00:15");
    EXPECT_EQ(list->currentText(), "Valve opens");
    QTest::mouseClick(panel->PreviousTimestampButton(), Qt::LeftButton);
    EXPECT_EQ(panel->TimeText()->text(), "00:05");
    EXPECT_EQ(list->currentText(), "Pump starts");
    // 5 s of 20 s is a quarter: red 255 * 0.75 = 191.25 gives 191, blue 255 * 0.25 = 63.75 gives
    // 64.
    EXPECT_EQ(window.objects->colors.at(1), math::types::Color32(191, 0, 64, 255));
    QTest::mouseClick(panel->NextTimestampButton(), Qt::LeftButton);
    EXPECT_EQ(panel->TimeText()->text(), "00:15");
    QTest::mouseClick(panel->NextTimestampButton(), Qt::LeftButton);  // none after: the end
    EXPECT_EQ(panel->TimeText()->text(), "00:20");
    EXPECT_EQ(list->currentIndex(), -1);
    // Works as a user's choice because the step before left the index at -1; setting the index it
    // already has would emit no signal.
    list->setCurrentIndex(0);  // the user picks a time stamp from the list
    EXPECT_EQ(panel->TimeText()->text(), "00:05");

    // Zoomed in around 5 s: 00:00 to 00:10, the later marker out of the window.
    QTest::mouseClick(panel->ZoomInButton(), Qt::LeftButton);
    // Zooming in halves the 20 s window to 10 s around the current 5 s.
    EXPECT_EQ(panel->StartTimeDisplay()->text(), "00:00");
    EXPECT_EQ(panel->EndTimeDisplay()->text(), "00:10");
    EXPECT_FALSE(valveOpens->isVisible());
    ASSERT_TRUE(FramesUntil(
        host, [&] { return std::abs(middle(pumpStarts) - area->width() / 2) <= 2; }, 0.5));
    // The slider spans the visible window and not the whole animation: 5 s is now its middle,
    // though it was a quarter before.
    EXPECT_EQ(panel->Timeline()->value(), AnimationPlayerPanel::SliderSteps / 2);
    QTest::mouseClick(panel->ZoomInButton(), Qt::LeftButton);
    // Halved again to 5 s around the same time: 5 - 2.5 and 5 + 2.5.
    EXPECT_EQ(panel->StartTimeDisplay()->text(), "00:02.5");
    EXPECT_EQ(panel->EndTimeDisplay()->text(), "00:07.5");

    // Played on, the window pages forward by its length instead of stopping at its end.
    QTest::mouseClick(panel->PlayPause(), Qt::LeftButton);
    // The window of 2.5 s to 7.5 s is left at 7.5 s, so the next one runs from there to 12.5 s.
    ASSERT_TRUE(FramesUntil(
        host, [&] { return panel->StartTimeDisplay()->text() == "00:07.5"; }, 0.5));
    EXPECT_EQ(panel->EndTimeDisplay()->text(), "00:12.5");
    EXPECT_EQ(panel->PlayPause()->text(), "Pause");
    // Paused first, so that the time stands still while the scale is checked.
    QTest::mouseClick(panel->PlayPause(), Qt::LeftButton);
    QTest::mouseClick(panel->ResetTimeScaleButton(), Qt::LeftButton);
    EXPECT_EQ(panel->StartTimeDisplay()->text(), "00:00");
    EXPECT_EQ(panel->EndTimeDisplay()->text(), "00:20");
    EXPECT_TRUE(valveOpens->isVisible());
    QTest::mouseClick(panel->ZoomOutButton(), Qt::LeftButton);
    // Zooming out doubles the window even past the end of the 20 s animation.
    EXPECT_EQ(panel->EndTimeDisplay()->text(), "00:40");
    EXPECT_FALSE(panel->WallClockCalendar()->isVisible());  // a simple animation has no calendar
}

// A wall-clock animation plays its days from the calendar.
TEST(AnimationPlayerUiTest, TheCalendarOfAWallClockAnimationSeeks) {
    ShellHost host(900, 640);
    // 172800 s are two days, so the animation runs from 1 March 08:00 to 3 March 08:00.
    PlayerWindow window(host, PumpColours("wallclock(2021-03-01T08:00:00.0000000Z)", "172800s"));
    AnimationPlayerPanel* panel = window.panel;
    QDateTimeEdit* calendar = panel->WallClockCalendar();
    ASSERT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->dateTime(), QDateTime(QDate(2021, 3, 1), QTime(8, 0), Qt::UTC));
    EXPECT_EQ(panel->PlaybackSpeed()->currentText(), "1 day/s");
    EXPECT_TRUE(panel->TimestampSelection()->count() == 0 && !panel->TimestampSelection()->isEnabled());
    calendar->setFocus();
    // The up key steps the section that is selected, so the day has to be chosen before the key is
    // sent.
    calendar->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClick(calendar, Qt::Key_Up);  // a day later: the middle of the animation
    EXPECT_EQ(panel->TimeText()->text(), "02/03/2021\nTue 08:00");
    EXPECT_EQ(window.objects->colors.at(1), math::types::Color32(128, 0, 128, 255));
    QTest::mouseClick(panel->NextTimestampButton(), Qt::LeftButton);  // no time stamps: the end
    EXPECT_EQ(calendar->dateTime(), QDateTime(QDate(2021, 3, 3), QTime(8, 0), Qt::UTC));
}

}  // namespace
}  // namespace qzr::tools
