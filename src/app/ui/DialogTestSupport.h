#pragma once

// Finding the shell's dialogs in a window test: a dialog lies over the view or, when the view is too small
// for it, in a window of its own; either way its widgets are found under the main window.

#include <QAbstractButton>

#include "app/ui/WindowTestSupport.h"

namespace qzr::app::test {

// Runs frames until the dialog whose frame is named `dialog` shows its button `name`; null when none comes.
inline QAbstractButton* WaitForDialogButton(SampleWindowRun& run, const char* dialog, const char* name) {
    QAbstractButton* shown = nullptr;
    run.RunUntil([&] {
        for (auto* frame : run.Window().findChildren<QWidget*>(dialog)) {
            for (auto* candidate : frame->findChildren<QAbstractButton*>(name)) {
                shown = candidate->isVisible() ? candidate : shown;
            }
        }
        return shown != nullptr;
    });
    return shown;
}

}  // namespace qzr::app::test
