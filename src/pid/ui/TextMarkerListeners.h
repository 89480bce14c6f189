#pragma once

// The text marker group's buttons show what is in force on the current sheet: the button of its draw
// mode and the text-marker highlighting button are checked (a frame after a click, once the command has
// run). Switching the marker tool on or off switches the highlighting off.

#include <QAbstractButton>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace qzr::engine {
class EngineView;
}

namespace qzr::pid {

class SorviPidController;
struct PidWindowServices;

// The P&ID viewer of the open package, null while there is none.
using SheetViewerGetter = std::function<SorviPidController*()>;

// Checks the button of the current sheet's draw mode, the others unchecked, a frame after any of them
// (or the marker tool's toggle) was clicked.
class SorviPidTextMarkerDrawModeListener final : public QObject {
public:
    SorviPidTextMarkerDrawModeListener(QAbstractButton* freeDraw, QAbstractButton* freeLineDraw,
                                       QAbstractButton* rightAngleLineDraw, engine::EngineView& view,
                                       SheetViewerGetter viewer);
    // Shows the draw mode after the next frame.
    void ToggleAction() { _pending = true; }

private:
    void Show();

    QPointer<QAbstractButton> _freeDrawImage;
    QPointer<QAbstractButton> _freeLineDrawImage;
    QPointer<QAbstractButton> _rightAngleLineDrawImage;
    SheetViewerGetter _viewer;
    bool _pending = false;
};

// Checks the highlighting button while the current sheet's highlighter shows the text markers, a frame
// after the button was clicked.
class SorviPidTextMarkerHighlightToggleListener final : public QObject {
public:
    SorviPidTextMarkerHighlightToggleListener(QAbstractButton* toggle, engine::EngineView& view,
                                              SheetViewerGetter viewer);
    void ToggleAction() { _pending = true; }

private:
    void Show();

    QPointer<QAbstractButton> _textmarkerHighlightToggleImage;
    SheetViewerGetter _viewer;
    bool _pending = false;
};

// The marker tool's toggle: the text markers' highlighting goes off.
class SorviPidTextMarkerToggleListener final : public QObject {
public:
    SorviPidTextMarkerToggleListener(QObject* parent, SheetViewerGetter viewer)
        : QObject(parent), _viewer(std::move(viewer)) {}
    void ToggleAction();

private:
    SheetViewerGetter _viewer;
};

// Binds the three listeners to the text marker buttons found in `window`; buttons that are missing are
// left alone. They read the current sheet of the viewer of `services`.
void InstallTextMarkerListeners(QWidget& window, engine::EngineView& view, const PidWindowServices& services);

}  // namespace qzr::pid
