/*
 * Joins a two-state toggle and a mark into a three-state check box, and restyles a caption from a
 * toggle. A click travels from the check box through UiToggle's bound listeners to
 * OnInternalUIToggleValueChanged and SetState, which updates the display and raises the event.
 * State set by code takes the silent path back to the plain toggle, so it does not return as a
 * click.
 */
#include "shell/ui/TriStateToggle.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>

#include "shell/ui/UiControls.h"

namespace qzr::shell {

TriStateToggle::TriStateToggle(QWidget* parent) : QWidget(parent) {
    setObjectName("TriStateToggle");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    BackgroundImage = new QWidget(this);
    BackgroundImage->setObjectName("BackgroundImage");
    auto* stack = new QHBoxLayout(BackgroundImage);
    stack->setContentsMargins(0, 0, 0, 0);
    auto* box = new QCheckBox(BackgroundImage);
    box->setObjectName("UIToggle");
    stack->addWidget(box);
    MixedStateImage = new QLabel(QString::fromUtf8("\u25a0"), box);
    MixedStateImage->setObjectName("MixedStateImage");
    MixedStateImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    MixedStateImage->move(3, 0);
    layout->addWidget(BackgroundImage);
    UIToggle = new UiToggle(box);
    // The panel's own wiring: silent changes of the plain toggle do not reach it.
    UIToggle->OnValueChangedBound().Subscribe(
        [this](const bool& check) { OnInternalUIToggleValueChanged(check); });
    // Matches the initial Mixed state, in which the mark is visible and the plain toggle is off.
    BackgroundImage->setProperty("unchecked", false);
}

// The cast holds because the constructor wraps a QCheckBox; a different button in UIToggle would
// break it.
QCheckBox* TriStateToggle::checkBox() const {
    return static_cast<QCheckBox*>(UIToggle->button());
}

void TriStateToggle::SetStateSilently(CheckState state) {
    if (state == _state) {
        return;
    }
    _state = state;
    MixedStateImage->setVisible(state == CheckState::Mixed);
    BackgroundImage->setProperty("unchecked", state == CheckState::Unchecked);
    // Mixed counts as off here, so a click on a mixed box turns it to Checked. Clicks alone never
    // lead to Mixed.
    UIToggle->SetValueSilently(state == CheckState::Checked);
}

void TriStateToggle::SetState(CheckState state) {
    SetStateSilently(state);
    onCheckStateChanged.Invoke(_state);
}

bool TriStateToggle::Interactable() const {
    return UIToggle->Interactable();
}

void TriStateToggle::SetInteractable(bool value) {
    UIToggle->SetInteractable(value);
}

void TriStateToggle::OnInternalUIToggleValueChanged(bool check) {
    SetState(check ? CheckState::Checked : CheckState::Unchecked);
}

// An ordinary hide() would give up the place in the layout, so the widget is painted with zero
// opacity instead. setGraphicsEffect takes ownership of the effect.
void TriStateToggle::Hide() {
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0.0);
    setGraphicsEffect(effect);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QWidget* child : findChildren<QWidget*>()) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

// 0 of 0 and 0 of 3 give Unchecked, 3 of 3 Checked, 1 of 3 Mixed. The inner test keeps an empty
// set from counting as fully selected.
CheckState TriStateToggle::GetStateFromRatio(std::size_t selected, std::size_t count) {
    if (selected == count) {
        return selected < 1 ? CheckState::Unchecked : CheckState::Checked;
    }
    return selected < 1 ? CheckState::Unchecked : CheckState::Mixed;
}

TextStyleToggle::TextStyleToggle(QLabel* text, UiToggle* source)
    : QObject(text), _text(text), _regularColor(text->palette().color(QPalette::WindowText)) {
    if (source != nullptr) {
        // The source may outlive this object, which belongs to the label, so the listener holds a
        // guarded pointer. The caption is not restyled until the first change arrives.
        source->OnValueChanged().Subscribe([self = QPointer<TextStyleToggle>(this)](const bool& on) {
            if (self) {
                self->SetStyle(on);
            }
        });
    }
}

void TextStyleToggle::SetStyle(bool state) {
    if (!_text) {
        return;
    }
    // Works as an exclusive or: on without Inverse highlights, and so does off with Inverse.
    const bool highlighted = state != Inverse;
    QPalette palette = _text->palette();
    palette.setColor(QPalette::WindowText, highlighted ? HighlightColor : _regularColor);
    _text->setPalette(palette);
    if (MakeBold) {
        QFont font = _text->font();
        font.setBold(highlighted);
        _text->setFont(font);
    }
}

}  // namespace qzr::shell
