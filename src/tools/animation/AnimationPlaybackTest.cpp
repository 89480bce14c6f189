/*
 * Drives animation playback one frame at a time on a hand-moved clock and checks what reaches fake
 * 3D objects and fake sketch items. The fixtures load a configuration through the manager, which
 * makes it current a frame later, and then start it with SetAnimation or through a player panel.
 * The first step runs inside the start call itself; later ones run when RunFrames, or a loop like
 * it, advances the clock, begins a frame and steps the executor. Reported times, painted colours,
 * attribute values and the count of ended animations are what the tests compare. The last tests
 * skip the routines and call ApplyFrame directly, so they need no clock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/state/GuiStateHandler.h"
#include "core/time/Time.h"
#include "testing/core/FileFaults.h"
#include "testing/core/TestClock.h"
#include "tools/animation/AnimatableItem.h"
#include "tools/animation/AnimationEditorController.h"
#include "tools/animation/AnimationPersistenceManager.h"
#include "tools/animation/AnimationPlayerController.h"
#include "tools/animation/ParametricSymbolAnimation.h"

namespace qzr::tools::animation {
namespace {

// The GUIDs are fixed because their text form is also the key under which the animations are
// stored; FakeObjects.Find maps the parsed GUID back to a handle.
const core::Guid Pump = *core::Guid::TryParse("0f8fad5b-d9cb-469f-a165-70867728950e");
const core::Guid Valve = *core::Guid::TryParse("7c9e6679-7425-40de-944b-e07fc1f90ae7");

// A model with exactly two objects: Pump has handle 1 and Valve has handle 2. Any other GUID is
// not found, as for an object the model lacks.
class FakeObjects final : public IObjectColorTarget {
public:
    std::optional<std::int64_t> Find(const core::Guid& uid) const override {
        if (uid == Pump) {
            return 1;
        }
        if (uid == Valve) {
            return 2;
        }
        return std::nullopt;
    }
    void SetFillColor(std::int64_t object, const std::optional<math::types::Color32>& color) override {
        colors[object] = color;
    }
    // Three states can be told apart here: no entry means the object was not painted, an entry
    // holding none means its own colour was asked for, and an entry with a colour means it was
    // painted. Tests that use at() therefore also prove that the object was reached.
    std::map<std::int64_t, std::optional<math::types::Color32>> colors;
};

// Builds a colour element from the same text forms the files use. The key times are fixed at
// "0;1", so `values` must hold two colours: the first at the beginning and the second at the end
// of the duration.
std::unique_ptr<AnimateColor> Colour(const char* begin, const char* duration, const char* values, Fill fill) {
    auto element = std::make_unique<AnimateColor>(begin, duration, 0, fill, 0);
    element->Values = values;
    element->KeyTimes = "0;1";
    return element;
}

// Covers the cases of an object animation in one configuration: a real colour change of 10 s, an
// element kind that is not played, the reset colour for 4 s, and a key that is no GUID. That last
// list paints nothing, yet its 20 s are the longest, so the whole animation lasts 20 s. Many
// expected times below rest on this.
std::shared_ptr<AnimationConfiguration> ObjectAnimation() {
    auto configuration = std::make_shared<AnimationConfiguration>();
    configuration->Name = "Colours";
    Animates pump;
    pump.Append(Colour("0s", "10s", "FF0000FF;0000FFFF", Fill::Freeze));
    pump.Append(std::make_unique<Set>("0s", "1s", 1, Fill::Remove, 0));  // warned about, not played
    // The map is keyed by the GUID's text, so the key has to parse back to the same GUID for the
    // object to be found.
    configuration->ResolvedAnimations.Animations[Pump.ToString()] = std::move(pump);
    Animates valve;
    valve.Append(Colour("0s", "4s", "FF000000;FF000000", Fill::Freeze));  // the reset colour
    configuration->ResolvedAnimations.Animations[Valve.ToString()] = std::move(valve);
    Animates unknown;
    unknown.Append(Colour("0s", "20s", "FF0000FF;0000FFFF", Fill::Freeze));
    configuration->ResolvedAnimations.Animations["not a guid"] = std::move(unknown);
    return configuration;
}

math::types::Color32 Rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return {r, g, b, a};
}

// Frames of `seconds` each on the test clock until `done` holds (a generous number of frames at most).
template <class Done>
void RunFrames(testing::TestClock& clock, core::ExecutionController& executor, double seconds, Done done) {
    // `done` is tested before each frame, so a condition that already holds runs no frame at all.
    // Within a frame the order matters: the clock moves, BeginFrame takes up the new time, and
    // then the routines step with it. A routine stepped before BeginFrame would still work with
    // the previous frame's time.
    for (int frame = 0; frame < 1000 && !done(); ++frame) {
        clock.Advance(seconds);
        core::Time::BeginFrame();
        executor.Step();
    }
    // A failed ASSERT returns from this helper and not from the calling test, which goes on with
    // its next line. The limit of 1000 frames turns an animation that does not end into a failure
    // instead of a hang.
    ASSERT_TRUE(done());
}

// Loads ObjectAnimation before each test and collects what the manager reports. Members are
// destroyed in reverse order, so the manager and its routines go before the executor and the clock
// they run on. Keep the manager declared after those two.
class AnimationPlayback : public ::testing::Test {
protected:
    testing::TestClock clock;
    core::ExecutionController executor;
    std::shared_ptr<FakeObjects> objects = std::make_shared<FakeObjects>();
    AnimationPersistenceManager manager{objects};
    std::vector<core::TimeSpan> reports;
    int ended = 0;

    void SetUp() override {
        core::Time::BeginFrame();
        manager.ReportCallback.Subscribe([this](core::TimeSpan t) { reports.push_back(t); });
        manager.AnimationsEnded.Subscribe([this] { ++ended; });
        // The callback writes to this local by reference, which works because RunFrames below
        // waits for it before SetUp returns. Frames of 0 s are enough: loading needs a frame to
        // pass, not time.
        bool loaded = false;
        manager.Load(ObjectAnimation(), [&loaded](bool ok) { loaded = ok; });
        EXPECT_EQ(manager.CurrentConfiguration(), nullptr);  // one frame later
        RunFrames(clock, executor, 0.0, [&] { return loaded; });
        ASSERT_NE(manager.CurrentConfiguration(), nullptr);
    }
};

TEST_F(AnimationPlayback, PlaysToTheEndOnTheClock) {
    manager.SetAnimation(core::TimeSpan::Zero, 1.0F, true);
    // No frame has run since SetAnimation, so this shows that the first step is taken inside the
    // call. It is also why `reports.back()` can be read in the wait below without checking for an
    // empty list.
    EXPECT_EQ(objects->colors.at(1), Rgba(255, 0, 0, 255));
    EXPECT_EQ(objects->colors.at(2), std::nullopt);  // FF000000 shows the object's own colour
    // FakeObjects hands out handles 1 and 2, so a third entry would mean that the key which is no
    // GUID had been painted.
    EXPECT_FALSE(objects->colors.contains(3));
    RunFrames(clock, executor, 0.5, [&] { return reports.back() >= core::TimeSpan::FromSeconds(5); });
    EXPECT_EQ(reports.back(), core::TimeSpan::FromSeconds(5));
    // Halfway through 10 s, red has fallen from 255 to 127.5 and blue has risen from 0 to 127.5;
    // both round up to 128.
    EXPECT_EQ(objects->colors.at(1), Rgba(128, 0, 128, 255));
    EXPECT_EQ(ended, 0);
    RunFrames(clock, executor, 0.5, [&] { return ended == 1; });
    // The end is that of the longest list, also one of a key that names no object.
    EXPECT_EQ(reports.back(), core::TimeSpan::FromSeconds(20));
    // The pump's own element ended at 10 s. Fill::Freeze keeps its last colour for the remaining
    // 10 s.
    EXPECT_EQ(objects->colors.at(1), Rgba(0, 0, 255, 255));
    EXPECT_EQ(manager.RunningCount(), 0U);
}

TEST_F(AnimationPlayback, SpeedScalesTheFrameTime) {
    manager.SetAnimation(core::TimeSpan::Zero, 4.0F, true);
    RunFrames(clock, executor, 0.5, [&] { return ended == 1; });
    // 20 s of animation at four times the speed, in frames of half a second: 2 s of animation a frame.
    EXPECT_EQ(reports.back(), core::TimeSpan::FromSeconds(20));
    // The first interval is left out and the comparison starts with the second. Every interval has
    // to be exactly 2 s, the last one too: 20 s is a multiple of 2 s, so the end does not cut a
    // frame short.
    for (std::size_t i = 2; i < reports.size(); ++i) {
        EXPECT_EQ((reports[i] - reports[i - 1]).TotalSeconds(), 2.0) << i;
    }
}

TEST_F(AnimationPlayback, PausedShowsOneInstantAndStoppingEndsNothing) {
    // With isPlaying false the instant is painted and reported during the call and the routine is
    // finished when it returns, so nothing is left in the list of running ones.
    manager.SetAnimation(core::TimeSpan::FromSeconds(5), 1.0F, false);
    EXPECT_EQ(reports, std::vector<core::TimeSpan>{core::TimeSpan::FromSeconds(5)});
    EXPECT_EQ(objects->colors.at(1), Rgba(128, 0, 128, 255));
    EXPECT_EQ(manager.RunningCount(), 0U);
    RunFrames(clock, executor, 1.0, [&] { return true; });
    EXPECT_EQ(reports.size(), 1U);

    manager.SetAnimation(core::TimeSpan::Zero, 1.0F, true);
    EXPECT_EQ(manager.RunningCount(), 1U);
    manager.StopRunningAnimations();
    // Thirty seconds is longer than the animation's 20 s. A routine that had survived the stop
    // would reach its end in this loop and raise AnimationsEnded, which the count below would
    // show.
    for (int frame = 0; frame < 30; ++frame) {
        clock.Advance(1.0);
        core::Time::BeginFrame();
        executor.Step();
    }
    EXPECT_EQ(ended, 0);
    // Past the end at once: reported and ended within the first step.
    manager.SetAnimation(core::TimeSpan::FromSeconds(50), 1.0F, true);
    // This is the first end counted in the test: neither the paused instant nor the stop raised
    // one. The routine ends before SetAnimation returns, so the manager has to handle an end that
    // arrives while it is still starting the routine.
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(manager.RunningCount(), 0U);
}

TEST_F(AnimationPlayback, FilesLoadAndSaveThroughTheManager) {
    // A new GUID in the folder name keeps test runs that happen at the same time out of each
    // other's files.
    const auto folder =
        std::filesystem::temp_directory_path() / ("qzr_animation_" + core::Guid::NewGuid().ToString());
    std::filesystem::create_directories(folder);
    const auto path = (folder / "colours.qzrac").string();
    EXPECT_EQ(manager.Extension(), "qzrac");
    manager.Save(path);
    // Closing first makes the next check meaningful: the name "Colours" can then come only from
    // the file and not from the configuration that was already open.
    manager.CloseAnimation();
    EXPECT_EQ(manager.CurrentConfiguration(), nullptr);
    manager.Load(path);
    ASSERT_NE(manager.CurrentConfiguration(), nullptr);
    EXPECT_EQ(manager.CurrentConfiguration()->Name, "Colours");
    EXPECT_EQ(manager.CurrentConfiguration()->GetAnimationTargetType(), AnimationTargetType::Object);

    const auto broken = (folder / "broken.qzrac").string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Load reads it.
    std::ofstream(broken) << "no zip";
    try {
        manager.Load(broken);
        FAIL() << "loaded";
    } catch (const base::IOError& error) {
        // Only the beginning is compared, since the cause that follows the file name comes from
        // the layer that reads the file.
        EXPECT_TRUE(std::string(error.what()).starts_with("Can't open the animation file " + broken + ": "))
            << error.what();
    }
    EXPECT_EQ(manager.CurrentConfiguration()->Name, "Colours");  // the open animation stays
    EXPECT_THROW(manager.Load((folder / "missing.qzrac").string()), base::IOError);

    // A write that fails part way, as on a full disk, keeps the old file whole and names the cause.
    const auto kept = folder / "kept.qzrac";
    // The old content is far longer than the limit of 200 bytes set below, so a file that was cut
    // short or partly overwritten would differ from it at once.
    const std::string old(50000, 'o');
    qzr::testing::WriteTextFile(kept, old);
    std::string message;
    {
        // The limit lasts for this block only. It has to be lifted before the checks below, so
        // that nothing else the test writes runs into it.
        qzr::testing::ScopedFileSizeLimit limit(200);
        try {
            manager.Save(kept.string());
        } catch (const base::IOError& error) {
            message = error.what();
        }
    }
    // `message` stays empty if Save does not throw, so this comparison also fails when the write
    // goes through unexpectedly. The text after the file name is the system's own wording for
    // exceeding the file size limit.
    EXPECT_EQ(message, "Cannot write file: " + kept.string() + ": File too large");
    EXPECT_EQ(qzr::testing::ReadTextFile(kept), old);
    // The new content goes to a ".part" file beside the target first, which is how the old file
    // stays whole. After a failure that partial file must be gone as well.
    EXPECT_FALSE(std::filesystem::exists(kept.string() + ".part"));
    std::filesystem::remove_all(folder);

    // CreateNew hands the configuration to the caller without making it current. With no
    // animations and no sketches in it, its target type is still undefined.
    const auto fresh = manager.CreateNew();
    EXPECT_EQ(fresh->GetAnimationTargetType(), AnimationTargetType::Undefined);
    EXPECT_NE(manager.CurrentConfiguration(), fresh);
}

TEST_F(AnimationPlayback, ThePlayerPlaysPausesAndSeeks) {
    // The player takes up the animation that is already current in the manager, so it must be
    // created after the load in SetUp. Its window starts as the whole animation, 0 to 20 s.
    AnimationPlayerController player(manager);
    EXPECT_TRUE(player.HasAnimation());
    EXPECT_EQ(player.Name(), "Colours");
    EXPECT_EQ(player.Start(), core::TimeSpan::Zero);
    EXPECT_EQ(player.End(), core::TimeSpan::FromSeconds(20));
    EXPECT_EQ(player.PlaybackSpeed(), 1.0F);  // "1x" of a simple animation
    player.PlayPausePressed();
    EXPECT_TRUE(player.IsPlaying());
    RunFrames(clock, executor, 0.5, [&] { return player.CurrentTime() >= core::TimeSpan::FromSeconds(5); });
    player.PlayPausePressed();  // pause: shows the instant once
    EXPECT_FALSE(player.IsPlaying());
    const auto paused = player.CurrentTime();
    RunFrames(clock, executor, 0.5, [&] { return true; });
    // Five seconds pass on the clock while paused. A routine still running would have moved the
    // current time by as much.
    for (int frame = 0; frame < 10; ++frame) {
        clock.Advance(0.5);
        core::Time::BeginFrame();
        executor.Step();
    }
    EXPECT_EQ(player.CurrentTime(), paused);
    // The slider gives a fraction of the visible window, not of the animation: 0.25 of 0 to 20 s
    // is 5 s. The new instant is painted at once, although the player is paused.
    player.SliderUpdate(0.25F);  // a quarter of the window: 5 s
    EXPECT_EQ(player.CurrentTime(), core::TimeSpan::FromSeconds(5));
    EXPECT_EQ(objects->colors.at(1), Rgba(128, 0, 128, 255));
    // A fraction that is not a number is ignored and the time stays where it was.
    player.SliderUpdate(std::nanf(""));
    EXPECT_EQ(player.CurrentTime(), core::TimeSpan::FromSeconds(5));
    // Each frame now covers 10 times 0.5 s, so 5 s of animation. Reaching the end switches the
    // player back to not playing, which is what the wait below looks for.
    player.SetPlaybackSpeed(10.0F);
    player.PlayPausePressed();
    RunFrames(clock, executor, 0.5, [&] { return !player.IsPlaying(); });  // ended
    EXPECT_EQ(player.CurrentTime(), core::TimeSpan::FromSeconds(20));
    EXPECT_DOUBLE_EQ(player.Progress(), 1.0);
    player.CloseAnimation();
    EXPECT_FALSE(player.HasAnimation());
    EXPECT_EQ(player.End(), core::TimeSpan::FromSeconds(60));  // nothing: a window of one minute
}

core::TimeSpan Seconds(double s) {
    return core::TimeSpan::FromSeconds(s);
}

// Time stamps at 2 s and twice at 5 s (equal times keep the order they were made in).
TEST_F(AnimationPlayback, PreviousAndNextWalkTheTimeStampsByTime) {
    // The stamp at 5 s is made before the one at 2 s, so the order checked below shows sorting by
    // time and not the order of creation.
    manager.CurrentConfiguration()->Timestamps["Flange"] = Seconds(5);
    manager.CurrentConfiguration()->Timestamps["Start"] = Seconds(2);
    manager.CurrentConfiguration()->Timestamps["Late"] = Seconds(5);
    AnimationPlayerController player(manager);
    ASSERT_EQ(player.Timestamps().size(), 3U);
    EXPECT_EQ(player.Timestamps()[0].Name, "Start");
    EXPECT_EQ(player.Timestamps()[1].Name, "Flange");
    EXPECT_EQ(player.Timestamps()[2].Name, "Late");
    struct Case {
        double from;
        bool next;
        double to;
        std::optional<std::size_t> selected;  // none: went to the window's start or end
    };
    // Each row is start time, direction, expected time and expected stamp index. The search is
    // strict: from 5 s, next skips both stamps at 5 s and goes to the window's end at 20 s. Of two
    // equal stamps, next picks the first (index 1, as from 2 s) and previous the last (index 2, as
    // from 20 s).
    const Case cases[] = {
        {2, true, 5, 1},  {2, false, 0, std::nullopt}, {5, true, 20, std::nullopt},
        {5, false, 2, 0}, {3, false, 2, 0},            {20, false, 5, 2},
        {0, true, 2, 0},  {4.9, true, 5, 1},
    };
    for (const auto& c : cases) {
        player.SetAnimationTime(Seconds(c.from));
        c.next ? player.NextTimestamp() : player.PreviousTimestamp();
        EXPECT_EQ(player.CurrentTime(), Seconds(c.to)) << c.from << (c.next ? " next" : " previous");
        EXPECT_EQ(player.SelectedTimestamp(), c.selected) << c.from << (c.next ? " next" : " previous");
    }
    // This depends on the last row of the table, which goes from 4.9 s to 5 s. A row added after
    // it would change the colour seen here.
    EXPECT_EQ(objects->colors.at(1), Rgba(128, 0, 128, 255));  // the instant of 5 s is shown
    player.SelectTimestamp("Start");
    EXPECT_EQ(player.CurrentTime(), Seconds(2));
    player.SelectTimestamp("start");  // names are case-sensitive: nothing happens
    EXPECT_EQ(player.CurrentTime(), Seconds(2));
    EXPECT_EQ(player.SelectedTimestamp(), 0U);
}

TEST_F(AnimationPlayback, TheWindowZoomsReframesPagesAndResets) {
    manager.CurrentConfiguration()->Timestamps["Late"] = Seconds(15);
    AnimationPlayerController player(manager);
    // Start and end are compared exactly, which holds because each window in this test is a whole
    // or half number of seconds.
    const auto window = [&player] { return std::pair(player.Start().TotalSeconds(), player.End().TotalSeconds()); };
    player.ZoomIn();  // centred on 0 s would begin before zero: from zero
    EXPECT_EQ(window(), std::pair(0.0, 10.0));
    player.SetAnimationTime(Seconds(8));
    // Zooming in halves the length and centres it on the current time: 10 s becomes 5 s around 8
    // s, so 5.5 to 10.5. Zooming out doubles it again around the same time, giving 3 to 13.
    player.ZoomIn();
    EXPECT_EQ(window(), std::pair(5.5, 10.5));
    player.ZoomOut();
    EXPECT_EQ(window(), std::pair(3.0, 13.0));
    // An anchor is the position within the window: (8 - 3) / 10 is 0.5. The next line asks for 1
    // s, which lies before the window's start at 3 s and has no anchor.
    EXPECT_EQ(player.Anchor(Seconds(8)), 0.5);
    EXPECT_EQ(player.Anchor(Seconds(1)), std::nullopt);
    EXPECT_DOUBLE_EQ(player.Progress(), 0.5);
    // The stamp at 15 s lies beyond the window's end at 13 s. The length of 10 s is kept and
    // centred on the stamp, giving 10 to 20.
    player.SelectTimestamp("Late");  // outside the window: framed around it
    EXPECT_EQ(window(), std::pair(10.0, 20.0));
    // 15 s lies inside the animation's 0 to 20 s, so the window is reset and the time is kept. The
    // end of this test shows the other case.
    player.ResetTimeScale();
    EXPECT_EQ(window(), std::pair(0.0, 20.0));
    EXPECT_EQ(player.CurrentTime(), Seconds(15));

    // Playing past a zoomed window pages it forward by its length; the animation's end stays in view.
    player.SetAnimationTime(Seconds(0));
    // Two zooms at 0 s halve 20 s to 10 s and then to 5 s, each time moved to begin at zero.
    player.ZoomIn();
    player.ZoomIn();
    EXPECT_EQ(window(), std::pair(0.0, 5.0));
    player.PlayPausePressed();
    RunFrames(clock, executor, 0.5, [&] { return player.CurrentTime() >= Seconds(6); });
    EXPECT_EQ(window(), std::pair(5.0, 10.0));
    EXPECT_TRUE(player.IsPlaying());
    RunFrames(clock, executor, 0.5, [&] { return !player.IsPlaying(); });
    // The window has paged in steps of 5 s up to 15 to 20. Reaching 20 s does not page it once
    // more, so progress within the window ends at 1.
    EXPECT_EQ(window(), std::pair(15.0, 20.0));
    EXPECT_DOUBLE_EQ(player.Progress(), 1.0);
    // The start of a paged window centres the window on it.
    player.SetAnimationTime(Seconds(17));
    // Goes to the window's start at 15 s, not to the animation's. With a length of 5 s centred on
    // 15 s, the window becomes 12.5 to 17.5.
    player.StartTime();
    EXPECT_EQ(player.CurrentTime(), Seconds(15));
    EXPECT_EQ(window(), std::pair(12.5, 17.5));

    // Outside the animation's own range, resetting the window resets the player too.
    player.SelectDateTime(Seconds(30));
    EXPECT_EQ(window(), std::pair(27.5, 32.5));
    player.ResetTimeScale();
    EXPECT_EQ(window(), std::pair(0.0, 20.0));
    EXPECT_EQ(player.CurrentTime(), Seconds(0));
}

TEST(AnimationPlayerText, TimesAndSpeeds) {
    // Milliseconds and the text expected for them. 3723 s is 1 h 2 min 3 s; 90000 s is 25 h, shown
    // as one day, a dot and one hour. 5500 ms shows its half second, while 5999 ms shows no
    // fraction and is not rounded up to six seconds.
    const std::pair<std::int64_t, const char*> cases[] = {
        {5000, "00:05"},       {5500, "00:05.5"},        {5999, "00:05"},
        {3723000, "01:02:03"}, {90000000, "1.01:00:00"}, {0, "00:00"},
    };
    // A tick is 100 ns, so a millisecond is 10000 ticks.
    for (const auto& [ms, text] : cases) {
        EXPECT_EQ(
            AnimationPlayerController::FormatTimespan(core::TimeSpan(ms * 10000), AnimationBeginType::Simple),
            text);
    }
    // For a wall-clock animation the time span carries the ticks of a calendar date, and the text
    // shows date, weekday and time of day.
    const auto wall = core::DateTime(2021, 3, 1, 8, 5, 0);
    EXPECT_EQ(AnimationPlayerController::FormatTimespan(core::TimeSpan(wall.Ticks()),
                                                        AnimationBeginType::WallClock),
              "01/03/2021\nMon 08:05");
    // StartValue is an index into the lists, not a speed. DisplayList and Values run in parallel,
    // so both must have the same length.
    const auto simple = AnimationPlayerController::GetDropdownOption(AnimationBeginType::Simple);
    EXPECT_EQ(simple.DisplayList.at(static_cast<std::size_t>(simple.StartValue)), "1x");
    const auto clockOption = AnimationPlayerController::GetDropdownOption(AnimationBeginType::WallClock);
    EXPECT_EQ(clockOption.DisplayList.at(static_cast<std::size_t>(clockOption.StartValue)), "1 day/s");
    EXPECT_EQ(clockOption.Values.at(6), 86400.0F);
    EXPECT_EQ(clockOption.DisplayList.size(), clockOption.Values.size());
}

// The frame reads each element's texts once; an edit of any of them shows in the very next frame.
TEST(AnimationFrames, AnEditedElementIsPlayedWithItsNewTexts) {
    struct Case {
        const char* what;
        std::function<void(AnimateColor&)> edit;
        math::types::Color32 expected;
    };
    // All rows look at 5 s of an element that runs red to blue over 10 s. Key times "0;0.5" reach
    // blue at 5 s already. A begin at 5 s is still at red. A duration of 20 s is a quarter done:
    // 255 * 0.75 gives 191 and 255 * 0.25 gives 64. Discrete holds red until the second key time.
    // An unreadable first colour counts as magenta, so red is halved while blue stays at 255.
    const std::vector<Case> cases = {
        {"values", [](AnimateColor& e) { e.Values = "00FF00FF;00FF00FF"; }, Rgba(0, 255, 0, 255)},
        {"key times", [](AnimateColor& e) { e.KeyTimes = "0;0.5"; }, Rgba(0, 0, 255, 255)},
        {"begin", [](AnimateColor& e) { e.SetBegin(core::TimeSpan::FromSeconds(5)); }, Rgba(255, 0, 0, 255)},
        {"duration", [](AnimateColor& e) { e.SetDuration(core::TimeSpan::FromSeconds(20)); },
         Rgba(191, 0, 64, 255)},
        {"calculation", [](AnimateColor& e) { e.CalcMode = CalcMode::Discrete; }, Rgba(255, 0, 0, 255)},
        {"a colour that no longer reads (magenta)", [](AnimateColor& e) { e.Values = "GG0000FF;0000FFFF"; },
         Rgba(128, 0, 255, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AnimationMap animations;
        Animates pump;
        pump.Append(Colour("0s", "10s", "FF0000FF;0000FFFF", Fill::Freeze));
        animations[Pump.ToString()] = std::move(pump);
        FakeObjects objects;
        const auto t = core::TimeSpan::FromSeconds(5);
        // This first frame is needed: it makes the player read the texts before the edit. Without
        // it, texts kept from an earlier frame could not show up as a wrong colour afterwards.
        ObjectAnimationsPlayer::ApplyFrame(t, animations, objects);
        EXPECT_EQ(objects.colors[1], Rgba(128, 0, 128, 255));
        // The cast holds because the one element appended above is an AnimateColor.
        c.edit(static_cast<AnimateColor&>(*animations[Pump.ToString()].Elements().front()));
        ObjectAnimationsPlayer::ApplyFrame(t, animations, objects);
        EXPECT_EQ(objects.colors[1], c.expected);
    }
}

// The items of a sketch animation: each records whether a value reached it while it was animating, and
// what it was shown or hidden as.
class SketchItemFake final : public IAnimatableItem {
public:
    SketchItemFake(core::Guid uid, std::string name) : _item(uid, std::move(name)) {}
    core::Guid Uid() const override { return _item.Uid(); }
    std::string Name() const override { return _item.Name(); }
    void SetName(const std::string& name) override { _item.SetName(name); }
    ItemAttributeStore& Attributes() override { return _item.Attributes(); }
    void SetActive(bool value) override { active = value; }
    void SetAnimating(bool value) override { animating = value; }

    // Creates the attribute and records whether a value ever arrived while the item was not
    // animating. The flag is not cleared again, so one such write anywhere in a test is enough.
    // The handler holds `this`, so the item must stay at its address; the scene keeps items in
    // unique_ptr for that.
    void Watch(const std::string& key) {
        Attributes().CreateAttribute(key).ValueChanged().Subscribe(
            [this](const std::optional<std::string>&) { editedOutsideAnimation |= !animating; });
    }
    // An attribute without a value reads as an empty text, while a key that was not created throws
    // from at().
    std::string Value(const std::string& key) {
        return Attributes().Attributes().at(key)->Value().value_or("");
    }

    // None until SetActive is called for the first time, so an item that was hidden differs from
    // one that was not told anything.
    std::optional<bool> active;
    bool animating = false;
    bool editedOutsideAnimation = false;

private:
    AnimatableItem _item;
};

// Stands in for the sketch views. It owns its items, so deleting one destroys it, and raw pointers
// to it held by a test are dead from then on.
class SketchSceneFake final : public IAnimationScene {
public:
    core::Guid SketchIdentifier() const override { return sketch; }
    std::string SketchDisplayName() const override { return "Crane sketch"; }
    std::vector<IAnimatableItem*> Selection() const override { return {}; }
    void Select(const std::vector<IAnimatableItem*>&) override {}
    IAnimatableItem* FindItem(const core::Guid& uid) const override {
        for (const auto& item : items) {
            if (item->Uid() == uid) {
                return item.get();
            }
        }
        return nullptr;
    }
    IAnimatableItem* CreateCameraItem() override { return nullptr; }
    void DeleteItem(IAnimatableItem* item) override {
        std::erase_if(items, [item](const auto& owned) { return owned.get() == item; });
    }
    std::array<double, 6> MainCameraPlace() const override { return {}; }
    bool SketchOpen(const core::Guid& id) const override {
        return std::find(open.begin(), open.end(), id) != open.end();
    }
    void SetSketchClosedHandler(std::function<void()> handler) override { closed = std::move(handler); }
    // As the sketch views do: the handler hears of the closing while the sketch is still there.
    void Close(const core::Guid& id) {
        // The handler runs before the identifier is removed, so SketchOpen still answers true
        // inside it. A decision taken there would find the sketch open, which is why the manager
        // has to look again a frame later.
        if (closed) {
            closed();
        }
        std::erase(open, id);
    }

    core::Guid sketch = core::Guid::NewGuid();
    std::vector<std::unique_ptr<SketchItemFake>> items;
    // Initialised from `sketch`, so it has to be declared after it: members are initialised in the
    // order of their declaration.
    std::vector<core::Guid> open{sketch};
    std::function<void()> closed;
};

// A movement that begins at 0 s and keeps its last value at the end. No key times are set, so two
// values lie at the start and the end: "0 m;10 m" over 10 s gives 2.5 m at 2.5 s.
std::unique_ptr<Animate> Move(const char* attribute, const char* duration, const char* values) {
    auto element = std::make_unique<Animate>();
    element->AttributeName = attribute;
    element->SetBeginText("0s");
    element->SetDurText(duration);
    element->Values = values;
    element->Fill = Fill::Freeze;
    return element;
}

// Loads a sketch animation with two items that exist and one that does not. `crane` and `lamp`
// point into the scene's items and are valid as long as the scene keeps these.
class SketchPlayback : public ::testing::Test {
protected:
    testing::TestClock clock;
    core::ExecutionController executor;
    AnimationPersistenceManager manager{std::make_shared<FakeObjects>()};
    std::shared_ptr<SketchSceneFake> scene = std::make_shared<SketchSceneFake>();
    std::vector<core::TimeSpan> reports;
    int ended = 0;
    SketchItemFake* crane = nullptr;
    SketchItemFake* lamp = nullptr;

    void SetUp() override {
        core::Time::BeginFrame();
        manager.SetScene(scene);
        manager.ReportCallback.Subscribe([this](core::TimeSpan t) { reports.push_back(t); });
        manager.AnimationsEnded.Subscribe([this] { ++ended; });
        scene->items.push_back(std::make_unique<SketchItemFake>(core::Guid::NewGuid(), "Crane"));
        crane = scene->items.back().get();
        // The attribute is created and watched before anything plays, so even the first value
        // written by SetAnimation is checked.
        crane->Watch("Position X");
        scene->items.push_back(std::make_unique<SketchItemFake>(core::Guid::NewGuid(), "Lamp"));
        lamp = scene->items.back().get();

        auto configuration = std::make_shared<AnimationConfiguration>();
        SketchDependency dependency;
        dependency.Source = "Crane sketch";
        dependency.SketchIdentifier = scene->sketch;
        // The value on the right is the key of the item's list in Animations below. An item is
        // found by its GUID in the scene and its movements by this text, so the two names must
        // match.
        dependency.Configuration[crane->Uid()] = "Crane";
        dependency.Configuration[lamp->Uid()] = "Lamp";
        dependency.Configuration[core::Guid::NewGuid()] = "Gone";  // an item its sketch no longer has
        configuration->Sketches.push_back(dependency);
        auto& animations = configuration->ResolvedAnimations.Animations;
        animations["Crane"].Append(Move("Position X", "10s", "0 m;10 m"));
        auto blink = std::make_unique<AnimateVisibility>();
        blink->AttributeName = "Visible";
        blink->SetBeginText("0s");
        blink->SetDurText("4s");
        // True holds for the first half of the 4 s and False from 2 s on; the element itself still
        // lasts until 4 s.
        blink->Values = "True;False";
        blink->KeyTimes = "0;0.5";
        blink->Fill = Fill::Freeze;
        animations["Lamp"].Append(std::move(blink));
        // This list is the longest with 20 s, but its item is not in the scene. It sets the length
        // when the animation merely keeps the time; when items are found, each routine ends with
        // its own list and the last one, the crane's, ends at 10 s.
        animations["Gone"].Append(Move("Position X", "20s", "0;1"));
        ASSERT_EQ(configuration->GetAnimationTargetType(), AnimationTargetType::Sketch);
        bool loaded = false;
        manager.Load(configuration, [&loaded](bool ok) { loaded = ok; });
        RunFrames(clock, executor, 0.0, [&] { return loaded; });
    }
};

// Each found item plays in a routine of its own on the clock; the animation ends when the last one does.
TEST_F(SketchPlayback, EachItemOfTheSketchPlaysOnTheClock) {
    manager.SetAnimation(core::TimeSpan::Zero, 1.0F, true);
    EXPECT_EQ(manager.RunningCount(), 2U) << "the crane and the lamp; the missing item is skipped";
    EXPECT_EQ(crane->Value("Position X"), "0 m");
    EXPECT_EQ(lamp->active, true);
    // At 5 s the crane is halfway to 10 m, and the lamp's routine has been finished since 4 s, so
    // one routine is left.
    RunFrames(clock, executor, 0.5, [&] { return !reports.empty() && reports.back() >= core::TimeSpan::FromSeconds(5); });
    EXPECT_EQ(crane->Value("Position X"), "5 m");
    EXPECT_EQ(lamp->active, false);
    EXPECT_EQ(ended, 0) << "the lamp has ended, the crane has not";
    EXPECT_EQ(manager.RunningCount(), 1U);
    RunFrames(clock, executor, 0.5, [&] { return ended == 1; });
    EXPECT_EQ(crane->Value("Position X"), "10 m");
    EXPECT_EQ(reports.back(), core::TimeSpan::FromSeconds(10));
    // The item must be marked as animating before its first value is written and stay so until its
    // last; afterwards the mark is taken off again.
    EXPECT_FALSE(crane->editedOutsideAnimation) << "every value came while the item was animating";
    EXPECT_FALSE(crane->animating);
}

// Paused, the instant is shown once; an item deleted while playing ends its routine, and with it the
// animation.
TEST_F(SketchPlayback, PausedShowsTheInstantAndADeletedItemEndsItsRoutine) {
    manager.SetAnimation(core::TimeSpan::FromSeconds(2.5), 1.0F, false);
    EXPECT_EQ(crane->Value("Position X"), "2.5 m");
    EXPECT_EQ(manager.RunningCount(), 0U);
    // Two reports for one instant: the crane's and the lamp's routine each report it.
    ASSERT_EQ(reports.size(), 2U);
    EXPECT_EQ(reports.back(), core::TimeSpan::FromSeconds(2.5));

    manager.SetAnimation(core::TimeSpan::Zero, 1.0F, true);
    RunFrames(clock, executor, 0.5, [&] { return manager.RunningCount() == 1U; });  // the lamp has ended
    // `crane` dangles after this line and must not be used again. Its routine finds the item gone
    // and ends, and being the last one running, it ends the animation well before 10 s.
    scene->DeleteItem(crane);
    RunFrames(clock, executor, 0.5, [&] { return ended == 1; });
    EXPECT_EQ(manager.RunningCount(), 0U);
}

// Without any of its items open the animation still runs its time to the end.
TEST_F(SketchPlayback, WithNoItemOpenTheTimeStillRuns) {
    // This destroys both items, so `crane` and `lamp` are no longer valid. With nothing to play
    // on, a single routine runs the time for the full 20 s of the longest list, at 2 s of
    // animation per frame.
    scene->items.clear();
    manager.SetAnimation(core::TimeSpan::Zero, 2.0F, true);
    EXPECT_EQ(manager.RunningCount(), 1U);
    RunFrames(clock, executor, 1.0, [&] { return ended == 1; });
    EXPECT_EQ(reports.back(), core::TimeSpan::FromSeconds(20));
}

// Closing the last open sketch of the animation closes it one frame later; closing one of two does not.
TEST_F(SketchPlayback, ClosingItsLastSketchClosesTheAnimation) {
    struct Case {
        const char* what;
        bool secondSketch;
        bool closes;
    };
    // The order matters. The first case closes the animation and loads it again for the second;
    // the second leaves it open and returns from the test, so a case added after it would not run.
    const Case cases[] = {{"its only sketch", false, true}, {"one of its two sketches", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        core::GuiStateHandler gui;
        gui.Set(core::ConfigKey::AnimationActive, true);
        // This shared pointer keeps the configuration alive when the manager forgets it, so it can
        // be loaded again at the end of the loop.
        auto configuration = manager.CurrentConfiguration();
        ASSERT_NE(configuration, nullptr);
        if (c.secondSketch) {
            SketchDependency other;
            other.Source = "Hall sketch";
            other.SketchIdentifier = core::Guid::NewGuid();
            configuration->Sketches.push_back(other);
            // The second sketch must be both a dependency of the configuration and open in the
            // scene; otherwise closing the first would leave no open sketch and close the
            // animation.
            scene->open.push_back(other.SketchIdentifier);
        }
        manager.SetAnimation(core::TimeSpan::Zero, 1.0F, true);
        scene->Close(scene->sketch);
        EXPECT_NE(manager.CurrentConfiguration(), nullptr) << "not before the next frame";
        // The next frame.
        clock.Advance(0.1);
        core::Time::BeginFrame();
        executor.Step();
        // Three things change together: the current configuration, the GUI state and the routines.
        // If another sketch is still open, all three stay as they were.
        EXPECT_EQ(manager.CurrentConfiguration() == nullptr, c.closes);
        EXPECT_EQ(gui.GetValue<bool>(core::ConfigKey::AnimationActive), !c.closes);
        EXPECT_EQ(manager.RunningCount() == 0U, c.closes);
        if (!c.closes) {
            return;
        }
        // The next case starts from the animation open again.
        scene->open = {scene->sketch};
        bool loaded = false;
        manager.Load(configuration, [&loaded](bool ok) { loaded = ok; });
        RunFrames(clock, executor, 0.0, [&] { return loaded; });
    }
}

// What one frame writes into an item's attribute: numbers with their unit, angles the short way round, an
// angle the attribute keeps in radians written in degrees, nothing before the element begins.
TEST(SketchItemFrames, AttributesGetTheValuesOfTheirKind) {
    struct Case {
        const char* what;
        const char* values;
        bool angle;
        attributes::DefaultUnits units;
        double seconds;
        const char* expected;
    };
    // Halfway from 350 to 10 the short way is 20 degrees forward, so the value is 360 and is not
    // wrapped to 0. 1.5707963267948966 radians are 90 degrees, half of which is written as "45
    // deg". The negative time in the last row is a marker, not a time to play: it moves the
    // element's begin to 1 s.
    const Case cases[] = {
        {"a length", "0 m;10 m", false, attributes::DefaultUnits::SI, 2.5, "2.5 m"},
        {"degrees the short way", "350;10", true, attributes::DefaultUnits::Deg, 5.0, "360"},
        {"radians written as degrees", "0;1.5707963267948966", true, attributes::DefaultUnits::SI, 5.0, "45 deg"},
        {"before the begin: the value stays", "0;10", false, attributes::DefaultUnits::SI, -1.0, "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AnimatableItem item(core::Guid::NewGuid(), "Valve");
        auto& provider = item.Attributes().CreateAttribute("Opening");
        // The starting value that the last case expects to find untouched. The other cases must
        // replace it.
        provider.SetValueSilently(std::string("7"));
        if (c.angle) {
            // The quantity name marks the attribute as an angle; the default unit set below then
            // tells whether its plain numbers are degrees or radians.
            provider.SetQuantityName(std::string("plane angle"));
        }
        provider.SetDefaultUnit(c.units);
        Animates list;
        auto element = Move("Opening", "10s", c.values);
        if (c.seconds < 0.0) {
            element->SetBeginText("1s");
        }
        list.Append(std::move(element));
        // The marker -1 becomes an instant of 0 s, which lies before the begin at 1 s, so the
        // element has nothing to write.
        ParametricSymbolAnimation::ApplyFrame(core::TimeSpan::FromSeconds(std::max(0.0, c.seconds)), item, list);
        EXPECT_EQ(provider.Value(), c.expected);
    }
}

// A symbol's parameters animated together are written without change notices and the symbol is drawn
// again once per frame, after all of them; its other attributes are written as edits, each noticed.
TEST(SketchItemFrames, ASymbolIsDrawnAgainOnceAfterAllItsParametersOfAFrame) {
    // Notes the length and width it sees each time it is asked to draw. A redraw between the two
    // writes would leave an extra entry with one old value, such as "5 m,0 m".
    class Symbol final : public IAnimatableItem {
    public:
        core::Guid Uid() const override { return _uid; }
        std::string Name() const override { return "Valve"; }
        void SetName(const std::string& /*name*/) override {}
        ItemAttributeStore& Attributes() override { return Store; }
        void RecalculateShapesFromProperties() override {
            Drawn.push_back(Store.Attributes().at("Symbol Attributes/Length")->Value().value_or("") + "," +
                            Store.Attributes().at("Symbol Attributes/Width")->Value().value_or(""));
        }
        ItemAttributeStore Store;
        std::vector<std::string> Drawn;

    private:
        core::Guid _uid = core::Guid::NewGuid();
    } symbol;
    int noticed = 0;
    std::vector<core::Event<const std::optional<std::string>&>::Token> tokens;
    // The two keys under "Symbol Attributes/" are the symbol's parameters; "Colour Note" has no
    // such prefix and is treated as an ordinary attribute.
    for (const char* key : {"Symbol Attributes/Length", "Symbol Attributes/Width", "Colour Note"}) {
        auto& provider = symbol.Store.CreateAttribute(key);
        // Set silently so that the starting values do not add to `noticed`.
        provider.SetValueSilently(std::string("0 m"));
        tokens.push_back(
            provider.ValueChanged().Subscribe([&noticed](const std::optional<std::string>&) { ++noticed; }));
    }
    Animates list;
    list.Append(Move("Symbol Attributes/Length", "10s", "0 m;10 m"));
    list.Append(Move("Symbol Attributes/Width", "10s", "0 m;20 m"));
    ParametricSymbolAnimation::ApplyFrame(core::TimeSpan::FromSeconds(5.0), symbol, list);
    EXPECT_EQ(symbol.Drawn, std::vector<std::string>{"5 m,10 m"}) << "once, with both new values";
    EXPECT_EQ(noticed, 0);
    // The same instant again gives the same two values, so nothing is written and no second redraw
    // follows.
    ParametricSymbolAnimation::ApplyFrame(core::TimeSpan::FromSeconds(5.0), symbol, list);
    EXPECT_EQ(symbol.Drawn.size(), 1U) << "a frame that changes nothing draws nothing";
    Animates other;
    other.Append(Move("Colour Note", "10s", "0 m;10 m"));
    // At 2.5 s of 10 s the note becomes "2.5 m". It is noticed once and causes no redraw, so the
    // count of drawings stays at one.
    ParametricSymbolAnimation::ApplyFrame(core::TimeSpan::FromSeconds(2.5), symbol, other);
    EXPECT_EQ(symbol.Store.Attributes().at("Colour Note")->Value(), std::optional<std::string>("2.5 m"));
    EXPECT_EQ(noticed, 1) << "any other attribute is an edit that is noticed";
    EXPECT_EQ(symbol.Drawn.size(), 1U);
}

}  // namespace
}  // namespace qzr::tools::animation
