/*
 * Tests the device provider through the Input facade, and the buffered back-end on its own. The
 * fixture makes the device provider active, and each test then changes a scripted back-end, starts
 * a frame and checks what the facade answers. The active provider, the installed back-end and the
 * provider objects outlive a single test, so tests that swap a back-end or subscribe an action
 * undo it before their locals go away. The buffered back-end is checked with a table of event
 * sequences and the frames they should produce.
 */
#include "engine/input/InputProviders.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/input/BufferedInputProvider.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCodeMapping.h"
#include "engine/input/ScriptedInputProvider.h"
#include "testing/core/CapturingLogger.h"
#include "testing/core/TestClock.h"

namespace qzr::engine {
namespace {

using math::types::Vector2;

class InputProvidersTest : public ::testing::Test {
protected:
    // The choice of provider is process-wide, so TearDown puts the classic one back for whatever
    // test runs next.
    void SetUp() override { InputProviderFactory::EnableNewInputSystemInputProvider(); }
    void TearDown() override { InputProviderFactory::EnableLegacyInputProvider(); }
    // The clock moves before the time and input frames begin, so that both see the new time.
    void Frame(double seconds = 0.0) {
        clock.Advance(seconds);
        core::Time::BeginFrame();
        Input::BeginFrame();
    }
    testing::TestClock clock;
    // The tests use it through the facade without a setProvider call of their own first, so
    // constructing it has to install it.
    ScriptedInputProvider input;
};

TEST_F(InputProvidersTest, DeviceProviderTestsCombinedModifiersAndKeyboardKeysOnly) {
    input.PressKey(KeyCode::RightShift);
    input.PressMouseButton(0);
    Frame();
    // Only the right Shift was pressed; the left code is true because the provider treats both
    // sides as one.
    EXPECT_TRUE(Input::GetKey(KeyCode::LeftShift));
    EXPECT_TRUE(Input::GetKey(KeyCode::RightShift));
    EXPECT_FALSE(Input::GetKey(KeyCode::LeftControl));
    input.ReleaseKey(KeyCode::RightShift);
    Frame();
    // With a keyboard, a held mouse button is no key.
    EXPECT_FALSE(Input::anyKey());
    EXPECT_TRUE(Input::GetMouseButton(0));
    input.setKeyboardPresent(false);
    // No new frame is needed: the provider asks the devices again on each query, and without a
    // keyboard the held button 0 counts.
    EXPECT_TRUE(Input::anyKey());
    EXPECT_FALSE(Input::GetMouseButton(3));
}

TEST_F(InputProvidersTest, WithoutAMouseThePositionStaysWhereItWasLastSeen) {
    input.MoveMouse({30, 40});
    Frame();
    // This query also stores (30, 40) in the provider. Without it, the check after the mouse is
    // gone would find an older position.
    EXPECT_TRUE(Input::mousePosition() == math::types::Vector3(30, 40, 0));
    EXPECT_TRUE(InputProviderFactory::Instance().GetMouseDelta().has_value());
    input.setMousePresent(false);
    input.MoveMouse({90, 90});
    Frame();
    EXPECT_TRUE(Input::mousePosition() == math::types::Vector3(30, 40, 0));
    EXPECT_FALSE(InputProviderFactory::Instance().GetMouseDelta().has_value());
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputProvidersTest, TheMoveActionRampsAtThreeUnitsPerSecond) {
    UiMoveAction action;
    InputProviderFactory::NewInputSystemInputProvider().SetInputModule(action);
    Frame(1.0);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.0F);
    action.started.Invoke(Vector2(1, 0));
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.3F, 1e-4F);
    Frame(0.234);
    // At three units a second, 0.234 s adds 0.702, and 0.3 + 0.702 = 1.002 is held at the limit of
    // 1.
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.0F);
    action.canceled.Invoke();
    Frame(0.1);
    // After the cancel the value runs back at the same rate: 0.1 s takes off 0.3, which leaves
    // 0.7.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.7F, 1e-4F);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0F);
    // The provider is a static object and the action a local, so the provider must let go before
    // the action is destroyed.
    InputProviderFactory::NewInputSystemInputProvider().ClearInputModule(action);
}

// Each frame of a case: where the pointer is, and which of button 0's changes that frame sees.
struct PointerFrame {
    Vector2 position;
    bool down = false;
    bool up = false;
};

TEST(BufferedInputProviderTest, AFrameWithAPressOrAReleaseSeesThePointerWhereItHappened) {
    struct Case {
        const char* what;
        // Feeds all its events before the first checked frame, as if they had arrived between two
        // frames.
        std::function<void(BufferedInputProvider&)> events;
        std::vector<PointerFrame> frames;
        bool heldBefore = false;  // button 0 is held from an earlier frame
    };
    const std::vector<Case> cases = {
        {"a press and the first move of a drag, between two frames",
         [](BufferedInputProvider& in) {
             // The press holds back the moves after it. Frame 0 shows the press at (10, 20); frame
             // 1 takes both later moves together and ends at (18, 20).
             in.MoveMouse({10, 20});
             in.PressMouseButton(0);
             in.MoveMouse({14, 20});
             in.MoveMouse({18, 20});
         },
         {{{10, 20}, true, false}, {{18, 20}, false, false}}},
        {"moves before a press are taken with it",
         [](BufferedInputProvider& in) {
             // The point (1, 1) is never seen, because the move after it replaces it before the
             // frame begins.
             in.MoveMouse({1, 1});
             in.MoveMouse({10, 20});
             in.PressMouseButton(0);
         },
         {{{10, 20}, true, false}, {{10, 20}, false, false}}},
        {"a click without a move stays one frame",
         [](BufferedInputProvider& in) {
             // With no move between them, press and release share a frame, so down and up are both
             // true in it.
             in.MoveMouse({10, 20});
             in.PressMouseButton(0);
             in.ReleaseMouseButton(0);
         },
         {{{10, 20}, true, true}}},
        {"a press, a drag and a release, all between two frames",
         [](BufferedInputProvider& in) {
             // The move to (30, 20) waits for the press frame and the move to (40, 20) for the
             // release frame, which makes three frames.
             in.MoveMouse({10, 20});
             in.PressMouseButton(0);
             in.MoveMouse({30, 20});
             in.ReleaseMouseButton(0);
             in.MoveMouse({40, 20});
         },
         {{{10, 20}, true, false}, {{30, 20}, false, true}, {{40, 20}, false, false}}},
        {"a move to the same point does not wait",
         [](BufferedInputProvider& in) {
             // The pointer is already at (10, 20), so this move is no change and the release still
             // joins the press in frame 0.
             in.MoveMouse({10, 20});
             in.PressMouseButton(0);
             in.MoveMouse({10, 20});
             in.ReleaseMouseButton(0);
         },
         {{{10, 20}, true, true}}},
        {"a press of a held button changes nothing and holds back no move",
         [](BufferedInputProvider& in) {
             // The button is down already, so neither press is reported and the move to (5, 5)
             // arrives in the first frame.
             in.PressMouseButton(0);
             in.PressMouseButton(0);
             in.MoveMouse({5, 5});
         },
         {{{5, 5}, false, false}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BufferedInputProvider in;
        // The extra frame uses up the press, so the case starts with the button held and no
        // pending down.
        if (c.heldBefore) {
            in.PressMouseButton(0);
            in.BeginFrame();
        }
        c.events(in);
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "frame " << i);
            in.BeginFrame();
            const PointerFrame& want = c.frames[i];
            EXPECT_FLOAT_EQ(in.mousePosition().x, want.position.x);
            EXPECT_FLOAT_EQ(in.mousePosition().y, want.position.y);
            EXPECT_EQ(in.GetMouseButtonDown(0), want.down);
            EXPECT_EQ(in.GetMouseButtonUp(0), want.up);
        }
        // Nothing is left over: a further frame changes nothing.
        const auto last = in.mousePosition();
        in.BeginFrame();
        EXPECT_TRUE(in.mousePosition() == last);
        EXPECT_FALSE(in.GetMouseButtonDown(0) || in.GetMouseButtonUp(0));
        EXPECT_FLOAT_EQ(in.mouseDelta().x, 0.0F);
    }
}

TEST_F(InputProvidersTest, ATouchWithoutAPhaseIsCanceled) {
    class Devices final : public BufferedInputProvider {
    public:
        std::vector<DeviceTouch> activeTouches() const override {
            // The last empty braces are the optional phase, so this touch has none.
            return {DeviceTouch{2, {5, 6}, {}, 1, {}}};
        }
    } devices;
    Input::setProvider(&devices);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 2);
    // The local back-end is about to be destroyed, so the fixture's is installed again.
    Input::setProvider(&input);
}

TEST_F(InputProvidersTest, KeyCodeTableAndUnmappedCodes) {
    int mapped = 0;
    for (int code = 0; code < kKeyCodeLimit; ++code) {
        mapped += KeyCodeMapping::Contains(static_cast<KeyCode>(code));
    }
    // Counts the codes below kKeyCodeLimit that have a device key; adding or removing a mapping in
    // that range changes this number.
    EXPECT_EQ(mapped, 108);
    EXPECT_EQ(KeyCodeMapping::Get(KeyCode::Return), DeviceKey::Enter);
    EXPECT_EQ(KeyCodeMapping::Get(KeyCode::AltGr), DeviceKey::RightAlt);
    EXPECT_EQ(KeyCodeMapping::Get(KeyCode::LeftWindows), DeviceKey::LeftMeta);
    EXPECT_EQ(KeyCodeMapping::Get(static_cast<KeyCode>(314)), DeviceKey::None);
    testing::ScopedLogCapture log;
    // Some key has to be held, or GetKey returns false early and logs nothing.
    input.PressKey(KeyCode::A);
    Frame();
    EXPECT_FALSE(Input::GetKey(static_cast<KeyCode>(314)));
    EXPECT_TRUE(log->Contains("No key for key code 314"));
}

TEST_F(InputProvidersTest, ToggleSwitchesBetweenTheTwoProviders) {
    EXPECT_TRUE(InputProviderFactory::IsNewInputSystem());
    InputProviderFactory::Toggle();
    EXPECT_FALSE(InputProviderFactory::IsNewInputSystem());
    EXPECT_EQ(&InputProviderFactory::Instance(), &InputProviderFactory::LegacyInputProvider());
}

TEST_F(InputProvidersTest, LocationAndCompassComeFromTheBackEndWhicheverProviderIsActive) {
    struct Site final : LocationService {
        bool isEnabledByUser() const override { return true; }
    };
    struct Sensors final : BufferedInputProvider {
        LocationService& location() const override { return site; }
        // Mutable because location() is const but hands out a reference through which the service
        // can be changed.
        mutable Site site;
    } sensors;
    Input::setProvider(&sensors);
    // The first pass runs with the device provider and the second with the classic one; the second
    // toggle returns to the device provider.
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(&Input::location(), &sensors.site);
        EXPECT_EQ(&Input::compass(), &sensors.compass()) << "the back-end's own compass";
        InputProviderFactory::Toggle();
    }
    Input::setProvider(&input);
    // A machine without a location service fails to start one.
    LocationService desktop;
    desktop.Start(5.0F, 2.0F);
    EXPECT_EQ(desktop.status(), LocationServiceStatus::Failed);
    // Site differs from the plain service above only in isEnabledByUser, and that is enough for
    // the start to succeed.
    sensors.site.Start(5.0F, 2.0F);
    EXPECT_EQ(sensors.site.status(), LocationServiceStatus::Running);
    sensors.site.Stop();
    EXPECT_EQ(sensors.site.status(), LocationServiceStatus::Stopped);
}

}  // namespace
}  // namespace qzr::engine
