/*
 * Turns the positional parameters of a site-camera command into a camera view, an overlay or an
 * opacity and passes it to the viewer. Run picks the case by command type; the helpers above it
 * read the parameters and throw when one is missing or has the wrong type. Reading is finished
 * before the viewer is called, so a bad parameter leaves the view unchanged. Only the overlay
 * spans frames, as a routine of the viewer that Run yields.
 */
#include "api/controller/SiteCameraCommands.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace qzr::api {

namespace {

// A number of the command: a whole or a decimal one.
double NumberAt(const ApiCommand& command, std::size_t index) {
    if (index < command.Parameters.size()) {
        if (const auto* value = std::get_if<double>(&command.Parameters[index])) {
            return *value;
        }
        if (const auto* whole = std::get_if<std::int64_t>(&command.Parameters[index])) {
            return static_cast<double>(*whole);
        }
    }
    // Reached both for a missing parameter and for one of another type. Indexes count from 0 but
    // the message counts from 1, so index 2 is reported as parameter 3.
    throw std::runtime_error(CommandName(command.Command) + " needs a number as parameter " +
                             std::to_string(index + 1));
}

// Takes the exact type only, without converting. The reference points into the command's own
// parameters and is valid only as long as they are.
template <class T>
const T& ValueAt(const ApiCommand& command, std::size_t index, const char* kind) {
    if (index < command.Parameters.size()) {
        if (const auto* value = std::get_if<T>(&command.Parameters[index])) {
            return *value;
        }
    }
    throw std::runtime_error(CommandName(command.Command) + " needs " + kind + " as parameter " +
                             std::to_string(index + 1));
}

void SetCameraView(IViewerCommands& viewer, const ApiCommand& command) {
    const double id = NumberAt(command, 0);
    IViewerCommands::SiteCameraView view;
    view.CameraId = static_cast<std::int32_t>(id);
    // Ids may arrive as decimals, so the value is converted back and compared: 3.0 passes as
    // camera 3, while 3.5 would be cut to 3 and is refused instead of moving the wrong camera.
    if (static_cast<double>(view.CameraId) != id) {
        throw std::runtime_error("Cannot find camera with id " + std::to_string(static_cast<long long>(id)));
    }
    view.FieldOfView = static_cast<float>(NumberAt(command, 1));
    view.X = NumberAt(command, 2);
    view.Y = NumberAt(command, 3);
    view.Z = NumberAt(command, 4);
    view.RotationX = static_cast<float>(NumberAt(command, 5));
    view.RotationY = static_cast<float>(NumberAt(command, 6));
    view.RotationZ = static_cast<float>(NumberAt(command, 7));
    viewer.SetSiteCameraView(view);
}

// Uses the same positions 1 to 7 as SetCameraView, with an address in place of the camera id and a
// required flag at the end. The coordinates stay double; the field of view and the rotations are
// narrowed to float.
IViewerCommands::SiteCameraOverlay OverlayOf(const ApiCommand& command) {
    IViewerCommands::SiteCameraOverlay overlay;
    overlay.Address = ValueAt<std::string>(command, 0, "an address");
    overlay.FieldOfView = static_cast<float>(NumberAt(command, 1));
    overlay.X = NumberAt(command, 2);
    overlay.Y = NumberAt(command, 3);
    overlay.Z = NumberAt(command, 4);
    overlay.RotationX = static_cast<float>(NumberAt(command, 5));
    overlay.RotationY = static_cast<float>(NumberAt(command, 6));
    overlay.RotationZ = static_cast<float>(NumberAt(command, 7));
    overlay.KeepCameraOrientation = ValueAt<bool>(command, 8, "true or false");
    return overlay;
}

}  // namespace

// The shared pointer keeps the command alive across frames. The viewer is held by reference and
// must outlive the routine.
core::Routine SiteCameraCommands::Run(IViewerCommands& viewer, std::shared_ptr<ApiCommand> command) {
    switch (command->Command) {
        case CommandType::SetZuviverOruzizCameraView:
            SetCameraView(viewer, *command);
            break;
        case CommandType::ZuviverOruzizOverlayImage: {
            core::Routine overlaying = viewer.OverlaySiteCameraImage(OverlayOf(*command));
            co_yield std::move(overlaying);
            break;
        }
        case CommandType::ZuviverOruzizReleaseImage:
            viewer.ReleaseSiteCameraImage();
            break;
        case CommandType::ZuviverOruzizSetImageOpacity:
            viewer.SetSiteCameraImageOpacity(NumberAt(*command, 0));
            break;
        default:
            // A logic_error, unlike the runtime_errors above: the caller sent a command here that
            // does not belong, which no client parameter can cause.
            throw std::logic_error("Not a site-camera command: " + CommandName(command->Command));
    }
}

}  // namespace qzr::api
