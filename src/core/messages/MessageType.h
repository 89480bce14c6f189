#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace qzr::core {

// The kinds of message on the message bus. The set is closed and shared by every part of the program;
// the numbers are fixed because menu and tab settings name message types by number.
//
// WorkflowMode, QRDecodeView, DeeplinkGeneratorView and WorkcardView: numbers not fixed by any stored
// file. They follow the highest fixed number, so that the free numbers below it stay free for types
// whose numbers may turn up in older settings.
enum class MessageType : std::int32_t {
    BeforeLoadSettings = 0,
    CommentChanged = 1,
    SketchMode = 2,
    SketchModeCreateType = 3,
    SketchEditModeChange = 4,
    SketchItemSelectionChange = 5,
    DrawingMode = 8,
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
    WorkflowMode = 34,
    QRDecodeView = 35,
    DeeplinkGeneratorView = 36,
    WorkcardView = 37,
};

// Every message type, in ascending order of number.
std::span<const MessageType> AllMessageTypes();

// The enumerator's name ("SketchMode"); a number outside the enumeration is written as that number.
std::string ToString(MessageType type);

}  // namespace qzr::core
