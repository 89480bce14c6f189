#pragma once

namespace qzr::core::Constants {

// The order in which the pointer's raycast targets are asked whether they take a click: lower
// numbers first.
inline constexpr int VolumeClippingSelectionPriority = 1;
inline constexpr int CommentSelectionPriority = 2;
inline constexpr int AvatarSelectionPriority = 3;
inline constexpr int SketchCanvasPriority = 3;
inline constexpr int SketchSelectPriority = 4;
inline constexpr int SketchEditPriority = 5;
inline constexpr int LineTrackingPriority = 6;
inline constexpr int ProjectionSpherePriority = 7;

}  // namespace qzr::core::Constants
