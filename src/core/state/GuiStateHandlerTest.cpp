/*
 * Exercises the store through its public calls: defaults, equal writes, vetoes, failing and
 * expired listeners, transactions, converting reads, configuration entries and the save list. Each
 * store lives inside a test body, since only one may exist at a time and its destructor makes room
 * for the next. The events outlive the stores, so the two helper classes unsubscribe in their
 * destructors, and listeners subscribed by hand are removed or dropped before their test returns.
 * Expected event orders rest on listeners being called in the order in which they subscribed.
 */
#include "core/state/GuiStateHandler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "core/state/ModeType.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::core {
namespace {

using testing::ScopedLogCapture;

// Records every changed event while it lives.
class ChangeRecorder {
public:
    // The handler holds this, so the destructor has to take it out again: the event is static and
    // would otherwise call into a recorder that is gone.
    ChangeRecorder()
        : _token(GuiStateHandler::OnGuiStateChanged().Subscribe(
              [this](GuiStateHandler&, const GuiStateChangedEventArgs& e) { events.push_back(e); })) {}
    ~ChangeRecorder() { GuiStateHandler::OnGuiStateChanged().Unsubscribe(_token); }

    std::vector<ConfigKey> Keys() const {
        std::vector<ConfigKey> keys;
        for (const auto& e : events) {
            keys.push_back(e.Key);
        }
        return keys;
    }

    std::vector<GuiStateChangedEventArgs> events;

private:
    // Declared after events, so the vector is already built when the constructor subscribes.
    GuiStateHandler::ChangedEvent::Token _token;
};

// Subscribes a changing handler for the test's duration.
class ChangingHook {
public:
    // Handlers passed in may capture locals of the test by reference, which is why the
    // subscription must not last longer than the hook.
    explicit ChangingHook(GuiStateHandler::ChangingEvent::Handler handler)
        : _token(GuiStateHandler::OnGuiStateChanging().Subscribe(std::move(handler))) {}
    ~ChangingHook() { GuiStateHandler::OnGuiStateChanging().Unsubscribe(_token); }

private:
    GuiStateHandler::ChangingEvent::Token _token;
};

TEST(GuiStateHandlerTest, StartsWithTheDefaultsAndIsTheInstanceWhileItLives) {
    EXPECT_EQ(GuiStateHandler::Instance(), nullptr);
    EXPECT_FALSE(GuiStateHandler::IsInitialized());
    // CommonViews defaults to true, so false here can only come from there being no store.
    EXPECT_FALSE(GuiStateHandler::Is(ConfigKey::CommonViews));
    {
        GuiStateHandler store;
        EXPECT_EQ(GuiStateHandler::Instance(), &store);
        EXPECT_TRUE(GuiStateHandler::IsInitialized());
        // The failed construction must leave the first store registered, which the next check
        // confirms.
        EXPECT_THROW(GuiStateHandler second, base::InvalidOperationError);
        EXPECT_EQ(GuiStateHandler::Instance(), &store);

        EXPECT_TRUE(GuiStateHandler::Is(ConfigKey::CommonViews));
        EXPECT_FALSE(GuiStateHandler::Is(ConfigKey::Highlight));  // no value
        // Values compare by kind as well as by number, so this also fixes the default as a float
        // and not a double.
        EXPECT_EQ(store.Get(ConfigKey::FarClipPlane), Value(10000.0f));
        EXPECT_EQ(store.Get(ConfigKey::NearClipPlane), Value(0.1f));
        EXPECT_EQ(store.Get(ConfigKey::LodTrianglesLimit), Value(std::int64_t{1000000}));
        EXPECT_EQ(store.GetValue<std::string>(ConfigKey::FlightMode), "orbit");
        EXPECT_EQ(store.GetValue<std::string>(ConfigKey::AttributesPanelLinkColor), "#8799FFFF");
        EXPECT_EQ(store.GetValue<float>(ConfigKey::AdditionalObjectsMinimumElevation),
                  -std::numeric_limits<float>::infinity());
        EXPECT_TRUE(store.Get(ConfigKey::SkyColor).IsNone());
        EXPECT_EQ(store.GetValue<int>(ConfigKey::SorviPidMarkerOpacity), 20);
    }
    EXPECT_EQ(GuiStateHandler::Instance(), nullptr);
    EXPECT_FALSE(GuiStateHandler::IsInitialized());
}

TEST(GuiStateHandlerTest, WritingAnEqualValueChangesNothing) {
    GuiStateHandler store;
    ChangeRecorder recorder;
    int changing = 0;
    ChangingHook hook([&](GuiStateChangingEventArgs&) { ++changing; });

    store.Set(ConfigKey::CommonViews, true);       // the default already
    store.Set(ConfigKey::FarClipPlane, 10000.0f);  // the default already
    store.Set(ConfigKey::SkyColor, Value());       // no value already
    // An equal write returns before the changing event, so not even a listener that could veto it
    // is asked.
    EXPECT_EQ(changing, 0);
    EXPECT_TRUE(recorder.events.empty());

    // Same number, other kind: stored as given, so it is a change.
    store.Set(ConfigKey::FarClipPlane, 10000.0);
    EXPECT_EQ(store.Get(ConfigKey::FarClipPlane), Value(10000.0));
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].OldValue, Value(10000.0f));
    EXPECT_EQ(recorder.events[0].NewValue, Value(10000.0));
}

TEST(GuiStateHandlerTest, ChangingListenersMayVetoOrReplaceTheValue) {
    GuiStateHandler store;
    ChangeRecorder recorder;
    ChangingHook hook([](GuiStateChangingEventArgs& e) {
        if (e.Key == ConfigKey::Measure) {
            e.Abort = true;
        } else if (e.Key == ConfigKey::FlightMode && e.NewValue == Value("vr")) {
            e.NewValue = "walk";
        } else if (e.Key == ConfigKey::CameraMode) {
            e.NewValue = e.OldValue;  // replaced by what is stored: no change at all
        }
    });

    store.Set(ConfigKey::Measure, true);
    EXPECT_FALSE(GuiStateHandler::Is(ConfigKey::Measure));

    store.Set(ConfigKey::FlightMode, "vr");
    EXPECT_EQ(store.Get(ConfigKey::FlightMode), Value("walk"));

    store.Set(ConfigKey::CameraMode, "orthographic");
    EXPECT_EQ(store.Get(ConfigKey::CameraMode), Value("perspective"));

    // Three writes give one event: the vetoed one and the one set back to the stored value send
    // none. The FlightMode event carries "walk", the value stored, and not the "vr" that was asked
    // for.
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].Key, ConfigKey::FlightMode);
    EXPECT_EQ(recorder.events[0].OldValue, Value("orbit"));
    EXPECT_EQ(recorder.events[0].NewValue, Value("walk"));
}

TEST(GuiStateHandlerTest, AFailingListenerIsLoggedAndTheOthersStillRun) {
    ScopedLogCapture log;
    GuiStateHandler store;
    // Subscribed before the recorder, so it throws first and the recorded event proves that the
    // sending went on after the failure.
    const auto failing =
        GuiStateHandler::OnGuiStateChanged().Subscribe([](GuiStateHandler&, const GuiStateChangedEventArgs&) {
            throw std::runtime_error("listener broke");
        });
    ChangeRecorder recorder;

    store.Set(ConfigKey::Highlight, true);
    // The subscription has no owner, so it would stay in the static event and throw during later
    // tests.
    GuiStateHandler::OnGuiStateChanged().Unsubscribe(failing);

    // The value is stored before the changed event is sent, so a throwing listener does not undo
    // the write.
    EXPECT_TRUE(GuiStateHandler::Is(ConfigKey::Highlight));
    EXPECT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(log->Count(LogLevel::Error, "listener broke"), 1);
}

TEST(GuiStateHandlerTest, ListenersOfAnOwnerThatIsGoneAreDropped) {
    GuiStateHandler store;
    int calls = 0;
    {
        // The owner ends with this block while the store and the event live on.
        Lifetime owner;
        GuiStateHandler::OnGuiStateChanged().Subscribe(
            [&](GuiStateHandler&, const GuiStateChangedEventArgs&) { ++calls; }, owner.Token());
        store.Set(ConfigKey::Highlight, true);
        EXPECT_EQ(calls, 1);
    }
    // The end of the owner does not remove the listener by itself: it is still counted here. The
    // next event finds the owner gone, skips the handler and unsubscribes it, which lowers the
    // count by one.
    const std::size_t before = GuiStateHandler::OnGuiStateChanged().Count();
    store.Set(ConfigKey::Highlight, false);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(GuiStateHandler::OnGuiStateChanged().Count(), before - 1);
}

TEST(GuiStateHandlerTest, TransactionsHoldTheChangedEventsUntilTheOutermostEnds) {
    GuiStateHandler store;
    ChangeRecorder recorder;
    {
        // The depth is 1 from here, 2 inside the inner block, 1 again when that block closes and 0
        // at the end of this one, where all four events go out.
        auto outer = store.GetTransaction();
        store.Set(ConfigKey::Highlight, true);
        {
            auto inner = store.GetTransaction();
            store.Set(ConfigKey::Measure, true);
            store.Set(ConfigKey::Highlight, false);
        }
        EXPECT_TRUE(recorder.events.empty());  // the inner end sends nothing
        // Values are visible at once; only the events wait.
        EXPECT_TRUE(GuiStateHandler::Is(ConfigKey::Measure));
        store.Set(ConfigKey::FlightMode, "walk");
        EXPECT_TRUE(recorder.events.empty());
    }
    // In the order of the writes, one event per write.
    EXPECT_EQ(recorder.Keys(), (std::vector<ConfigKey>{ConfigKey::Highlight, ConfigKey::Measure,
                                                       ConfigKey::Highlight, ConfigKey::FlightMode}));
    // The two writes to Highlight are not merged: the first event still says true although false
    // was stored by the time it was sent.
    EXPECT_EQ(recorder.events[0].NewValue, Value(true));
    EXPECT_EQ(recorder.events[2].OldValue, Value(true));
    EXPECT_EQ(recorder.events[2].NewValue, Value(false));

    // After the transaction, writes are sent at once again.
    store.Set(ConfigKey::Measure, false);
    // Four events from the transaction and one sent directly.
    EXPECT_EQ(recorder.events.size(), 5u);
}

TEST(GuiStateHandlerTest, TransactionsEndOnceAndMayOutliveTheStore) {
    // Subscribing before there is a store works because the events belong to the class.
    ChangeRecorder recorder;
    auto store = std::make_unique<GuiStateHandler>();
    auto first = store->GetTransaction();
    // The move hands over the one open count; the depth stays at 1.
    auto moved = std::move(first);
    first.End();  // moved from: ends nothing
    store->Set(ConfigKey::Highlight, true);
    // Had the End on the moved-from object lowered the depth to 0, this write would have been sent
    // at once.
    EXPECT_TRUE(recorder.events.empty());
    moved.End();
    // The first End cleared the handler pointer, so this one neither lowers the depth again nor
    // sends the event twice.
    moved.End();
    EXPECT_EQ(recorder.events.size(), 1u);

    auto late = store->GetTransaction();
    store->Set(ConfigKey::Highlight, false);
    // The queued Highlight event goes away with the store, so the recorder's count stays at 1
    // below.
    store.reset();
    late.End();  // the store is gone: nothing to send, nothing to touch
    EXPECT_EQ(recorder.events.size(), 1u);
}

TEST(GuiStateHandlerTest, ListenersWritingWhileQueuedEventsAreSentAreServedToo) {
    GuiStateHandler store;
    ChangeRecorder recorder;
    // By the time the queue is sent the depth is back at 0, so the write made here is sent at
    // once, from within the Measure event. GridMeasure therefore arrives ahead of Highlight, which
    // was queued earlier but is still waiting its turn.
    const auto follower = GuiStateHandler::OnGuiStateChanged().Subscribe(
        [](GuiStateHandler& sender, const GuiStateChangedEventArgs& e) {
            if (e.Key == ConfigKey::Measure) {
                sender.Set(ConfigKey::GridMeasure, e.GetNewValue<bool>());
            }
        });
    {
        auto transaction = store.GetTransaction();
        store.Set(ConfigKey::Measure, true);
        store.Set(ConfigKey::Highlight, true);
    }
    GuiStateHandler::OnGuiStateChanged().Unsubscribe(follower);
    EXPECT_TRUE(GuiStateHandler::Is(ConfigKey::GridMeasure));
    // The recorder subscribed first, so it sees Measure before the follower's write.
    EXPECT_EQ(recorder.Keys(),
              (std::vector<ConfigKey>{ConfigKey::Measure, ConfigKey::GridMeasure, ConfigKey::Highlight}));
}

TEST(GuiStateHandlerTest, ReadsConvertAndLogWhatDoesNotConvert) {
    ScopedLogCapture log;
    GuiStateHandler store;
    // Set keeps these values in the kind given, text or double; the conversions take place in the
    // reads below.
    store.Set(ConfigKey::VolumeClippingOffset, "12.5");
    store.Set(ConfigKey::Mode, "sketchmode");
    store.Set(ConfigKey::PreviewAttributesLimit, 7.0);
    store.Set(ConfigKey::CommentText, "not a number");

    EXPECT_EQ(store.GetValue<float>(ConfigKey::VolumeClippingOffset), 12.5f);
    EXPECT_EQ(store.GetValue<ModeType>(ConfigKey::Mode), ModeType::SketchMode);
    EXPECT_EQ(store.GetValue<int>(ConfigKey::PreviewAttributesLimit), 7);
    EXPECT_EQ(store.GetValue<std::string>(ConfigKey::PreviewAttributesLimit), "7");
    EXPECT_EQ(store.GetValue<ModeType>(ConfigKey::Unknown),
              ModeType::Default3DViewer);  // absent: the zero member
    // An optional tells a missing value from a zero one; a plain float would read as 0 here.
    EXPECT_EQ(store.GetValue<std::optional<float>>(ConfigKey::DayNightCycleTimeMultiplier), std::nullopt);
    EXPECT_EQ(store.GetValue<std::optional<bool>>(ConfigKey::CommonViews), true);
    // Reading an absent key is no failure, so it gives the default without a warning.
    EXPECT_TRUE(log->Lines().empty());

    EXPECT_EQ(store.GetValue<int>(ConfigKey::CommentText), 0);
    EXPECT_EQ(store.GetValue<std::optional<bool>>(ConfigKey::CommentText), std::nullopt);
    EXPECT_FALSE(GuiStateHandler::Is(ConfigKey::CommentText));
    const auto warnings = log->Texts(LogLevel::Warning);
    // The same text was read as int, as optional bool and, through Is, as bool; each failed read
    // logs one warning of its own.
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_THAT(warnings[0], ::testing::HasSubstr("'not a number'"));
    EXPECT_THAT(warnings[0], ::testing::HasSubstr("string"));
    EXPECT_THAT(warnings[0], ::testing::HasSubstr("int32"));

    // The event reads the new value the same way.
    ChangeRecorder recorder;
    store.Set(ConfigKey::SorviPidMaxOpenTabs, "9");
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_TRUE(recorder.events[0].HasNewValue());
    EXPECT_EQ(recorder.events[0].GetNewValue<float>(), 9.0f);
    // Clearing a key is a change like any other: the event is sent with none as its new value,
    // which reads as 0 for an int.
    store.Set(ConfigKey::SorviPidMaxOpenTabs, Value());
    EXPECT_FALSE(recorder.events[1].HasNewValue());
    EXPECT_EQ(recorder.events[1].GetNewValue<int>(), 0);
}

TEST(GuiStateHandlerTest, ToggleFlipsTheBooleanValue) {
    GuiStateHandler store;
    store.Toggle(ConfigKey::Highlight);  // no value counts as false
    EXPECT_EQ(store.Get(ConfigKey::Highlight), Value(true));
    store.Toggle(ConfigKey::Highlight);
    EXPECT_EQ(store.Get(ConfigKey::Highlight), Value(false));
}

TEST(GuiStateHandlerTest, ApplyConfigConvertsToTheDefaultsTypeAndLogsWhatItCannotParse) {
    ScopedLogCapture log;
    GuiStateHandler store;
    // Most entries come in another kind than their default: the text "20000" has to become a
    // float, the int64 7 an int, "False" a bool and the double 5000000.0 an int64.
    const std::vector<std::pair<std::string, Value>> config = {
        {"FarClipPlane", "20000"},      {"AutomaticLabelingObjectsCount", std::int64_t{7}},
        {"CommonViews", "False"},       {"LodTrianglesLimit", 5000000.0},
        {"SkyColor", "#102030"},  // no default: kept as given
        {"NearClipPlane", "abc"},       {"NoSuchKey", 1},
        {"farclipplane", "1"},  // names are compared exactly
        {"AutomaticLabeling", Value()},
    };
    store.ApplyConfig(config);

    // Also shows that the later "farclipplane" entry, with its "1", did not reach this key.
    EXPECT_EQ(store.Get(ConfigKey::FarClipPlane), Value(20000.0f));
    EXPECT_EQ(store.Get(ConfigKey::AutomaticLabelingObjectsCount), Value(7));
    EXPECT_EQ(store.Get(ConfigKey::CommonViews), Value(false));
    EXPECT_EQ(store.Get(ConfigKey::LodTrianglesLimit), Value(std::int64_t{5000000}));
    EXPECT_EQ(store.Get(ConfigKey::SkyColor), Value("#102030"));
    // A refused entry leaves the stored default in place, and the entry without a value does not
    // clear AutomaticLabeling.
    EXPECT_EQ(store.Get(ConfigKey::NearClipPlane), Value(0.1f));
    EXPECT_EQ(store.Get(ConfigKey::AutomaticLabeling), Value(false));

    // One error for each refused entry, in the order of the list. The last field is the type that
    // was wanted, or ConfigKey when the name is unknown; none prints as empty text.
    EXPECT_EQ(log->Texts(LogLevel::Error),
              (std::vector<std::string>{"Can't parse Config Value with Key NearClipPlane, abc, float",
                                        "Can't parse Config Value with Key NoSuchKey, 1, ConfigKey",
                                        "Can't parse Config Value with Key farclipplane, 1, ConfigKey",
                                        "Can't parse Config Value with Key AutomaticLabeling, , bool"}));

    // Text maps work the same way.
    const std::map<std::string, std::string> texts = {{"SorviPidMaxGapSize", "12"}};
    // ApplyConfig wraps each text in a Value, and the int default of this key turns "12" into 12.
    store.ApplyConfig(texts);
    EXPECT_EQ(store.Get(ConfigKey::SorviPidMaxGapSize), Value(12));
}

TEST(GuiStateHandlerTest, SavedStatesAreTheSaveListAndReadBackUnchanged) {
    const auto& keys = GuiStateHandler::KeysToSave();
    // Adding or removing a saved key means changing the 42 here; the positions 16 and 24 used
    // below count from zero in list order.
    ASSERT_EQ(keys.size(), 42u);
    // A set drops repeats, so an equal size proves that no key is listed twice.
    EXPECT_EQ(std::set<ConfigKey>(keys.begin(), keys.end()).size(), 42u);

    std::vector<std::pair<std::string, Value>> saved;
    {
        // This store must be gone before the second one below is made, hence the block.
        GuiStateHandler store;
        const auto defaults = store.GetGuiStatesToSave();
        ASSERT_EQ(defaults.size(), 42u);
        EXPECT_EQ(defaults.front().first, "AutomaticLabeling");
        EXPECT_EQ(defaults.back().first, "SorviPidLegendTextFontSize");
        EXPECT_EQ(defaults[16], (std::pair<std::string, Value>{"FarClipPlane", 10000.0f}));
        EXPECT_TRUE(defaults[24].second.IsNone());  // SkyColor has no default

        store.Set(ConfigKey::FarClipPlane, 5000.0f);
        store.Set(ConfigKey::SkyColor, "#87CEEB");
        store.Set(ConfigKey::UIScale, 1.25f);
        store.Set(ConfigKey::AdditionalObjectsMinimumElevation, -3.5f);
        saved = store.GetGuiStatesToSave();
    }
    // What a configuration file gives back is mostly text: read it through ApplyConfig as texts.
    std::vector<std::pair<std::string, std::string>> asTexts;
    for (const auto& [name, value] : saved) {
        // Keys without a value are left out. FloorColor, for one, has no default to convert to, so
        // its empty text would be stored as a string and no longer equal none.
        if (value.HasValue()) {
            asTexts.emplace_back(name, value.ToString());
        }
    }
    ScopedLogCapture log;
    // A new store holds only defaults, so the four values changed above can come back only through
    // the texts.
    GuiStateHandler store;
    store.ApplyConfig(asTexts);
    EXPECT_TRUE(log->Lines().empty());
    // The comparison covers the kind too: FarClipPlane must be a float again, which its default
    // brings about, while SkyColor has no default and simply stays text.
    for (const auto& [name, value] : saved) {
        EXPECT_EQ(store.Get(*ConfigKeyFromName(name)), value) << name;
    }
}

TEST(GuiStateHandlerTest, EveryDefaultAndSavedKeyHasAName) {
    for (const auto& [key, value] : GuiStateHandler::DefaultConfig()) {
        EXPECT_FALSE(ToString(key).empty()) << static_cast<int>(key);
        // A none default would work like no default at all, since ApplyConfigValue treats the two
        // alike.
        EXPECT_TRUE(value.HasValue());
    }
    // Saved states identify a key by its name alone, so a key with an empty name could not be
    // matched when read back.
    for (const ConfigKey key : GuiStateHandler::KeysToSave()) {
        EXPECT_FALSE(ToString(key).empty()) << static_cast<int>(key);
    }
}

}  // namespace
}  // namespace qzr::core
