#pragma once

#include <cstdint>

namespace qzr::interaction {

// The menu commands that hotkeys execute (the menu vocabulary's numbers).
enum class UIID : std::int32_t {
    None = -1,
    ResetView = 103,
    GenerateScreenshot = 3104,
    ProjectionSphereNext = 1006022,
    ProjectionSphereLast = 1006023,
    ProjectionSphereAlphaUp = 1006024,
    ProjectionSphereAlphaDown = 1006025,
    ProjectionSphereEscape = 1006026,
    ProjectionSphereZoomIn = 1006027,
    ProjectionSphereZoomOut = 1006028,
};

// The kinds of tab of the main window; the numbers are fixed (10 and 17 are not assigned).
enum class TabViewType : std::int32_t {
    Root = 0,
    Settings = 1,
    DrawingPdf = 2,
    Sketch = 3,
    DocumentPdf = 4,
    CommentsView = 5,
    CommentsOverview = 6,
    EditComment = 7,
    SorviPid = 8,
    QRDecodeView = 9,
    WorkcardView = 11,
    Report = 12,
    Markup = 13,
    DeeplinkGeneratorView = 14,
    Workflow = 15,
    DocumentViewer = 16,
    Screenshot = 18,
    Help = 19,
    Photo = 20,
    DrawingSvg = 21,
};

}  // namespace qzr::interaction
