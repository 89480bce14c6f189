#pragma once

// The walk mode's on-screen joystick over the 3D view: while a press or touch steers (the walk camera's
// joystick is enabled), its zone, a circle round the point where the press began, and its knob, a
// smaller disc where the pointer holds it within the zone. It lets the pointer through to the view.

class QWidget;

namespace qzr::interaction {

class IMainCameraInterface;

// The zone's and the knob's widget is named "WalkJoystick".
void InstallWalkJoystick(QWidget& view, IMainCameraInterface* camera);

}  // namespace qzr::interaction
