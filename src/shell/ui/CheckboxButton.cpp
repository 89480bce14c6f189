/*
 * Keeps a Qt check box in step with a state that the program owns: Qt's own flip on a click is
 * undone first, then the stored value is toggled, shown and announced.
 */
#include "shell/ui/CheckboxButton.h"

#include <QCheckBox>
#include <QSignalBlocker>

namespace qzr::shell {

CheckboxButton* CheckboxButton::Create(QWidget* parent, const QString& text) {
    return new CheckboxButton(new QCheckBox(text, parent));
}

CheckboxButton::CheckboxButton(QCheckBox* button) : QObject(button), _button(button) {
    // The box shows the program's state; a click asks for the other one.
    QObject::connect(_button, &QCheckBox::clicked, _button, [this] {
        UpdateImages();
        ToggleState();
    });
    UpdateImages();
}

void CheckboxButton::SetChecked(bool value) {
    if (value == _checked) {
        return;
    }
    _checked = value;
    UpdateImages();
    OnCheckedChanged.Invoke(value);
}

bool CheckboxButton::Interactable() const {
    return _button && _button->isEnabled();
}

void CheckboxButton::SetInteractable(bool state) {
    if (_button) {
        _button->setEnabled(state);
    }
    UpdateImages();
}

void CheckboxButton::UpdateImages() {
    if (!_button) {
        return;
    }
    // Without the blocker a redraw that changes the mark would reach listeners of the box's
    // toggled signal, though the program's state may not have changed.
    const QSignalBlocker quiet(_button);
    _button->setChecked(CheckedImage());
}

}  // namespace qzr::shell
