/*
 * Decides from a command's type and the source of its batch whether the command may run, and words
 * the answer for one that may not. The rule is a list of permitted types: a batch from a link
 * passes with what the list names, while a batch from another source passes without it. Nothing is
 * stored, so the methods can be called in any order and from any thread.
 */
#include "api/commands/CommandPolicy.h"

namespace qzr::api {

// The list names what is permitted, so a new CommandType falls to the default and stays refused to
// links until it is added here. So does a number outside the enum, which ParseCommandType can
// return.
bool CommandPolicy::IsViewCommand(CommandType command) {
    switch (command) {
        case CommandType::Unknown:
        case CommandType::Relay:
        case CommandType::Combine:
        case CommandType::Target:
        // The sign-in redirect: the login takes only the answer to the request it made itself.
        case CommandType::Auth:
        case CommandType::Fit:
        case CommandType::Select:
        case CommandType::ClearSelection:
        case CommandType::SorviClip:
        case CommandType::VolumeClip:
        case CommandType::VolumeClipByCoordinates:
        case CommandType::GetClippingInfo:
        case CommandType::ClearClipping:
        case CommandType::SetClippingPlane:
        case CommandType::Highlight:
        case CommandType::ClearHighlight:
        case CommandType::Color:
        case CommandType::ClearColor:
        case CommandType::SetVisibility:
        case CommandType::GetModelInfo:
        case CommandType::GetSelectedObjects:
        case CommandType::GetObjectsAttributes:
        case CommandType::GetObjectsColors:
        case CommandType::GetObjects:
        case CommandType::GetObjectsBoundingBox:
        case CommandType::GetObjectsSnapInfo:
        case CommandType::GetCameraView:
        case CommandType::SetCameraView:
        case CommandType::SetCameraViewLookAtTarget:
        case CommandType::ShowOnly:
        case CommandType::SetVisibleAspects:
        case CommandType::GetVisibleAspects:
        case CommandType::ResetView:
        case CommandType::SearchFallback:
        case CommandType::GetTreeConfiguration:
        case CommandType::GetTreeRootNode:
        case CommandType::GetTreeStructure:
        case CommandType::GetTreeFolderSiblings:
        case CommandType::GetTreeFolderChildren:
        case CommandType::GetTreeNodesOfFolder:
        case CommandType::FocusViewer:
        case CommandType::GetLifeCycleState:
        case CommandType::GetProjectInfo:
        case CommandType::GetSorviPidDrawings:
        case CommandType::OpenSorviPidDrawings:
        case CommandType::SorviPidDrawingFilter:
        case CommandType::GetCustomAttributeConfiguration:
        case CommandType::OrvandelGetComments:
        case CommandType::OrvandelFocusComment:
            return true;
        default:
            return false;
    }
}

bool CommandPolicy::IsAllowed(CommandType command, shared::ApiModel::CommandSource source) {
    // The model a link names is opened by the controller's own LoadModel, never by one of the link's.
    if (command == CommandType::LoadModel) {
        // The controller's own LoadModel sits in a batch that keeps the source Query, and the list
        // does not name it: without this case a link could not open its model.
        return true;
    }
    // A Query batch may run GetObjects but not LoadFile; a Tcp batch may run both, as the list is
    // then not asked.
    return source != shared::ApiModel::CommandSource::Query || IsViewCommand(command);
}

std::string CommandPolicy::RefusalMessage(CommandType command) {
    return "Command " + CommandName(command) + " is not allowed from links, QR codes or the command file";
}

}  // namespace qzr::api
