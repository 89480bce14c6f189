/*
 * Holds two hand-written lists of the message types: an array in ascending order of number, handed
 * out as a view, and a switch that turns a value into its name. Neither is derived from the other,
 * so a new enumerator must be added to both. The message bus puts the names into its log lines.
 */
#include "core/messages/MessageType.h"

#include <array>

namespace qzr::core {
namespace {

// Size and element type are deduced from the entries, so a forgotten enumerator still compiles.
// Keep the entries sorted by number, as callers are promised. An index is not a number:
// DrawingMode is 8 but sits at index 6, because 6 and 7 are unused.
constexpr std::array kAllMessageTypes = {
    MessageType::BeforeLoadSettings,
    MessageType::CommentChanged,
    MessageType::SketchMode,
    MessageType::SketchModeCreateType,
    MessageType::SketchEditModeChange,
    MessageType::SketchItemSelectionChange,
    MessageType::DrawingMode,
    MessageType::ProcessButtonCommand,
    MessageType::CanvasScalingChanged,
    MessageType::DocumentMode,
    MessageType::PdfZoomChanged,
    MessageType::SorviPidMode,
    MessageType::ActiveAspectsChanged,
    MessageType::SVGCommentChanged,
    MessageType::LinkClicked,
    MessageType::SorviPidLayerChanged,
    MessageType::SketchModeCreateTypeSorviPID,
    MessageType::RotateModeSorviPID,
    MessageType::SorviPidLegendSwitchTo,
    MessageType::ScreenshotMode,
    MessageType::HelpMode,
    MessageType::PhotoMode,
    MessageType::DrawingSvgMode,
    MessageType::WorkflowMode,
    MessageType::QRDecodeView,
    MessageType::DeeplinkGeneratorView,
    MessageType::WorkcardView,
};

}  // namespace

// The view points into an array that lives for the whole run, so callers may keep it; nothing is
// copied.
std::span<const MessageType> AllMessageTypes() {
    return kAllMessageTypes;
}

std::string ToString(MessageType type) {
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a missing name.
    switch (type) {
        case MessageType::BeforeLoadSettings:
            return "BeforeLoadSettings";
        case MessageType::CommentChanged:
            return "CommentChanged";
        case MessageType::SketchMode:
            return "SketchMode";
        case MessageType::SketchModeCreateType:
            return "SketchModeCreateType";
        case MessageType::SketchEditModeChange:
            return "SketchEditModeChange";
        case MessageType::SketchItemSelectionChange:
            return "SketchItemSelectionChange";
        case MessageType::DrawingMode:
            return "DrawingMode";
        case MessageType::ProcessButtonCommand:
            return "ProcessButtonCommand";
        case MessageType::CanvasScalingChanged:
            return "CanvasScalingChanged";
        case MessageType::DocumentMode:
            return "DocumentMode";
        case MessageType::PdfZoomChanged:
            return "PdfZoomChanged";
        case MessageType::SorviPidMode:
            return "SorviPidMode";
        case MessageType::ActiveAspectsChanged:
            return "ActiveAspectsChanged";
        case MessageType::SVGCommentChanged:
            return "SVGCommentChanged";
        case MessageType::LinkClicked:
            return "LinkClicked";
        case MessageType::SorviPidLayerChanged:
            return "SorviPidLayerChanged";
        case MessageType::SketchModeCreateTypeSorviPID:
            return "SketchModeCreateTypeSorviPID";
        case MessageType::RotateModeSorviPID:
            return "RotateModeSorviPID";
        case MessageType::SorviPidLegendSwitchTo:
            return "SorviPidLegendSwitchTo";
        case MessageType::ScreenshotMode:
            return "ScreenshotMode";
        case MessageType::HelpMode:
            return "HelpMode";
        case MessageType::PhotoMode:
            return "PhotoMode";
        case MessageType::DrawingSvgMode:
            return "DrawingSvgMode";
        case MessageType::WorkflowMode:
            return "WorkflowMode";
        case MessageType::QRDecodeView:
            return "QRDecodeView";
        case MessageType::DeeplinkGeneratorView:
            return "DeeplinkGeneratorView";
        case MessageType::WorkcardView:
            return "WorkcardView";
    }
    // The enum can hold any 32-bit number, for example one cast from a setting. A value such as 6
    // matches no case and comes out as "6"; an enumerator without a case would also end up here.
    return std::to_string(static_cast<std::int32_t>(type));
}

}  // namespace qzr::core
