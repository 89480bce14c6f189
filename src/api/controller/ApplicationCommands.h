#pragma once

// The commands about the viewer as a whole: bringing its window forward (nothing on this platform), taking
// pictures of the view (returned, or saved inside the folders the commands may write to), showing a
// message and quitting.

#include <memory>

#include "api/commands/ApiCommand.h"
#include "api/controller/IViewerCommands.h"
#include "core/jobs/Routine.h"
#include "core/json/OrderedJson.h"

namespace qzr::api {

class ApplicationCommands {
public:
    // The title of a message shown without one.
    static constexpr const char* InfoTitleTerm = "UIScripts/MessageBox/MessageBoxManager/TXT_Info";

    // Fills `data`, which the caller keeps until the routine has ended.
    static core::Routine Run(IViewerCommands& viewer, std::shared_ptr<ApiCommand> command,
                             core::OrderedJson& data);
    // The path the picture is saved to and its format: the format's extension in place of the path's own,
    // or the format the extension names (".png" or ".jpg" exactly); otherwise "invalid image format".
    static std::string SavedPicturePath(const std::string& path,
                                        model::render::ScreenshotParameters& parameters);
};

}  // namespace qzr::api
