#include "engine/ui/QtInputProvider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTouchEvent>
#include <QWheelEvent>
#include <QWidget>

namespace qzr::engine {

namespace {

int ButtonIndex(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return 0;
        case Qt::RightButton:
            return 1;
        case Qt::MiddleButton:
            return 2;
        case Qt::BackButton:
            return 3;
        case Qt::ForwardButton:
            return 4;
        default:
            return -1;
    }
}

math::types::Vector2 ToView(const QWidget& view, const QPointF& position) {
    const double ratio = view.devicePixelRatioF();
    return {static_cast<float>(position.x() * ratio),
            static_cast<float>((view.height() - position.y()) * ratio)};
}

}  // namespace

KeyCode QtInputProvider::KeyFromQt(int key, bool keypad, bool rightSide) {
    if (keypad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9) {
            return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad0) + (key - Qt::Key_0));
        }
        switch (key) {
            case Qt::Key_Period:
                return KeyCode::KeypadPeriod;
            case Qt::Key_Slash:
                return KeyCode::KeypadDivide;
            case Qt::Key_Asterisk:
                return KeyCode::KeypadMultiply;
            case Qt::Key_Minus:
                return KeyCode::KeypadMinus;
            case Qt::Key_Plus:
                return KeyCode::KeypadPlus;
            case Qt::Key_Enter:
                return KeyCode::KeypadEnter;
            case Qt::Key_Equal:
                return KeyCode::KeypadEquals;
            default:
                break;
        }
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - Qt::Key_A));
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - Qt::Key_0));
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - Qt::Key_F1));
    }
    switch (key) {
        case Qt::Key_Backspace:
            return KeyCode::Backspace;
        case Qt::Key_Tab:
            return KeyCode::Tab;
        case Qt::Key_Return:
            return KeyCode::Return;
        case Qt::Key_Enter:
            return KeyCode::KeypadEnter;
        case Qt::Key_Pause:
            return KeyCode::Pause;
        case Qt::Key_Escape:
            return KeyCode::Escape;
        case Qt::Key_Space:
            return KeyCode::Space;
        case Qt::Key_Apostrophe:
            return KeyCode::Quote;
        case Qt::Key_Comma:
            return KeyCode::Comma;
        case Qt::Key_Minus:
            return KeyCode::Minus;
        case Qt::Key_Period:
            return KeyCode::Period;
        case Qt::Key_Slash:
            return KeyCode::Slash;
        case Qt::Key_Semicolon:
            return KeyCode::Semicolon;
        case Qt::Key_Equal:
            return KeyCode::Equals;
        case Qt::Key_BracketLeft:
            return KeyCode::LeftBracket;
        case Qt::Key_Backslash:
            return KeyCode::Backslash;
        case Qt::Key_BracketRight:
            return KeyCode::RightBracket;
        case Qt::Key_QuoteLeft:
            return KeyCode::BackQuote;
        case Qt::Key_Delete:
            return KeyCode::Delete;
        case Qt::Key_Up:
            return KeyCode::UpArrow;
        case Qt::Key_Down:
            return KeyCode::DownArrow;
        case Qt::Key_Right:
            return KeyCode::RightArrow;
        case Qt::Key_Left:
            return KeyCode::LeftArrow;
        case Qt::Key_Insert:
            return KeyCode::Insert;
        case Qt::Key_Home:
            return KeyCode::Home;
        case Qt::Key_End:
            return KeyCode::End;
        case Qt::Key_PageUp:
            return KeyCode::PageUp;
        case Qt::Key_PageDown:
            return KeyCode::PageDown;
        case Qt::Key_NumLock:
            return KeyCode::Numlock;
        case Qt::Key_CapsLock:
            return KeyCode::CapsLock;
        case Qt::Key_ScrollLock:
            return KeyCode::ScrollLock;
        case Qt::Key_Shift:
            return rightSide ? KeyCode::RightShift : KeyCode::LeftShift;
        case Qt::Key_Control:
            return rightSide ? KeyCode::RightControl : KeyCode::LeftControl;
        case Qt::Key_Alt:
            return rightSide ? KeyCode::RightAlt : KeyCode::LeftAlt;
        case Qt::Key_AltGr:
            return KeyCode::AltGr;
        case Qt::Key_Meta:
            return rightSide ? KeyCode::RightCommand : KeyCode::LeftCommand;
        case Qt::Key_Print:
            return KeyCode::Print;
        default:
            return KeyCode::None;
    }
}

bool QtInputProvider::HandleEvent(const QWidget& view, QEvent& event) {
    switch (event.type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto& key = static_cast<QKeyEvent&>(event);
            if (key.isAutoRepeat()) {
                return true;
            }
            // X11 reports the right-hand modifiers by their native key codes (Shift_R 62, Control_R 105,
            // Alt_R 108); the Qt key is the same for both sides.
            const quint32 native = key.nativeScanCode();
            const bool right = native == 62 || native == 105 || native == 108 || native == 134;
            const KeyCode code = KeyFromQt(key.key(), key.modifiers().testFlag(Qt::KeypadModifier), right);
            if (code == KeyCode::None) {
                return false;
            }
            if (event.type() == QEvent::KeyPress) {
                PressKey(code);
                _heldKeys.insert(code);
            } else {
                ReleaseKey(code);
                _heldKeys.erase(code);
            }
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease: {
            auto& mouse = static_cast<QMouseEvent&>(event);
            MoveMouse(ToView(view, mouse.position()));
            const int button = ButtonIndex(mouse.button());
            if (button >= 0) {
                if (event.type() == QEvent::MouseButtonRelease) {
                    ReleaseMouseButton(button);
                    _heldButtons &= ~(1U << button);
                } else {
                    PressMouseButton(button);
                    _heldButtons |= 1U << button;
                }
            }
            return true;
        }
        case QEvent::MouseMove: {
            MoveMouse(ToView(view, static_cast<QMouseEvent&>(event).position()));
            return true;
        }
        case QEvent::Wheel: {
            // One notch of a wheel is 120 eighths of a degree; the engine counts notches.
            const QPoint angle = static_cast<QWheelEvent&>(event).angleDelta();
            Scroll({static_cast<float>(angle.x()) / 120.0F, static_cast<float>(angle.y()) / 120.0F});
            return true;
        }
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel: {
            auto& touch = static_cast<QTouchEvent&>(event);
            setTouchSupported(true);
            for (const QEventPoint& point : touch.points()) {
                const int id = point.id();
                const auto position = ToView(view, point.position());
                if (event.type() == QEvent::TouchCancel) {
                    CancelTouch(id);
                    continue;
                }
                switch (point.state()) {
                    case QEventPoint::Pressed:
                        BeginTouch(id, position);
                        break;
                    case QEventPoint::Updated:
                    case QEventPoint::Stationary:
                        MoveTouch(id, position);
                        break;
                    case QEventPoint::Released:
                        EndTouch(id);
                        break;
                    default:
                        break;
                }
            }
            return true;
        }
        default:
            return false;
    }
}

void QtInputProvider::ReleaseAll() {
    for (KeyCode key : _heldKeys) {
        ReleaseKey(key);
    }
    _heldKeys.clear();
    for (int button = 0; button < 5; ++button) {
        if ((_heldButtons & (1U << button)) != 0) {
            ReleaseMouseButton(button);
        }
    }
    _heldButtons = 0;
}

}  // namespace qzr::engine
