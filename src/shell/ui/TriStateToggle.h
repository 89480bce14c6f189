#pragma once

// A check box with the states checked, unchecked and mixed (a folder whose rows are partly checked), and
// a caption that restyles itself with the state of a toggle.

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstddef>

#include "core/messages/Event.h"
#include "shell/PagingList.h"

class QCheckBox;
class QLabel;

namespace qzr::shell {

class UiToggle;

class TriStateToggle : public QWidget {
    Q_OBJECT

public:
    explicit TriStateToggle(QWidget* parent = nullptr);

    // The plain toggle the user clicks, the mark shown for the mixed state and the background shown
    // for the unchecked state.
    UiToggle* UIToggle = nullptr;
    QLabel* MixedStateImage = nullptr;
    QWidget* BackgroundImage = nullptr;

    core::Event<CheckState> onCheckStateChanged;

    CheckState State() const { return _state; }
    // Stores and shows the state, then raises onCheckStateChanged (also when it did not change).
    void SetState(CheckState state);
    // Stores and shows the state without raising anything; the same state does nothing.
    void SetStateSilently(CheckState state);
    bool Interactable() const;
    void SetInteractable(bool value);
    void OnInternalUIToggleValueChanged(bool check);
    // Invisible and letting the pointer through, but keeping its place in the layout.
    void Hide();
    void SetStateFromRatio(std::size_t selected, std::size_t count) {
        SetState(GetStateFromRatio(selected, count));
    }
    static CheckState GetStateFromRatio(std::size_t selected, std::size_t count);

    QCheckBox* checkBox() const;

private:
    CheckState _state = CheckState::Mixed;
};

// Colours (and with MakeBold, emboldens) a caption while its source toggle is on (off with Inverse).
class TextStyleToggle : public QObject {
    Q_OBJECT

public:
    TextStyleToggle(QLabel* text, UiToggle* source);

    QColor HighlightColor{0x4a, 0x90, 0xd9};
    bool MakeBold = false;
    bool Inverse = false;

    void SetStyle(bool state);
    void OnStateChange(bool state) { SetStyle(state); }

private:
    QPointer<QLabel> _text;
    QColor _regularColor;
};

}  // namespace qzr::shell
