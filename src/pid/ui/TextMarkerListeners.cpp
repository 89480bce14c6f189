/*
 * Keeps the checked state of the text marker buttons in step with the sheet in front. A click only
 * sets a listener's pending mark; the next frameFinished of the view clears the mark and reads the
 * state then in force. InstallTextMarkerListeners finds the buttons by object name and makes the
 * connections. The marker tool's own listener is the exception: it acts on the viewer at once.
 */
#include "pid/ui/TextMarkerListeners.h"

#include "engine/ui/EngineView.h"
#include "pid/controller/SorviPidController.h"
#include "pid/ui/PidWindowServices.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidTextMarker.h"
#include "pid/view/SorviPidView.h"

namespace qzr::pid {

namespace {

SorviPidView* CurrentSheet(const SheetViewerGetter& viewer) {
    // An empty getter is tested first, because calling an empty std::function throws.
    const SorviPidController* sheets = viewer ? viewer() : nullptr;
    return sheets != nullptr ? sheets->CurrentView() : nullptr;
}

void Mark(QAbstractButton* button, bool on) {
    if (button != nullptr) {
        // setChecked has no effect on a button that is not checkable, so this comes first. It
        // emits toggled but not clicked, so the listeners are not started again.
        button->setCheckable(true);
        button->setChecked(on);
    }
}

}  // namespace

SorviPidTextMarkerDrawModeListener::SorviPidTextMarkerDrawModeListener(QAbstractButton* freeDraw,
                                                                       QAbstractButton* freeLineDraw,
                                                                       QAbstractButton* rightAngleLineDraw,
                                                                       engine::EngineView& view,
                                                                       SheetViewerGetter viewer)
    : QObject(&view),
      _freeDrawImage(freeDraw),
      _freeLineDrawImage(freeLineDraw),
      _rightAngleLineDrawImage(rightAngleLineDraw),
      _viewer(std::move(viewer)) {
    // Several clicks before a frame end in one Show. The listener is a child of the view and is
    // destroyed with it.
    connect(&view, &engine::EngineView::frameFinished, this, [this] {
        if (_pending) {
            _pending = false;
            Show();
        }
    });
}

void SorviPidTextMarkerDrawModeListener::Show() {
    const SorviPidView* sheet = CurrentSheet(_viewer);
    // Without a sheet or a marker the buttons keep their last state, whereas the highlighting
    // button is unchecked in that case.
    if (sheet == nullptr || sheet->TextMarker == nullptr) {
        return;
    }
    const TextMarkerDrawMode mode = sheet->TextMarker->CurrentDrawMode();
    Mark(_freeDrawImage, mode == TextMarkerDrawMode::Free);
    Mark(_freeLineDrawImage, mode == TextMarkerDrawMode::Line);
    Mark(_rightAngleLineDrawImage, mode == TextMarkerDrawMode::RightAngle);
}

SorviPidTextMarkerHighlightToggleListener::SorviPidTextMarkerHighlightToggleListener(QAbstractButton* toggle,
                                                                                     engine::EngineView& view,
                                                                                     SheetViewerGetter viewer)
    : QObject(&view), _textmarkerHighlightToggleImage(toggle), _viewer(std::move(viewer)) {
    connect(&view, &engine::EngineView::frameFinished, this, [this] {
        if (_pending) {
            _pending = false;
            Show();
        }
    });
}

void SorviPidTextMarkerHighlightToggleListener::Show() {
    const SorviPidView* sheet = CurrentSheet(_viewer);
    Mark(_textmarkerHighlightToggleImage, sheet != nullptr && sheet->ElementHighlighter != nullptr &&
                                              sheet->ElementHighlighter->HiglightTextmarker());
}

void SorviPidTextMarkerToggleListener::ToggleAction() {
    // Runs within the click itself; the highlighting listener waits for the frame and so reads the
    // state after this call.
    if (SorviPidController* sheets = _viewer ? _viewer() : nullptr) {
        sheets->DeactivateTextMarkerHighlighting();
    }
}

// A button that is not found is null and is passed over. Call this once per window: a second call
// would add a second set of listeners.
void InstallTextMarkerListeners(QWidget& window, engine::EngineView& view,
                                const PidWindowServices& services) {
    const auto button = [&window](const char* name) { return window.findChild<QAbstractButton*>(name); };
    QAbstractButton* freeDraw = button("SorviPidTextMarkerFreeDrawing");
    QAbstractButton* lineDraw = button("SorviPidTextMarkerLineDrawing");
    QAbstractButton* rightAngleDraw = button("SorviPidTextMarkerRightAngleDrawing");
    QAbstractButton* tool = button("SorviPidToggleTextMarker");
    QAbstractButton* highlighting = button("SorviPidToggleTextMarkerHighlighting");

    auto* drawModes =
        new SorviPidTextMarkerDrawModeListener(freeDraw, lineDraw, rightAngleDraw, view, services.Viewer);
    // The tool's toggle is included so that the draw mode is read again after it too. With the
    // listener as context object, the connection ends when the listener is destroyed.
    for (QAbstractButton* b : {freeDraw, lineDraw, rightAngleDraw, tool}) {
        if (b != nullptr) {
            QObject::connect(b, &QAbstractButton::clicked, drawModes,
                             [drawModes] { drawModes->ToggleAction(); });
        }
    }
    if (highlighting != nullptr) {
        auto* shown = new SorviPidTextMarkerHighlightToggleListener(highlighting, view, services.Viewer);
        // The tool's toggle switches the highlighting off: the button follows that too.
        for (QAbstractButton* b : {highlighting, tool}) {
            if (b != nullptr) {
                QObject::connect(b, &QAbstractButton::clicked, shown, [shown] { shown->ToggleAction(); });
            }
        }
    }
    if (tool != nullptr) {
        // Owned by the tool button, so it lives as long as the signal it serves.
        auto* toggle = new SorviPidTextMarkerToggleListener(tool, services.Viewer);
        QObject::connect(tool, &QAbstractButton::clicked, toggle, [toggle] { toggle->ToggleAction(); });
    }
}

}  // namespace qzr::pid
