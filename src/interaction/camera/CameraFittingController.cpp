/*
 * Reduces element ids, ready boxes or the selection to one box and lets the current camera
 * controller fit the camera to it. Fit is where these paths meet, and it leaves the number of
 * passes it ran for the caller to read. When no box remains, bounds from the octree step in, if
 * there are any. The model's services are asked for at each call, since they can be missing.
 */
#include "interaction/camera/CameraFittingController.h"

#include <algorithm>
#include <cmath>

#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "engine/render/Camera.h"
#include "interaction/camera/CameraController.h"
#include "interaction/camera/ExactFitter.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/OctreeRepository.h"

namespace qzr::interaction {

using math::types::Bounds;
using math::types::Vector3;

namespace {

// An element without a box reads as a zero box at the origin; it must not pull the fit there.
bool HasBox(const Bounds& box) {
    // Both halves must match: a point-sized element away from the origin still counts, and so does
    // a real box centred on it.
    return !(box.center == Vector3::zero && box.extents == Vector3::zero);
}

std::optional<Bounds> Union(const std::vector<Bounds>& boxes) {
    std::optional<Bounds> result;
    for (const Bounds& box : boxes) {
        if (!HasBox(box)) {
            continue;
        }
        if (result) {
            result->Encapsulate(box);
        } else {
            // The first box is taken as it is; merging it into a zero box would drag the origin
            // in, and a lone box from 10 to 12 would grow to 0 to 12.
            result = box;
        }
    }
    return result;
}

}  // namespace

CameraFittingController::CameraFittingController(IMainCameraInterface* camera, LoadedModelServices model)
    : _camera(camera), _model(std::move(model)) {}

CameraFittingController::~CameraFittingController() = default;

float CameraFittingController::FitObjects(std::span<const model::elements::ElementIdentifier> elements,
                                          bool fitToObjectCenter) {
    core::Logger().Log("FitObjectsToWindow");
    std::vector<Bounds> boxes;
    if (const auto* storage = LoadedModelServices::Ask(_model.Elements)) {
        for (const model::elements::ElementIdentifier& id : elements) {
            try {
                // An id whose lookup throws is logged and skipped, so it doesn't stop the fit of
                // the rest.
                boxes.push_back(storage->GetBounds(id));
            } catch (const std::exception& error) {
                core::Logger().LogWarning(error.what());
            }
        }
    }
    return FitUnion(Union(boxes), fitToObjectCenter);
}

float CameraFittingController::FitObjects(const std::vector<Bounds>& boxes, bool fitToObjectCenter) {
    core::Logger().Log("FitObjectsToWindow");
    return FitUnion(Union(boxes), fitToObjectCenter);
}

float CameraFittingController::FitUnion(const std::optional<Bounds>& box, bool fitToObjectCenter) {
    if (box) {
        return Fit(*box, fitToObjectCenter);
    }
    const auto* octree = LoadedModelServices::Ask(_model.Octree);
    if (octree != nullptr && octree->Octree() != nullptr) {
        Fit(octree->Octree()->Boundarys(), fitToObjectCenter);
    }
    return 0.0F;
}

float CameraFittingController::FitSelection() {
    core::Logger().Log("FitSelectionToWindow");
    std::vector<Bounds> boxes;
    const auto* selection = LoadedModelServices::Ask(_model.SelectionBounds);
    const auto* storage = LoadedModelServices::Ask(_model.Elements);
    if (selection != nullptr && storage != nullptr) {
        for (const model::elements::ElementIdentifier& id : selection->SelectedElements()) {
            try {
                // Disabled elements don't widen the fit; if nothing else is selected, the octree's
                // view bounds are fitted instead.
                if (storage->GetEnabled(id)) {
                    boxes.push_back(storage->GetBounds(id));
                }
            } catch (const std::exception& error) {
                core::Logger().LogWarning(error.what());
            }
        }
    }
    if (const std::optional<Bounds> box = Union(boxes)) {
        return Fit(*box, true);
    }
    if (const auto* octree = LoadedModelServices::Ask(_model.Octree)) {
        return Fit(octree->ViewBounds(), true);
    }
    return 0.0F;
}

void CameraFittingController::MoveToSelection() {
    const auto* selection = LoadedModelServices::Ask(_model.SelectionBounds);
    if (selection == nullptr) {
        return;
    }
    // Without a selection box the camera stays put; unlike FitSelection, nothing else is tried.
    if (const std::optional<Bounds> box = selection->GetSelectionWorldBounds()) {
        Center(*box);
    }
}

void CameraFittingController::Center(const Bounds& box) {
    if (_camera != nullptr) {
        _camera->CurrentCameraController()->MoveToSelection(box);
    }
}

float CameraFittingController::Fit(const Bounds& box, bool fitToObjectCenter) {
    IMainCameraInterface* camera = _camera;
    // Reset before the null check, so a call without a camera doesn't report the passes of an
    // earlier one.
    _lastPassCount = 0;
    if (camera == nullptr) {
        return 0.0F;
    }
    float correction = 0.0F;
    // Each pass starts where the last one left the camera, and the correction is the change in
    // distance relative to the new distance. Going from 20 to 10 gives 1, so another pass runs; 10
    // to 10.005 gives about 0.0005 and ends the loop.
    for (int pass = 0; pass < MaxPasses; ++pass) {
        CameraController& controller = *camera->CurrentCameraController();
        correction = fitToObjectCenter ? controller.FitToObjectCenter(box) : controller.Fit(box);
        ++_lastPassCount;
        if (std::abs(correction) < Precision) {
            break;
        }
    }
    return correction;
}

math::types::Rect WorldToScreenBounds(const engine::Camera& camera, const Bounds& box) {
    // Starting from infinities lets the first corner set all four limits. Corners between x 100
    // and 340 give a left edge of 100 and a width of 240.
    float minX = INFINITY;
    float minY = INFINITY;
    float maxX = -INFINITY;
    float maxY = -INFINITY;
    for (const Vector3& corner : ExactFitter::Corners(box)) {
        const Vector3 p = camera.WorldToScreenPoint(corner);
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace qzr::interaction
