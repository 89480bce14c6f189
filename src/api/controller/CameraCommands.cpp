/*
 * Each handler turns a command's parameter list into a call on the viewer, or the viewer's state
 * into JSON under a key of its own in `call.Data`. The handlers keep no state and report success
 * by returning: the executor then sends `call.Data` with the "OK", while a thrown error becomes
 * the command's failure result. Parameters are read by position, so their order is part of what
 * clients rely on.
 */
#include "api/controller/CameraCommands.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "api/controller/CommandParameters.h"
#include "math/conversions/CoordinateConversions.h"

namespace qzr::api {

namespace {

// Goes through the shared serializer, so that positions and rotations get the same JSON shape as
// other vectors.
core::OrderedJson Point(double x, double y, double z) {
    return ApiCommandDataHelper::TransformToSerializableStructure(math::Vector3D(x, y, z));
}

}  // namespace

void CameraCommands::GetCameraView(CommandCall& call) {
    const auto view = EngineeringCameraView(call.Viewer);
    if (!view) {
        throw std::runtime_error("There is no main camera");
    }
    // The view holds six numbers: 0 to 2 are the position, 3 to 5 the rotation angles.
    // SetCameraView reads its parameters in the same order.
    core::OrderedJson camera = core::OrderedJson::object();
    camera["Position"] = Point((*view)[0], (*view)[1], (*view)[2]);
    camera["Rotation"] = Point((*view)[3], (*view)[4], (*view)[5]);
    call.Data["CameraView"] = std::move(camera);
}

void CameraCommands::SetCameraView(CommandCall& call) {
    if (!call.Viewer.Camera()) {
        throw std::runtime_error("There is no main camera");
    }
    // `at` throws when fewer than six parameters came, and the camera is touched only after all of
    // them are parsed, so a short command leaves the view as it was.
    const auto& values = call.Command->Parameters;
    IViewerCommands::CameraPose pose;
    pose.Position = ApiCommandDataHelper::ParseVector3(values.at(0), values.at(1), values.at(2));
    const math::Vector3D rotation =
        ApiCommandDataHelper::ParseVector3D(values.at(3), values.at(4), values.at(5));
    // The angles are cut to float precision before the conversion, so finer digits of the input do
    // not reach the quaternion.
    const math::Vector3D angles(static_cast<float>(rotation.X), static_cast<float>(rotation.Y),
                                static_cast<float>(rotation.Z));
    pose.Rotation = math::types::Quaternion::Euler(math::Extensions::ToSceneRotationDeprecated(angles));
    call.Viewer.SetCamera(pose);
}

// Serves two rows of the command table: SorviClip passes `selection` as true, VolumeClip as false,
// to the clip and to its offset alike.
void CameraCommands::Clip(CommandCall& call) {
    const bool selection = call.Command->Command == CommandType::SorviClip;
    // The clip is set before the offset is looked at, so an error about the offset is reported
    // with the clip already in place.
    call.Viewer.ClipToElements(*call.Elements, selection);
    const double* offset = ParameterAt<double>(*call.Command, 0);
    try {
        // Thrown inside the `try` on purpose of the message: a missing offset, or one that is not
        // a double, gets the same prefix with the command's name as an error of the viewer.
        if (offset == nullptr) {
            throw std::runtime_error("the offset is missing");
        }
        call.Viewer.SetClippingOffset(selection, static_cast<float>(*offset));
    } catch (const std::exception& error) {
        throw std::runtime_error("Can't apply Value of '" + CommandName(call.Command->Command) +
                                 "':" + error.what());
    }
}

void CameraCommands::VolumeClipByCoordinates(CommandCall& call) {
    const auto& values = call.Command->Parameters;
    math::types::Bounds box;
    // The corners as given: the first is the minimum, the second the maximum.
    box.SetMinMax(ApiCommandDataHelper::ParseVector3(values.at(0), values.at(1), values.at(2)),
                  ApiCommandDataHelper::ParseVector3(values.at(3), values.at(4), values.at(5)));
    call.Viewer.ClipToBox(box);
}

void CameraCommands::GetClippingInfo(CommandCall& call) {
    const IViewerCommands::Clipping active = call.Viewer.ActiveClipping();
    core::OrderedJson clipping = core::OrderedJson::object();
    clipping["Mode"] = active.Mode;
    // Boxes are added for the mode "Volume" alone; in other modes the answer has no "Bounds" key,
    // so readers must test "Mode" first.
    if (active.Mode == "Volume") {
        core::OrderedJson boxes = core::OrderedJson::array();
        for (const math::types::Bounds& box : active.Boxes) {
            boxes.push_back(ApiCommandDataHelper::TransformToSerializableStructure(box));
        }
        clipping["Bounds"] = std::move(boxes);
    }
    call.Data["Clipping"] = std::move(clipping);
}

void CameraCommands::ClearClipping(CommandCall& call) {
    call.Viewer.ClearClipping();
}

void CameraCommands::SetClippingPlane(CommandCall& call) {
    const double* nearDistance = ParameterAt<double>(*call.Command, 0);
    const double* farDistance = ParameterAt<double>(*call.Command, 1);
    // A parameter of another kind than double counts as missing, and nothing is set unless both
    // distances are there.
    if (nearDistance == nullptr || farDistance == nullptr) {
        throw std::runtime_error("SetClippingPlane needs two distances");
    }
    call.Viewer.SetClipPlanes(*nearDistance, *farDistance);
}

void CameraCommands::SetCameraViewLookAtTarget(CommandCall& call) {
    const auto& values = call.Command->Parameters;
    call.Viewer.LookAt(ApiCommandDataHelper::ParseVector3(values.at(0), values.at(1), values.at(2)),
                       ApiCommandDataHelper::ParseVector3(values.at(3), values.at(4), values.at(5)));
}

void CameraCommands::ResetView(CommandCall& call) {
    call.Viewer.ResetView();
}

}  // namespace qzr::api
