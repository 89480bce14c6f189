#pragma once

// Finding the shell's dialogs in a window test: a dialog lies over the view or, when the view is too small
// for it, in a window of its own; either way its widgets are found under the main window.

#include <QAbstractButton>
#include <QTest>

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

// Clicks the window's button `button` and runs frames until a shown `Dialog` named `name` is there; null
// (with a failure) when the button is missing or no such dialog comes.
template <typename Dialog>
Dialog* ClickForDialog(SampleWindowRun& run, const char* button, const char* name) {
    auto* clicked = run.Window().findChild<QAbstractButton*>(button);
    EXPECT_NE(clicked, nullptr) << button;
    if (clicked == nullptr) {
        return nullptr;
    }
    QTest::mouseClick(clicked, Qt::LeftButton);
    Dialog* dialog = nullptr;
    EXPECT_TRUE(run.RunUntil([&] {
        dialog = run.Window().findChild<Dialog*>(name);
        return dialog != nullptr && dialog->isVisible();
    })) << name;
    return dialog;
}

}  // namespace qzr::app::test
