#pragma once

// The commands that bring files into the viewer: a configuration file, a saved container from an address
// or from bytes sent with the command, a colour file, a sketch, an isolation point file, a package file,
// a document link file, and clearing the document links. Every address is checked by LoadAddress first.

#include <memory>

#include "api/commands/ApiCommand.h"
#include "api/controller/IViewerCommands.h"
#include "core/jobs/Routine.h"

namespace qzr::api {

class FileLoadCommands {
public:
    static core::Routine Run(IViewerCommands& viewer, std::shared_ptr<ApiCommand> command);
    // The container bytes of a ProcessFile command: the Base64 text when it is not blank, else the bytes.
    static std::vector<std::uint8_t> ProcessFileContent(const ApiCommand& command);
};

}  // namespace qzr::api
