#pragma once

#include <cstdint>
#include <string>

namespace qzr::core {

// The kinds of message on the message bus. The set is closed and shared by every part of the program;
// the numbers are fixed because menu settings and tab settings name message types by number.
//
// WorkflowMode, QRDecodeView, DeeplinkGeneratorView and WorkcardView were given the lowest free numbers
// (6, 7, 9 and 10) as a design decision; the numbers still unused are 16, 17, 19, 21, 22, 26 and 28.
enum class MessageType : std::int32_t {
    BeforeLoadSettings = 0,
    CommentChanged = 1,
    SketchMode = 2,
    SketchModeCreateType = 3,
    SketchEditModeChange = 4,
    SketchItemSelectionChange = 5,
    WorkflowMode = 6,
    QRDecodeView = 7,
    DrawingMode = 8,
    DeeplinkGeneratorView = 9,
    WorkcardView = 10,
    ProcessButtonCommand = 11,
    CanvasScalingChanged = 12,
    DocumentMode = 13,
    PdfZoomChanged = 14,
    SorviPidMode = 15,
    ActiveAspectsChanged = 18,
    SVGCommentChanged = 20,
    LinkClicked = 23,
    SorviPidLayerChanged = 24,
    SketchModeCreateTypeSorviPID = 25,
    RotateModeSorviPID = 27,
    SorviPidLegendSwitchTo = 29,
    ScreenshotMode = 30,
    HelpMode = 31,
    PhotoMode = 32,
    DrawingSvgMode = 33,
};

// The enumerator's name ("SketchMode"); a number outside the enumeration is written as that number.
std::string ToString(MessageType type);

}  // namespace qzr::core
