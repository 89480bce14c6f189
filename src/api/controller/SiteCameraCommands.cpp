#include "api/controller/SiteCameraCommands.h"

#include <cstdint>
#include <stdexcept>
#include <string>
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
    throw std::runtime_error(CommandName(command.Command) + " needs a number as parameter " +
                             std::to_string(index + 1));
}

}  // namespace

bool SiteCameraCommands::Handles(CommandType command) {
    return command == CommandType::SetZuviverOruzizCameraView;
}

void SiteCameraCommands::Run(IViewerCommands& viewer, const ApiCommand& command) {
    if (command.Command != CommandType::SetZuviverOruzizCameraView) {
        throw std::logic_error("Not a site-camera command: " + CommandName(command.Command));
    }
    const double id = NumberAt(command, 0);
    IViewerCommands::SiteCameraView view;
    view.CameraId = static_cast<std::int32_t>(id);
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

}  // namespace qzr::api
