#include "remote/streaming/RemoteInput.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/json/OrderedJson.h"
#include "engine/input/BufferedInputProvider.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "remote/signalling/SignalingLog.h"
#include "remote/streaming/DataChannels.h"

namespace qzr::remote::streaming {

using engine::KeyCode;
using math::types::Vector2;

std::optional<RemoteInputDevice> RemoteInput::RemoteKeyboard;
std::optional<RemoteInputDevice> RemoteInput::RemoteMouse;
std::optional<RemoteInputDevice> RemoteInput::RemoteTouch;
std::optional<RemoteInputDevice> RemoteInput::LocalKeyboard;
Vector2 RemoteInput::_prevMousePos{0, 0};
bool RemoteInput::_isInitialized = false;
std::set<std::int32_t> RemoteInput::_reportedKeys;
std::uint8_t RemoteInput::_reportedButtons = 0;

namespace {

std::uint32_t ReadU32(std::span<const std::uint8_t> frame, std::size_t at) {
    return std::uint32_t{frame[at]} | (std::uint32_t{frame[at + 1]} << 8) |
           (std::uint32_t{frame[at + 2]} << 16) | (std::uint32_t{frame[at + 3]} << 24);
}
std::int16_t ReadI16(std::span<const std::uint8_t> frame, std::size_t at) {
    return static_cast<std::int16_t>(std::uint16_t{frame[at]} | (std::uint16_t{frame[at + 1]} << 8));
}
float ReadF32(std::span<const std::uint8_t> frame, std::size_t at) {
    const float value = std::bit_cast<float>(ReadU32(frame, at));
    return std::isfinite(value) ? value : 0.0F;
}

constexpr std::uint8_t kShift = 1;
constexpr std::uint8_t kControl = 2;
constexpr std::uint8_t kLeftShiftKey = 51;
constexpr std::uint8_t kLeftControlKey = 55;

// The legacy key codes of the special keys.
constexpr std::array<std::pair<std::uint8_t, std::int32_t>, 19> Key2KeyCode{{
    {61, 276}, {62, 275}, {63, 273}, {64, 274}, {65, 8},   {71, 127}, {68, 278},
    {69, 279}, {67, 280}, {66, 281}, {2, 13},   {77, 271}, {60, 27},  {3, 9},
    {15, 97},  {38, 120}, {17, 99},  {36, 118}, {40, 122},
}};

// The engine's key for a key number of the client; none for keys the engine has no code for.
KeyCode EngineKey(std::uint8_t key) {
    static constexpr std::array<KeyCode, 15> kPunctuation{
        KeyCode::None,      KeyCode::Space,       KeyCode::Return,       KeyCode::Tab,    KeyCode::BackQuote,
        KeyCode::Quote,     KeyCode::Semicolon,   KeyCode::Comma,        KeyCode::Period, KeyCode::Slash,
        KeyCode::Backslash, KeyCode::LeftBracket, KeyCode::RightBracket, KeyCode::Minus,  KeyCode::Equals};
    static constexpr std::array<KeyCode, 28> kNamed{
        KeyCode::LeftShift,   KeyCode::RightShift,   KeyCode::LeftAlt,     KeyCode::RightAlt,
        KeyCode::LeftControl, KeyCode::RightControl, KeyCode::LeftCommand, KeyCode::RightCommand,
        KeyCode::None,        KeyCode::Escape,       KeyCode::LeftArrow,   KeyCode::RightArrow,
        KeyCode::UpArrow,     KeyCode::DownArrow,    KeyCode::Backspace,   KeyCode::PageDown,
        KeyCode::PageUp,      KeyCode::Home,         KeyCode::End,         KeyCode::Insert,
        KeyCode::Delete,      KeyCode::CapsLock,     KeyCode::Numlock,     KeyCode::Print,
        KeyCode::ScrollLock,  KeyCode::Pause,        KeyCode::KeypadEnter, KeyCode::KeypadDivide};
    static constexpr std::array<KeyCode, 5> kKeypadSigns{KeyCode::KeypadMultiply, KeyCode::KeypadPlus,
                                                         KeyCode::KeypadMinus, KeyCode::KeypadPeriod,
                                                         KeyCode::KeypadEquals};
    const auto at = [](KeyCode first, int offset) {
        return static_cast<KeyCode>(static_cast<std::int32_t>(first) + offset);
    };
    if (key < kPunctuation.size())
        return kPunctuation[key];
    if (key <= 40)
        return at(KeyCode::A, key - 15);
    if (key <= 49)
        return at(KeyCode::Alpha1, key - 41);
    if (key == 50)
        return KeyCode::Alpha0;
    if (key <= 78)
        return kNamed[key - 51];
    if (key <= 83)
        return kKeypadSigns[key - 79];
    if (key <= 93)
        return at(KeyCode::Keypad0, key - 84);
    if (key <= 105)
        return at(KeyCode::F1, key - 94);
    return KeyCode::None;
}

std::string_view ButtonName(RemoteButtonId id) {
    switch (id) {
        case RemoteButtonId::RequestRemoteControl:
            return "RequestRemoteControl";
        case RemoteButtonId::Disconnect:
            return "Disconnect";
        case RemoteButtonId::ReInit:
            return "ReInit";
    }
    return "Unknown";
}

}  // namespace

std::optional<RemoteKeyEventArgs> RemoteKeyEventArgs::Read(std::span<const std::uint8_t> frame) {
    if (frame.size() < MinLength)
        return std::nullopt;
    RemoteKeyEventArgs args;
    args.Type = static_cast<RemoteInputEventType>(frame[0]);
    args.PressType = frame[1];
    args.Repeat = frame[2];
    args.Modifiers = frame[3];
    args.Key = frame[4];
    args.RawCharacter = frame[5];
    args.KeyString.assign(reinterpret_cast<const char*>(frame.data()) + MinLength, frame.size() - MinLength);
    args.MessageLength = frame.size();
    return args;
}

std::int32_t RemoteKeyEventArgs::KeyCode() const {
    for (const auto& [key, code] : Key2KeyCode) {
        if (key == Key)
            return code;
    }
    return 32;
}

std::int32_t RemoteKeyEventArgs::Character() const {
    if (RawCharacter != 0)
        return RawCharacter;
    const std::int32_t code = KeyCode();
    return code == 13 || code == 271 ? 10 : 0;
}

bool RemoteKeyEventArgs::IsSpecialKey() const {
    return std::any_of(Key2KeyCode.begin(), Key2KeyCode.end(),
                       [&](const auto& entry) { return entry.first == Key; });
}

std::string RemoteKeyEventArgs::ToString() const {
    return std::string(PressType == 1   ? "KeyDown"
                       : PressType == 0 ? "KeyUp"
                                        : std::to_string(PressType)) +
           ", Repeat=" + std::to_string(Repeat) + ", " + std::to_string(Modifiers) +
           ", KeyCode=" + std::to_string(Key) + ", Char=" + std::to_string(Character()) + ", s=" + KeyString +
           ", msgLen=" + std::to_string(MessageLength);
}

std::optional<ReInitButtonClickEventArgs> ReInitButtonClickEventArgs::Read(std::string_view json) {
    try {
        const auto value = core::OrderedJson::parse(json);
        if (!value.is_object())
            return std::nullopt;
        ReInitButtonClickEventArgs args;
        const auto number = [&](const char* key, double fallback) {
            const auto found = value.find(key);
            return found != value.end() && found->is_number() ? found->get<double>() : fallback;
        };
        const double id = number("id", -1);
        args.id = static_cast<RemoteButtonId>(static_cast<std::int32_t>(std::clamp(id, -1.0, 1000.0)));
        args.Width = static_cast<std::int32_t>(std::clamp(number("Width", 0), 64.0, 16384.0));
        args.Height = static_cast<std::int32_t>(std::clamp(number("Height", 0), 64.0, 16384.0));
        const double ratio = number("DevicePixelRatio", 0);
        args.DevicePixelRatio = ratio > 0 && ratio <= 8 ? static_cast<float>(ratio) : 0.0F;
        return args;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string ReInitButtonClickEventArgs::ToString() const {
    return "ReInitButtonClickEventArgs:: id: " + std::string(ButtonName(id)) +
           ", Width: " + std::to_string(Width) + ", Height: " + std::to_string(Height);
}

RemoteInput::RemoteInput(std::string connectionId, std::shared_ptr<RemoteInputChannel> inputChannel,
                         const signalling::SignalingLog& log, RemoteInputHooks hooks,
                         engine::BufferedInputProvider* target, std::function<Vector2()> viewSize)
    : _connectionId(std::move(connectionId)),
      _inputChannel(std::move(inputChannel)),
      _log(log),
      _hooks(std::move(hooks)),
      _target(target),
      _viewSize(std::move(viewSize)) {
    if (_inputChannel) {
        _messageToken = _inputChannel->MessageReceived.Subscribe(
            [this](std::span<const std::uint8_t> bytes) { ProcessInput(bytes); });
    }
    Initialize(Target());
}

RemoteInput::~RemoteInput() {
    if (_inputChannel)
        _inputChannel->MessageReceived.Unsubscribe(_messageToken);
}

void RemoteInput::SetAllowRemoteControl(bool value) {
    if (value == _allowRemoteControl)
        return;
    _allowRemoteControl = value;
    if (_hooks.NotifyRemoteControlChange)
        _hooks.NotifyRemoteControlChange(_connectionId, value);
}

void RemoteInput::Initialize() {
    Initialize(dynamic_cast<const engine::IInputDevices*>(engine::Input::provider()));
}

void RemoteInput::Initialize(const engine::IInputDevices* current) {
    if (_isInitialized)
        return;
    LocalKeyboard.reset();
    if (current != nullptr && current->hasKeyboard())
        LocalKeyboard = RemoteInputDevice{"Keyboard"};
    RemoteKeyboard = RemoteInputDevice{"RemoteKeyboard"};
    RemoteMouse = RemoteInputDevice{"RemoteMouse"};
    RemoteTouch = RemoteInputDevice{"RemoteTouch"};
    _isInitialized = true;
}

void RemoteInput::Destroy() {
    if (!_isInitialized)
        return;
    RemoteKeyboard.reset();
    RemoteMouse.reset();
    RemoteTouch.reset();
    _reportedKeys.clear();
    _reportedButtons = 0;
    _isInitialized = false;
}

engine::BufferedInputProvider* RemoteInput::Target() const {
    return _target != nullptr ? _target
                              : dynamic_cast<engine::BufferedInputProvider*>(engine::Input::provider());
}

void RemoteInput::Reset() {
    if (!_isInitialized)
        return;
    ReportKeys({});
    ReportButtons(0);
    if (auto* target = Target()) {
        for (const auto& touch : target->activeTouches())
            target->EndTouch(touch.fingerIndex);
    }
}

void RemoteInput::ProcessInput(std::span<const std::uint8_t> bytes) {
    if (bytes.empty())
        return;
    const auto type = static_cast<RemoteInputEventType>(bytes[0]);
    if (type == RemoteInputEventType::ButtonClick) {
        OnButton(bytes);
        return;
    }
    if (!_allowRemoteControl)
        return;
    switch (type) {
        case RemoteInputEventType::Keyboard:
            if (const auto key = RemoteKeyEventArgs::Read(bytes))
                OnKey(*key);
            break;
        case RemoteInputEventType::Mouse:
            OnMouse(bytes);
            break;
        case RemoteInputEventType::MouseWheel:
            OnWheel(bytes);
            break;
        case RemoteInputEventType::Touch:
            OnTouch(bytes);
            break;
        default:
            break;
    }
}

void RemoteInput::OnButton(std::span<const std::uint8_t> frame) {
    const auto args = ReInitButtonClickEventArgs::Read(
        std::string_view(reinterpret_cast<const char*>(frame.data()) + 1, frame.size() - 1));
    if (!args)
        return;
    _log.Debug("Remote button click event: " + args->ToString());
    switch (args->id) {
        case RemoteButtonId::ReInit:
            // Only the client in control may change the instance's resolution.
            if (_allowRemoteControl && _hooks.ForceResizeApp)
                _hooks.ForceResizeApp(*args);
            break;
        case RemoteButtonId::Disconnect:
            DisconnectButtonClick.Invoke(_connectionId);
            break;
        case RemoteButtonId::RequestRemoteControl:
            if (_hooks.RequestRemoteControl)
                _hooks.RequestRemoteControl(_connectionId);
            break;
    }
}

void RemoteInput::OnKey(const RemoteKeyEventArgs& key) {
    if (key.PressType == static_cast<std::uint8_t>(RemoteKeyboardEventType::KeyDown)) {
        if (key.Repeat != 1) {
            if (!key.IsModiferItself())
                _pressedKeys.insert(key.Key);
            std::set<std::uint8_t> keys = _pressedKeys;
            if ((key.Modifiers & kControl) != 0)
                keys.insert(kLeftControlKey);
            if ((key.Modifiers & kShift) != 0)
                keys.insert(kLeftShiftKey);
            ReportKeys(keys);
        }
        if (key.IsValidTextInput() && _hooks.TypeIntoFocusedField)
            _hooks.TypeIntoFocusedField(key);
    } else if (key.PressType == static_cast<std::uint8_t>(RemoteKeyboardEventType::KeyUp)) {
        _pressedKeys.erase(key.Key);
        ReportKeys(_pressedKeys);
    }
}

void RemoteInput::ReportKeys(const std::set<std::uint8_t>& keys) {
    auto* target = Target();
    if (!target || !RemoteKeyboard)
        return;
    std::set<std::int32_t> down;
    for (const std::uint8_t key : keys) {
        const KeyCode code = EngineKey(key);
        if (code != KeyCode::None)
            down.insert(static_cast<std::int32_t>(code));
    }
    for (const std::int32_t code : _reportedKeys) {
        if (!down.contains(code))
            target->ReleaseKey(static_cast<KeyCode>(code));
    }
    for (const std::int32_t code : down) {
        if (!_reportedKeys.contains(code))
            target->PressKey(static_cast<KeyCode>(code));
    }
    _reportedKeys = std::move(down);
}

void RemoteInput::ReportButtons(std::uint8_t buttons) {
    auto* target = Target();
    if (!target)
        return;
    for (int button = 0; button < 5; ++button) {
        const bool was = (_reportedButtons >> button & 1) != 0;
        const bool is = (buttons >> button & 1) != 0;
        if (is && !was)
            target->PressMouseButton(button);
        else if (was && !is)
            target->ReleaseMouseButton(button);
    }
    _reportedButtons = buttons & 0x1F;
}

Vector2 RemoteInput::ToView(std::int16_t x, std::int16_t y) const {
    // The client counts from the top left of the picture; the viewer from the bottom left. Positions
    // outside the picture are kept at its edge.
    Vector2 size = _viewSize ? _viewSize()
                             : Vector2(static_cast<float>(engine::Screen::width()),
                                       static_cast<float>(engine::Screen::height()));
    size.x = std::max(size.x, 1.0F);
    size.y = std::max(size.y, 1.0F);
    float column = static_cast<float>(x);
    float row = static_cast<float>(y);
    if (_pictureSize.x >= 1 && _pictureSize.y >= 1) {
        column = std::floor(column * size.x / _pictureSize.x);
        row = std::floor(row * size.y / _pictureSize.y);
    }
    column = std::clamp(column, 0.0F, size.x - 1);
    row = std::clamp(row, 0.0F, size.y - 1);
    return {column, size.y - 1 - row};
}

void RemoteInput::OnMouse(std::span<const std::uint8_t> frame) {
    auto* target = Target();
    if (frame.size() < 6 || !RemoteMouse || !target)
        return;
    const Vector2 position = ToView(ReadI16(frame, 1), ReadI16(frame, 3));
    target->MoveMouse(position);
    ReportButtons(frame[5]);
    _prevMousePos = position;
}

void RemoteInput::OnWheel(std::span<const std::uint8_t> frame) {
    auto* target = Target();
    if (frame.size() < 9 || !RemoteMouse || !target)
        return;
    const float horizontal = ReadF32(frame, 1);
    const float vertical = ReadF32(frame, 5);
    target->Scroll({horizontal * MouseWheelFactor, vertical * -MouseWheelFactor});
    ReportButtons(0);
}

void RemoteInput::OnTouch(std::span<const std::uint8_t> frame) {
    constexpr std::size_t kRecord = 13;
    auto* target = Target();
    if (frame.size() < 2 || !RemoteTouch || !target)
        return;
    const std::size_t count = frame[1];
    if (frame.size() < 2 + kRecord * count)
        return;
    ReportFocus(count, count > 0 ? frame[2 + 4] : 0,
                count > 0 ? ToView(ReadI16(frame, 2 + 5), ReadI16(frame, 2 + 7)) : Vector2(0, 0));
    std::vector<int> reported;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = 2 + kRecord * i;
        const int id = static_cast<int>(static_cast<std::int32_t>(ReadU32(frame, at))) + 128;
        const std::uint8_t phase = frame[at + 4];
        const Vector2 position = ToView(ReadI16(frame, at + 5), ReadI16(frame, at + 7));
        reported.push_back(id);
        switch (phase) {
            case 1:
                target->BeginTouch(id, position);
                break;
            case 2:
            case 5:
                target->MoveTouch(id, position);
                break;
            case 3:
                target->EndTouch(id);
                break;
            case 4:
                target->CancelTouch(id);
                break;
            default:
                break;
        }
    }
    const auto active = target->activeTouches();
    if (active.size() > count) {
        for (const auto& touch : active) {
            if (std::find(reported.begin(), reported.end(), touch.fingerIndex) == reported.end() &&
                touch.phase != engine::TouchPhase::Ended) {
                target->EndTouch(touch.fingerIndex);
            }
        }
    }
}

void RemoteInput::SendNoFocus() {
    if (_inputChannel) {
        _inputChannel->SendFocusInfo(false, 0, 0, 0, 0, std::nullopt);
    }
}

void RemoteInput::ReportFocus(std::size_t touches, std::uint8_t phase, Vector2 position) {
    constexpr std::uint8_t kBegan = 1;
    constexpr std::uint8_t kMoved = 2;
    const void* previous = _previousInputField;
    if (touches != 1) {
        if (previous != nullptr) {
            SendNoFocus();
        }
        _previousInputField = nullptr;
        return;
    }
    if (phase != kBegan) {
        if (previous != nullptr && phase == kMoved) {
            SendNoFocus();
        }
        _previousInputField = nullptr;
        return;
    }
    const std::optional<RemoteTextField> field =
        _hooks.FindTextField ? _hooks.FindTextField(position) : std::nullopt;
    if (field && field->Field != nullptr && field->Field != previous) {
        // The rectangle in the client's picture, as its own positions are.
        Vector2 scale(1, 1);
        const Vector2 view = _viewSize ? _viewSize()
                                       : Vector2(static_cast<float>(engine::Screen::width()),
                                                 static_cast<float>(engine::Screen::height()));
        if (_pictureSize.x >= 1 && _pictureSize.y >= 1 && view.x >= 1 && view.y >= 1) {
            scale = Vector2(_pictureSize.x / view.x, _pictureSize.y / view.y);
        }
        if (_inputChannel) {
            _inputChannel->SendFocusInfo(true, field->X * scale.x, field->Y * scale.y, field->Width * scale.x,
                                         field->Height * scale.y, field->Text);
        }
        _previousInputField = field->Field;
        return;
    }
    SendNoFocus();
    _previousInputField = field ? field->Field : nullptr;
}

}  // namespace qzr::remote::streaming
