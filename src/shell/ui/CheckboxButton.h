#pragma once

// The program's check box: a checkable button whose state the program sets and reads, with a change
// event that fires only for a real change. A box that cannot be used shows no mark at all, checked or not.
// Qt's QCheckBox draws the two pictures of the box (the mark and the empty box); CheckedImage() and
// UncheckedImage() say which of them shows.

#include <QCheckBox>
#include <QObject>
#include <QPointer>

#include "core/messages/Event.h"

class QCheckBox;
class QWidget;

namespace qzr::shell {

class CheckboxButton : public QObject {
    Q_OBJECT

public:
    static constexpr const char* TemplatePath = "Prefabs/UI/CheckboxButton";

    // Makes its own QCheckBox under `parent`, showing `text`; it lives as long as that box.
    static CheckboxButton* Create(QWidget* parent, const QString& text);

    bool Checked() const { return _checked; }
    // A new value is stored, shown, then announced; the value it has already changes nothing.
    void SetChecked(bool value);
    void ToggleState() { SetChecked(!_checked); }
    bool Interactable() const;
    void SetInteractable(bool state);

    // The checked picture shows while the box is checked and usable, the unchecked one while it is
    // unchecked and usable; a box that cannot be used shows neither.
    bool CheckedImage() const { return _checked && Interactable(); }
    bool UncheckedImage() const { return !_checked && Interactable(); }

    QCheckBox* button() const { return _button.data(); }
    core::Event<bool> OnCheckedChanged;

private:
    explicit CheckboxButton(QCheckBox* button);
    void UpdateImages();

    QPointer<QCheckBox> _button;
    bool _checked = false;
};

}  // namespace qzr::shell
