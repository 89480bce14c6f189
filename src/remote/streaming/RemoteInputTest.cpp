/*
 * Drives the remote input with hand-built binary frames and checks what reaches a buffered
 * provider, the hooks and the client's channel. Small builder functions write one little-endian
 * frame per kind of input, with the kind in byte 0. The fixture hands a frame to ProcessInput and
 * then begins a provider frame, so that the buffered input shows in the provider's queries. The
 * remote devices are static and outlive a single input, so the tests that create them remove them
 * at the end. The key table test needs no provider, and the focus test builds its own input
 * because it reads the replies from a recording channel.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "engine/input/BufferedInputProvider.h"
#include "remote/signalling/SignalingLog.h"
#include "remote/streaming/DataChannels.h"
#include "remote/streaming/RecordingDataChannel.h"
#include "remote/streaming/RemoteInput.h"

namespace qzr::remote::streaming {
namespace {

using engine::KeyCode;
using math::types::Vector2;
using Frame = std::vector<std::uint8_t>;

// The parameters are ordered by how often tests need them, not by the wire: repeat comes last here
// but is byte 2. Key(1, 15, 2) gives 0, 1, 0, 2, 15, 0, which is exactly
// RemoteKeyEventArgs::MinLength bytes.
Frame Key(std::uint8_t press, std::uint8_t key, std::uint8_t modifiers = 0, std::uint8_t character = 0,
          std::uint8_t repeat = 0) {
    return {0, press, repeat, modifiers, key, character};
}
// Low byte first, in two's complement, so negative positions survive: -500 is 0xFE0C and goes out
// as 0C FE.
void PutI16(Frame& frame, std::int16_t value) {
    frame.push_back(static_cast<std::uint8_t>(value & 0xFF));
    frame.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}
// Lowest byte first, whatever the byte order of the machine running the test. The float 1.0 has
// the bits 0x3F800000 and becomes 00 00 80 3F.
void PutU32(Frame& frame, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        frame.push_back(static_cast<std::uint8_t>(value >> shift));
}
Frame Mouse(std::int16_t x, std::int16_t y, std::uint8_t buttons) {
    Frame frame;
    frame.reserve(16);
    frame.push_back(1);
    PutI16(frame, x);
    PutI16(frame, y);
    frame.push_back(buttons);
    return frame;
}
Frame Wheel(float horizontal, float vertical) {
    Frame frame;
    frame.reserve(16);
    frame.push_back(2);
    // Takes the bits of the float unchanged; a plain cast would convert the value and lose
    // fractions.
    PutU32(frame, std::bit_cast<std::uint32_t>(horizontal));
    PutU32(frame, std::bit_cast<std::uint32_t>(vertical));
    return frame;
}
// One touch as a test writes it. In the focus steps phase 1 begins a touch, 2 moves it and 3 ends
// it; x and y are the client's pixels from the top left.
struct TouchRecord {
    std::int32_t id;
    std::uint8_t phase;
    std::int16_t x;
    std::int16_t y;
};
Frame Touches(const std::vector<TouchRecord>& touches) {
    Frame frame;
    // Two header bytes, then 13 for each touch: 4 for the id, 1 for the phase, 2 each for x and y,
    // and 4 for the closing float.
    frame.reserve(2 + 13 * touches.size());
    frame.push_back(3);
    // The count is a single byte, so a test can describe at most 255 touches.
    frame.push_back(static_cast<std::uint8_t>(touches.size()));
    for (const auto& touch : touches) {
        PutU32(frame, static_cast<std::uint32_t>(touch.id));
        frame.push_back(touch.phase);
        PutI16(frame, touch.x);
        PutI16(frame, touch.y);
        PutU32(frame, std::bit_cast<std::uint32_t>(1.0F));
    }
    return frame;
}
Frame Button(const std::string& json) {
    // Fills the whole frame with the button type 4, then the copy overwrites everything but byte
    // 0. The text carries no terminating zero; its end is the end of the frame.
    Frame frame(json.size() + 1, 4);
    std::memcpy(frame.data() + 1, json.data(), json.size());
    return frame;
}

// One input in control of a 640 × 480 view, with every hook call written down as text so that a
// test can compare whole sequences. Members are destroyed in reverse order, so the input goes
// before the log it refers to and the provider it feeds.
class RemoteInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        provider.setTouchSupported(true);
        // There is no channel here: frames are passed in directly, and nothing is sent back to a
        // client.
        input = std::make_unique<RemoteInput>("connection-1", nullptr, log, hooks, &provider,
                                              [] { return Vector2(640, 480); });
        // Without control the view ignores the client. This call also runs the notify hook, so
        // calls already holds "control connection-1 on" when a test body starts.
        input->SetAllowRemoteControl(true);
    }
    void TearDown() override {
        input.reset();
        // The devices are static and do not go with the input; left in place, they would make the
        // next test's Initialize do nothing.
        RemoteInput::Destroy();
    }
    void Send(const Frame& frame) {
        input->ProcessInput(frame);
        // Begins exactly one provider frame per input frame, so states that last one frame, such
        // as a button going down or the mouse delta, belong to the frame just sent.
        provider.BeginFrame();
    }
    // Walks the codes upwards, so expected lists must be in ascending code order: A comes before
    // LeftControl although both arrive in one frame.
    std::vector<KeyCode> Held() const {
        std::vector<KeyCode> held;
        for (int code = 0; code < engine::kKeyCodeLimit; ++code) {
            if (provider.GetKey(static_cast<KeyCode>(code)))
                held.push_back(static_cast<KeyCode>(code));
        }
        return held;
    }

    signalling::SignalingLog log;
    engine::BufferedInputProvider provider;
    std::vector<std::string> calls;
    RemoteInputHooks hooks{
        .ForceResizeApp =
            [this](const ReInitButtonClickEventArgs& args) { calls.push_back(args.ToString()); },
        .RequestRemoteControl = [this](const std::string& id) { calls.push_back("request " + id); },
        .NotifyRemoteControlChange =
            [this](const std::string& id, bool on) {
                calls.push_back("control " + id + (on ? " on" : " off"));
            },
        .TypeIntoFocusedField =
            [this](const RemoteKeyEventArgs& key) {
                // Written as key code, slash, character: H with shift gives 32/72, because
                // ordinary keys share code 32 and only the character tells them apart.
                typed.push_back(std::to_string(key.KeyCode()) + "/" + std::to_string(key.Character()));
            },
        .FindTextField = {},
    };
    std::vector<std::string> typed;
    std::unique_ptr<RemoteInput> input;
};

TEST(RemoteKeyEventArgsTest, KeyCodesAndCharactersFollowTheKeyTable) {
    struct Case {
        std::uint8_t key;
        std::uint8_t character;
        std::int32_t keyCode;
        std::int32_t resultCharacter;
        bool special;
        bool modifier;
    };
    const Case cases[] = {
        {15, 0, 97, 0, true, false},    // A with control: no text, but a special key
        {2, 0, 13, 10, true, false},    // enter gives a line feed
        {77, 0, 271, 10, true, false},  // keypad enter too
        {98, 0, 32, 0, false, false},   // F5 is outside the table
        {16, 'b', 32, 'b', false, false}, {51, 0, 32, 0, false, true},  // left shift
        {58, 0, 32, 0, false, true},                                    // right meta
        {59, 0, 32, 0, false, false},                                   // the context menu key is no modifier
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.key});
        const Frame frame = Key(1, c.key, 0, c.character);
        const auto args = RemoteKeyEventArgs::Read(frame);
        ASSERT_TRUE(args);
        EXPECT_EQ(args->KeyCode(), c.keyCode);
        EXPECT_EQ(args->Character(), c.resultCharacter);
        EXPECT_EQ(args->IsSpecialKey(), c.special);
        EXPECT_EQ(args->IsModiferItself(), c.modifier);
        // Either condition is enough: A with control counts through its special code without a
        // character, b through its character alone, and F5 has neither.
        EXPECT_EQ(args->IsValidTextInput(), c.special || c.resultCharacter != 0);
    }
    Frame withText = Key(1, 16, 0, 'b');
    withText.push_back('b');
    // The text shows the raw key number 16, not the 32 that KeyCode() returns for it. The length 7
    // is the six fixed bytes plus one byte of key text.
    EXPECT_EQ(RemoteKeyEventArgs::Read(withText)->ToString(),
              "KeyDown, Repeat=0, 0, KeyCode=16, Char=98, s=b, msgLen=7");
    // Five bytes, one short of the minimum, so no event is read.
    EXPECT_FALSE(RemoteKeyEventArgs::Read(Frame{0, 1, 0, 0, 15}));
}

TEST_F(RemoteInputTest, KeyStatesCarryTheModifiersAndEndWhenTheKeysAreReleased) {
    Send(Key(1, 15, 2));  // A with the control bit
    EXPECT_EQ(Held(), (std::vector<KeyCode>{KeyCode::A, KeyCode::LeftControl}));
    Send(Key(1, 15, 2, 0, 1));  // a repeat changes nothing
    EXPECT_EQ(Held(), (std::vector<KeyCode>{KeyCode::A, KeyCode::LeftControl}));
    // The release carries no modifier bits, so this one frame lets go of both A and the control
    // key.
    Send(Key(0, 15));
    EXPECT_EQ(Held(), std::vector<KeyCode>{});
    // Control A goes to the focused field as key code 97 without text, once per stroke, repeats too.
    EXPECT_EQ(typed, (std::vector<std::string>{"97/0", "97/0"}));
    typed.clear();

    Send(Key(1, 51, 1));  // shift alone: the shift bit reports it, the key itself is no held key
    EXPECT_EQ(Held(), std::vector<KeyCode>{KeyCode::LeftShift});
    Send(Key(1, 22, 1, 'H'));
    EXPECT_EQ(Held(), (std::vector<KeyCode>{KeyCode::H, KeyCode::LeftShift}));
    Send(Key(0, 22));
    Send(Key(0, 51));
    EXPECT_EQ(Held(), std::vector<KeyCode>{});
    Send(Key(1, 2));  // enter: a line feed
    Send(Key(0, 2));
    EXPECT_EQ(typed, (std::vector<std::string>{"32/72", "13/10"}));  // shift alone typed nothing
    Send(Key(1, 63));
    EXPECT_TRUE(provider.GetKey(KeyCode::UpArrow));
    // Stands for a client that goes while holding a key: no release frame comes, and Reset has to
    // supply it. The provider shows the release only after its next BeginFrame.
    input->Reset();
    provider.BeginFrame();
    EXPECT_EQ(Held(), std::vector<KeyCode>{});
}

// The view's rows run from 0 to 479, so a client row y becomes 479 - y. Row 80 lands on 399 and
// row 60 on 419, which makes an upward drag a positive delta of 20.
TEST_F(RemoteInputTest, APointerDragMovesInThePicturesPixelsFromTheBottomLeftAndTheWheelReleasesTheButtons) {
    Send(Mouse(100, 80, 1));
    EXPECT_TRUE(provider.GetMouseButtonDown(0));
    EXPECT_EQ(provider.mousePosition().x, 100);
    EXPECT_EQ(provider.mousePosition().y, 479 - 80);
    Send(Mouse(130, 60, 1));
    EXPECT_TRUE(provider.GetMouseButton(0));
    EXPECT_EQ(provider.mouseDelta().x, 30);
    EXPECT_EQ(provider.mouseDelta().y, 20);
    // The buttons are a bit mask: 1 | 4 holds buttons 0 and 2. The position is limited to column 0
    // and row 479 before the flip, which gives 0, 0.
    Send(Mouse(-500, 30000, 1 | 4));  // outside the picture: kept at its edge
    EXPECT_EQ(provider.mousePosition().x, 0);
    EXPECT_EQ(provider.mousePosition().y, 0);
    EXPECT_TRUE(provider.GetMouseButtonDown(2));
    // A wheel value of 4 times MouseWheelFactor 0.25 is 1, with the sign turned round.
    Send(Wheel(0, 4));
    EXPECT_EQ(provider.mouseScrollDelta().y, -1);
    EXPECT_FALSE(provider.GetMouseButton(0));
    EXPECT_FALSE(provider.GetMouseButton(2));

    // A client that sees a 1280 × 720 video of the 640 × 480 view points in the video's pixels.
    input->SetPictureSize(Vector2(1280, 720));
    // Scaled before the flip: 640 × 640 / 1280 = 320 and 360 × 480 / 720 = 240.
    Send(Mouse(640, 360, 0));
    EXPECT_EQ(provider.mousePosition().x, 320);
    EXPECT_EQ(provider.mousePosition().y, 479 - 240);
    // The last pixel scales to 639.5 and 479.33; the fractions are dropped, so it stays on the
    // view's last column and row.
    Send(Mouse(1279, 719, 0));
    EXPECT_EQ(provider.mousePosition().x, 639);
    EXPECT_EQ(provider.mousePosition().y, 0);
}

TEST_F(RemoteInputTest, TouchesTakeTheirIdsPlus128AndTouchesNoLongerReportedEnd) {
    Send(Touches({{5, 1, 10, 10}, {6, 1, 50, 50}}));
    ASSERT_EQ(provider.touches().size(), 2U);
    EXPECT_EQ(provider.touches()[0].fingerId, 133);
    EXPECT_EQ(provider.touches()[1].fingerId, 134);
    EXPECT_EQ(provider.touches()[0].position.y, 469);
    // An empty list is a valid frame: fingers 5 and 6 are missing from it, and that alone ends
    // them.
    Send(Touches({}));
    for (const auto& touch : provider.touches())
        EXPECT_EQ(touch.phase, engine::TouchPhase::Ended) << touch.fingerId;
    provider.BeginFrame();
    EXPECT_TRUE(provider.touches().empty());
}

TEST_F(RemoteInputTest, OnlyTheClientInControlDrivesTheViewAndShortFramesAreDropped) {
    const Frame frames[] = {Key(1, 15), Mouse(10, 10, 1), Wheel(0, 4), Touches({{1, 1, 5, 5}})};
    input->SetAllowRemoteControl(false);
    for (const Frame& frame : frames)
        Send(frame);
    input->SetAllowRemoteControl(true);
    // Iterates over copies, since the frames are const; each loses its last byte and is then one
    // byte too short for its kind.
    for (Frame frame : frames) {
        frame.pop_back();
        Send(frame);
    }
    Send(Frame{3, 2, 0});  // two touches claimed, none there
    // Type 9 is none of the known event types.
    Send(Frame{9, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(Held(), std::vector<KeyCode>{});
    EXPECT_FALSE(provider.GetMouseButton(0));
    EXPECT_EQ(provider.mouseScrollDelta().y, 0);
    EXPECT_TRUE(provider.touches().empty());
    // The first entry comes from SetUp, the other two from the switches above.
    EXPECT_EQ(calls, (std::vector<std::string>{"control connection-1 on", "control connection-1 off",
                                               "control connection-1 on"}));
}

TEST_F(RemoteInputTest, ButtonClicksReachTheManagerAndResizesKeepToSaneSizes) {
    int disconnects = 0;
    input->DisconnectButtonClick.Subscribe(
        [&](const std::string& id) { disconnects += id == "connection-1"; });
    calls.clear();
    Send(Button(R"({"id":4,"Width":1280,"Height":720,"DevicePixelRatio":1.5})"));
    // Sizes 0 and -5 are both raised to the lower limit of 64, and the request still goes through.
    Send(Button(R"({"id":4,"Width":0,"Height":-5,"DevicePixelRatio":-1})"));
    Send(Button(R"({"id":2})"));
    Send(Button(R"({"id":3})"));
    Send(Button(R"({"id":9})"));
    Send(Button("not json"));
    EXPECT_EQ(calls,
              (std::vector<std::string>{"ReInitButtonClickEventArgs:: id: ReInit, Width: 1280, Height: 720",
                                        "ReInitButtonClickEventArgs:: id: ReInit, Width: 64, Height: 64",
                                        "request connection-1"}));
    EXPECT_EQ(disconnects, 1);
    // A watcher may ask for control or leave, but not resize the instance.
    input->SetAllowRemoteControl(false);
    // Cleared after the switch, because losing control is itself reported as a call.
    calls.clear();
    Send(Button(R"({"id":4,"Width":800,"Height":600})"));
    Send(Button(R"({"id":2})"));
    EXPECT_EQ(calls, (std::vector<std::string>{"request connection-1"}));
}

TEST_F(RemoteInputTest, TheLocalKeyboardIsRememberedAsItWasWhenTheRemoteDevicesCameAndOutlivesThem) {
    // SetUp's input added the devices beside a back-end with a keyboard.
    ASSERT_TRUE(RemoteInput::RemoteKeyboard);
    ASSERT_TRUE(RemoteInput::LocalKeyboard);
    EXPECT_EQ(RemoteInput::LocalKeyboard->Name, "Keyboard");
    // Once added, a later back-end does not change what was remembered.
    engine::BufferedInputProvider keyless;
    keyless.setKeyboardPresent(false);
    // The devices are already there, so this call changes nothing; Destroy below makes the next
    // Initialize take effect.
    RemoteInput::Initialize(&keyless);
    EXPECT_TRUE(RemoteInput::LocalKeyboard);
    RemoteInput::Destroy();
    EXPECT_FALSE(RemoteInput::RemoteKeyboard);
    EXPECT_TRUE(RemoteInput::LocalKeyboard);
    // Added again beside a back-end without a keyboard: there was none.
    RemoteInput::Initialize(&keyless);
    EXPECT_TRUE(RemoteInput::RemoteKeyboard);
    EXPECT_FALSE(RemoteInput::LocalKeyboard);
}

TEST(RemoteInputFocusTest,
     ASingleTouchBeginningOnATextFieldTellsTheClientWhereItIsAndOtherTouchesThatNoneIsMeant) {
    signalling::SignalingLog log;
    engine::BufferedInputProvider provider;
    provider.setTouchSupported(true);
    auto sent = std::make_shared<RecordingChannel>("input");
    auto channel = std::make_shared<RemoteInputChannel>(sent, log);
    // Two fields in the view's left part (top-left pixels); the hook gets view positions from the bottom
    // left.
    const int tag = 0;
    // Only the addresses of tag and note count. They are the identity by which a field is
    // recognised again, so the equal values do not matter.
    const int note = 0;
    std::vector<Vector2> asked;
    RemoteInputHooks hooks;
    hooks.FindTextField = [&](Vector2 position) -> std::optional<RemoteTextField> {
        asked.push_back(position);
        // View pixels, half the client's: a touch at client column 300 asks for 150 and finds the
        // second field.
        if (position.x < 100)
            return RemoteTextField{&tag, 10, 20, 80, 30, "P-101"};
        if (position.x < 200)
            return RemoteTextField{&note, 110, 20, 80, 30, std::nullopt};
        return std::nullopt;
    };
    RemoteInput input("connection-1", channel, log, hooks, &provider, [] { return Vector2(640, 480); });
    input.SetPictureSize(Vector2(1280, 960));  // the client sees the picture twice as large
    input.SetAllowRemoteControl(true);

    struct Step {
        std::vector<TouchRecord> touches;
        std::vector<std::string> focus;  // what the client is told
    };
    const auto field = [](const UiFocusInfoMessage& m) {
        return m.isInputField
                   ? std::to_string(static_cast<int>(m.x)) + "," + std::to_string(static_cast<int>(m.y)) +
                         " " + std::to_string(static_cast<int>(m.width)) + "x" +
                         std::to_string(static_cast<int>(m.height)) + " " + m.text.value_or("<none>")
                   : std::string("none");
    };
    // The steps build on each other through the field last reported. The second touch on the tag
    // field answers "none" but leaves the field remembered, so the move after it answers "none"
    // once more and forgets it; the next move is then silent.
    const Step steps[] = {
        {{{1, 1, 40, 40}},
         {"20,40 160x60 P-101"}},      // began on the tag field: its place in the client's picture
        {{{1, 1, 40, 40}}, {"none"}},  // the same field again
        {{{1, 2, 60, 40}}, {"none"}},  // a moving touch after a field
        {{{1, 2, 60, 40}}, {}},        // moving on, no field remembered
        {{{1, 1, 300, 40}}, {"220,40 160x60 <none>"}},
        {{{1, 3, 300, 40}}, {}},                  // ended: nothing to say
        {{{1, 1, 900, 40}}, {"none"}},            // began where no field is
        {{{1, 1, 40, 40}, {2, 1, 300, 40}}, {}},  // two fingers, nothing remembered
        {{{1, 1, 40, 40}}, {"20,40 160x60 P-101"}},
        {{{1, 5, 40, 40}, {2, 1, 300, 40}}, {"none"}},  // a second finger ends the field
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        // Keeps only this step's replies, so a step that expects none cannot pick up an earlier
        // one.
        sent->Sent.clear();
        input.ProcessInput(Touches(steps[i].touches));
        provider.BeginFrame();
        std::vector<std::string> told;
        for (const auto& message : sent->Messages<UiFocusInfoMessage>(log))
            told.push_back(field(message));
        EXPECT_EQ(told, steps[i].focus);
    }
    // The field is looked up at the touch's view position: (40, 40) of the picture is (20, 459) of the view.
    ASSERT_FALSE(asked.empty());
    // Column 40 / 2 = 20, and row 479 - 40 / 2 = 459.
    EXPECT_EQ(asked.front(), Vector2(20, 459));
    RemoteInput::Destroy();
}

}  // namespace
}  // namespace qzr::remote::streaming
