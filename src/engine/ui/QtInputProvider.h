#pragma once

// Input from Qt events: the window host feeds its key, mouse, wheel and touch events in, and the frame reads
// them through the engine's input interface. Positions are turned into device pixels from the bottom left.

#include <set>

#include "engine/input/BufferedInputProvider.h"

class QEvent;
class QWidget;

namespace qzr::engine {

class QtInputProvider : public BufferedInputProvider {
public:
    // Takes the input event of `view` (positions are relative to it); returns whether it was input.
    bool HandleEvent(const QWidget& view, QEvent& event);
    // Releases every held key and button, as when the window loses the focus.
    void ReleaseAll();

    // The engine key of a Qt key, or KeyCode::None.
    static KeyCode KeyFromQt(int qtKey, bool keypad, bool rightSide);

private:
    std::set<KeyCode> _heldKeys;
    unsigned _heldButtons = 0;
};

}  // namespace qzr::engine
