/*
 * Turns a streaming client's key events into Qt key events for the focused widget, and finds the
 * editable text field under a point of the streamed view. Both functions work on the application's
 * live widgets and keep no state between calls. TypeIntoFocusedField goes by keyboard focus alone,
 * while TextFieldAt goes by position and describes the field without focusing it.
 */
#include "remote/ui/RemoteTextInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>

#include <array>
#include <utility>

#include "remote/streaming/RemoteInput.h"

namespace qzr::remote::ui {

namespace {

// The Qt keys of the client's special keys, by their legacy key codes.
constexpr std::array<std::pair<int, Qt::Key>, 19> kSpecialKeys{{
    {276, Qt::Key_Left}, {275, Qt::Key_Right}, {273, Qt::Key_Up},       {274, Qt::Key_Down},
    {8, Qt::Key_Backspace}, {127, Qt::Key_Delete}, {278, Qt::Key_Home}, {279, Qt::Key_End},
    {280, Qt::Key_PageUp}, {281, Qt::Key_PageDown}, {13, Qt::Key_Return}, {271, Qt::Key_Enter},
    {27, Qt::Key_Escape}, {9, Qt::Key_Tab},       {97, Qt::Key_A},        {120, Qt::Key_X},
    {99, Qt::Key_C},     {118, Qt::Key_V},        {122, Qt::Key_Z},
}};

// Each bit adds its modifier independently: 3 gives shift and control, 0 gives none.
Qt::KeyboardModifiers Modifiers(std::uint8_t bits) {
    Qt::KeyboardModifiers modifiers;
    if ((bits & 1) != 0)
        modifiers |= Qt::ShiftModifier;
    if ((bits & 2) != 0)
        modifiers |= Qt::ControlModifier;
    if ((bits & 4) != 0)
        modifiers |= Qt::AltModifier;
    if ((bits & 8) != 0)
        modifiers |= Qt::MetaModifier;
    if ((bits & 16) != 0)
        modifiers |= Qt::KeypadModifier;
    return modifiers;
}

}  // namespace

bool TypeIntoFocusedField(const streaming::RemoteKeyEventArgs& key) {
    // The field may go while it takes the key (enter can close its dialog).
    const QPointer<QWidget> field = QApplication::focusWidget();
    // The input method attribute stands for "takes text", so other widgets with the focus, such as
    // a label, refuse the key.
    if (field == nullptr || !field->testAttribute(Qt::WA_InputMethodEnabled) || !field->isEnabled())
        return false;
    const int character = key.Character();
    int qtKey = Qt::Key_unknown;
    QString text;
    for (const auto& [code, special] : kSpecialKeys) {
        if (code == key.KeyCode())
            qtKey = special;
    }
    const Qt::KeyboardModifiers modifiers = Modifiers(key.Modifiers);
    // Text goes in only without control or alt: those make commands (select all, copy, paste …).
    const bool commandKey = (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
    // Return and enter go without text, leaving the widget to act on the key itself, such as a
    // line edit submitting.
    if (character != 0 && qtKey != Qt::Key_Return && qtKey != Qt::Key_Enter && !commandKey) {
        text = !key.KeyString.empty() ? QString::fromUtf8(key.KeyString.data(), static_cast<qsizetype>(key.KeyString.size()))
                                      : QString(QChar(static_cast<char16_t>(character)));
        // Qt names letter keys by their capitals, so 'p' (0x70) becomes 0x50, Key_P, while the
        // text keeps its case. Characters outside printable ASCII keep Key_unknown and are carried
        // by the text alone.
        if (qtKey == Qt::Key_unknown && character >= 0x20 && character < 0x7F)
            qtKey = QChar(static_cast<char16_t>(character)).toUpper().unicode();
    }
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text, key.Repeat == 1);
    QCoreApplication::sendEvent(field, &press);
    // The release is sent only if the field survived the press and still has the focus. The key
    // counts as typed either way.
    if (field && QApplication::focusWidget() == field) {
        QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text, key.Repeat == 1);
        QCoreApplication::sendEvent(field, &release);
    }
    return true;
}

std::optional<streaming::RemoteTextField> TextFieldAt(const QWidget* canvas, math::types::Vector2 viewPosition) {
    if (canvas == nullptr || !canvas->isVisible()) {
        return std::nullopt;
    }
    // View positions count from the bottom, widget positions from the top: at height 300, y = 259
    // becomes 300 - 1 - 259 = 40.
    const QPoint local(static_cast<int>(viewPosition.x), canvas->height() - 1 - static_cast<int>(viewPosition.y));
    // The widget found may be an inner part of a field, such as the viewport of a text edit, so
    // the search climbs through the parents until one is a field.
    for (QWidget* widget = QApplication::widgetAt(canvas->mapToGlobal(local)); widget != nullptr;
         widget = widget->parentWidget()) {
        std::optional<QString> text;
        bool readOnly = false;
        if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
            text = line->text();
            readOnly = line->isReadOnly();
        } else if (const auto* edit = qobject_cast<const QTextEdit*>(widget)) {
            text = edit->toPlainText();
            readOnly = edit->isReadOnly();
        } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) {
            text = plain->toPlainText();
            readOnly = plain->isReadOnly();
        } else {
            continue;
        }
        // A locked field ends the search rather than passing it on to the parents.
        if (readOnly || !widget->isEnabled()) {
            return std::nullopt;
        }
        // Mapped through global coordinates, because the field need not be a descendant of the
        // canvas.
        const QPoint topLeft = canvas->mapFromGlobal(widget->mapToGlobal(QPoint(0, 0)));
        streaming::RemoteTextField field;
        field.Field = widget;
        field.X = static_cast<float>(topLeft.x());
        field.Y = static_cast<float>(topLeft.y());
        field.Width = static_cast<float>(widget->width());
        field.Height = static_cast<float>(widget->height());
        // Text stays unset for an empty field.
        if (!text->isEmpty()) {
            field.Text = text->toStdString();
        }
        return field;
    }
    return std::nullopt;
}

}  // namespace qzr::remote::ui
