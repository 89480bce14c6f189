#include "core/MessageType.h"

namespace qzr::core {

std::string ToString(MessageType type) {
    switch (type) {
        case MessageType::BeforeLoadSettings: return "BeforeLoadSettings";
        case MessageType::CommentChanged: return "CommentChanged";
        case MessageType::SketchMode: return "SketchMode";
        case MessageType::SketchModeCreateType: return "SketchModeCreateType";
        case MessageType::SketchEditModeChange: return "SketchEditModeChange";
        case MessageType::SketchItemSelectionChange: return "SketchItemSelectionChange";
        case MessageType::WorkflowMode: return "WorkflowMode";
        case MessageType::QRDecodeView: return "QRDecodeView";
        case MessageType::DrawingMode: return "DrawingMode";
        case MessageType::DeeplinkGeneratorView: return "DeeplinkGeneratorView";
        case MessageType::WorkcardView: return "WorkcardView";
        case MessageType::ProcessButtonCommand: return "ProcessButtonCommand";
        case MessageType::CanvasScalingChanged: return "CanvasScalingChanged";
        case MessageType::DocumentMode: return "DocumentMode";
        case MessageType::PdfZoomChanged: return "PdfZoomChanged";
        case MessageType::SorviPidMode: return "SorviPidMode";
        case MessageType::ActiveAspectsChanged: return "ActiveAspectsChanged";
        case MessageType::SVGCommentChanged: return "SVGCommentChanged";
        case MessageType::LinkClicked: return "LinkClicked";
        case MessageType::SorviPidLayerChanged: return "SorviPidLayerChanged";
        case MessageType::SketchModeCreateTypeSorviPID: return "SketchModeCreateTypeSorviPID";
        case MessageType::RotateModeSorviPID: return "RotateModeSorviPID";
        case MessageType::SorviPidLegendSwitchTo: return "SorviPidLegendSwitchTo";
        case MessageType::ScreenshotMode: return "ScreenshotMode";
        case MessageType::HelpMode: return "HelpMode";
        case MessageType::PhotoMode: return "PhotoMode";
        case MessageType::DrawingSvgMode: return "DrawingSvgMode";
    }
    return std::to_string(static_cast<std::int32_t>(type));
}

}  // namespace qzr::core
