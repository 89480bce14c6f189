#pragma once

// A browser client's keyboard, mouse, wheel, touch and button input: small little-endian binary frames on
// the connection's input channel, fed into the viewer's input back-end (the buffered provider the
// window's own events go through) as the virtual devices "RemoteKeyboard", "RemoteMouse" and
// "RemoteTouch", so the camera navigation and the rest of the viewer read them like local input.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/messages/Event.h"
#include "math/types/Vector2.h"

namespace qzr::engine {
class BufferedInputProvider;
class IInputDevices;
}  // namespace qzr::engine
namespace qzr::remote::signalling {
class SignalingLog;
}

namespace qzr::remote::streaming {

class RemoteInputChannel;

enum class RemoteInputEventType : std::uint8_t {
    Keyboard = 0,
    Mouse = 1,
    MouseWheel = 2,
    Touch = 3,
    ButtonClick = 4
};
enum class RemoteKeyboardEventType : std::uint8_t { KeyUp = 0, KeyDown = 1 };
enum class RemoteButtonId : std::int32_t { RequestRemoteControl = 2, Disconnect = 3, ReInit = 4 };

struct RemoteInputEventArgs {
    RemoteInputEventType Type = RemoteInputEventType::Keyboard;
};

struct RemoteKeyEventArgs : RemoteInputEventArgs {
    static constexpr std::size_t MinLength = 6;
    std::uint8_t PressType = 0;
    std::uint8_t Repeat = 0;
    std::uint8_t Modifiers = 0;
    std::uint8_t Key = 0;
    std::uint8_t RawCharacter = 0;
    std::string KeyString;
    std::size_t MessageLength = 0;

    // None for a frame shorter than a keyboard frame.
    static std::optional<RemoteKeyEventArgs> Read(std::span<const std::uint8_t> frame);

    // The legacy key code of the special keys; 32 for every other key.
    std::int32_t KeyCode() const;
    std::int32_t Character() const;
    bool IsModiferItself() const { return Key >= 51 && Key <= 58; }
    bool IsSpecialKey() const;
    bool IsVisibleText() const { return Character() != 0; }
    bool IsValidTextInput() const { return IsVisibleText() || IsSpecialKey(); }
    std::string ToString() const;
};

struct ReInitButtonClickEventArgs {
    RemoteButtonId id = RemoteButtonId::ReInit;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    float DevicePixelRatio = 0;

    // The JSON text of a button frame (after the type byte); none when it cannot be read. Sizes are kept
    // within 64 to 16384 pixels and a ratio outside (0, 8] reads as not given.
    static std::optional<ReInitButtonClickEventArgs> Read(std::string_view json);
    std::string ToString() const;
};

// A text field of the user interface under a point of the view: which one, its rectangle in the view's
// pixels counted from the top left, and its text.
struct RemoteTextField {
    const void* Field = nullptr;
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;
    std::optional<std::string> Text;
};

// What the input asks of the streaming manager.
struct RemoteInputHooks {
    std::function<void(const ReInitButtonClickEventArgs&)> ForceResizeApp;
    std::function<void(const std::string& connectionId)> RequestRemoteControl;
    std::function<void(const std::string& connectionId, bool remoteControl)> NotifyRemoteControlChange;
    // A key stroke for the focused text field of the user interface (a text key, or one of the special
    // keys: enter, the arrows, backspace, delete, home, end, page up/down, escape, tab, control A/X/C/V/Z).
    std::function<void(const RemoteKeyEventArgs& key)> TypeIntoFocusedField;
    // The text field at a point of the view (pixels from the bottom left), if there is one.
    std::function<std::optional<RemoteTextField>(math::types::Vector2 viewPosition)> FindTextField;
};

// A named virtual input device; the three are shared by every connection.
struct RemoteInputDevice {
    std::string Name;
};

class RemoteInput {
public:
    static constexpr float MouseWheelFactor = 0.25F;
    static std::optional<RemoteInputDevice> RemoteKeyboard;
    static std::optional<RemoteInputDevice> RemoteMouse;
    static std::optional<RemoteInputDevice> RemoteTouch;
    // The keyboard of the viewer's own window ("Keyboard") as it was when the remote devices were added;
    // none when the input back-end had no keyboard then. The remote devices going leaves it as it was.
    static std::optional<RemoteInputDevice> LocalKeyboard;

    // `target` is the input back-end the devices feed (null: the one installed in engine::Input, read
    // at each frame); `viewSize` the picture's size in pixels, positions are kept inside it.
    RemoteInput(std::string connectionId, std::shared_ptr<RemoteInputChannel> inputChannel,
                const signalling::SignalingLog& log, RemoteInputHooks hooks = {},
                engine::BufferedInputProvider* target = nullptr,
                std::function<math::types::Vector2()> viewSize = {});
    ~RemoteInput();
    RemoteInput(const RemoteInput&) = delete;
    RemoteInput& operator=(const RemoteInput&) = delete;

    core::Event<std::string> DisconnectButtonClick;

    // The size of the picture the client sees (the video's); its positions are scaled from it to the view.
    // Without one, positions are the view's own pixels.
    void SetPictureSize(math::types::Vector2 size) { _pictureSize = size; }

    bool AllowRemoteControl() const { return _allowRemoteControl; }
    void SetAllowRemoteControl(bool value);

    // Adds the remote devices beside those of `current` (the input back-end in use), once.
    static void Initialize(const engine::IInputDevices* current);
    static void Initialize();
    static void Destroy();
    // Releases every key, button and touch this instance's devices hold.
    void Reset();
    void ProcessInput(std::span<const std::uint8_t> bytes);

private:
    engine::BufferedInputProvider* Target() const;
    void OnKey(const RemoteKeyEventArgs& key);
    void OnMouse(std::span<const std::uint8_t> frame);
    void OnWheel(std::span<const std::uint8_t> frame);
    void OnTouch(std::span<const std::uint8_t> frame);
    // Tells the client whether a single touch began on a text field (and where), so that it can offer its
    // own text entry there; a touch elsewhere or a moving one tells it that no field is meant.
    void ReportFocus(std::size_t touches, std::uint8_t phase, math::types::Vector2 position);
    void SendNoFocus();
    void OnButton(std::span<const std::uint8_t> frame);
    // Presses and releases so that exactly `keys` (key numbers) are down on the remote keyboard.
    void ReportKeys(const std::set<std::uint8_t>& keys);
    void ReportButtons(std::uint8_t buttons);
    math::types::Vector2 ToView(std::int16_t x, std::int16_t y) const;

    static math::types::Vector2 _prevMousePos;
    static bool _isInitialized;
    // What the remote devices have reported as held.
    static std::set<std::int32_t> _reportedKeys;
    static std::uint8_t _reportedButtons;

    std::string _connectionId;
    std::shared_ptr<RemoteInputChannel> _inputChannel;
    bool _allowRemoteControl = false;
    std::set<std::uint8_t> _pressedKeys;
    const signalling::SignalingLog& _log;
    RemoteInputHooks _hooks;
    engine::BufferedInputProvider* _target;
    std::function<math::types::Vector2()> _viewSize;
    math::types::Vector2 _pictureSize{0, 0};
    core::Event<std::span<const std::uint8_t>>::Token _messageToken = 0;
    // The text field last reported as focused.
    const void* _previousInputField = nullptr;
};

}  // namespace qzr::remote::streaming
