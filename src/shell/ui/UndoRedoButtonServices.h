#pragma once

// What the menu's undo and redo buttons reach, handed in by the shell's installer.

#include <functional>

#include "interaction/input/UiIds.h"

namespace qzr::shell {

class IUndoRedoHistories;
class TabButtonController;

// The window's tab bar (none until it is made) and, given the undo command of a feature, where that
// feature's histories are (none until the feature registered them).
struct UndoRedoButtonServices {
    std::function<TabButtonController*()> Tabs;
    std::function<IUndoRedoHistories*(interaction::UIID undo)> Histories;
};

}  // namespace qzr::shell
