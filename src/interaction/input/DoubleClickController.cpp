/*
 * Polls the double click flag of GestureController in each update and passes it on to the camera
 * fitting, with one instance pointer that follows the controller built last.
 */
#include "interaction/input/DoubleClickController.h"

#include "core/logging/IDebugLogger.h"
#include "interaction/camera/CameraFittingController.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/input/GestureController.h"

namespace qzr::interaction {

namespace {
DoubleClickController* gInstance = nullptr;
}

DoubleClickController::DoubleClickController() {
    gInstance = this;
}

DoubleClickController::~DoubleClickController() {
    // A newer controller may have taken the pointer already, and destroying the older one must not
    // clear it.
    if (gInstance == this) {
        gInstance = nullptr;
    }
}

DoubleClickController* DoubleClickController::Instance() {
    return gInstance;
}

std::unique_ptr<LockCounter::HaltHandle> DoubleClickController::SuppressDoubleClicks() {
    core::Logger().Log("Halting camera...");
    return LockCounter::Halt(_clickLock);
}

void DoubleClickController::Update() {
    // A double click made while the lock is held is dropped, not kept for later.
    if (!GestureController::HasDoubleClicked() || _clickLock->IsLocked()) {
        return;
    }
    const IMainCameraInterface* camera = MainCameraController::Instance();
    if (camera == nullptr || camera->CameraLocked()) {
        return;
    }
    if (CameraFittingController* fitting = CameraFittingController::Instance()) {
        fitting->MoveToSelection();
    }
}

}  // namespace qzr::interaction
