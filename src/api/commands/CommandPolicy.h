#pragma once

// Which commands an entry may run. Anyone can make a link, print a QR code or get a line into a file, so
// links, QR codes and the command file only look: they select, colour, show, hide, clip, move the camera
// and read. Commands that load or write files, fetch from servers, change logins or end the program need
// the TCP port, which only programs of the same user on this computer reach.

#include <string>

#include "api/commands/CommandType.h"
#include "shared/api/ApiCommandMessage.h"

namespace qzr::api {

struct CommandPolicy {
    // True for the commands that only show or read.
    static bool IsViewCommand(CommandType command);
    // Whether a batch of this source may run the command: links (Query) only view commands.
    static bool IsAllowed(CommandType command, shared::ApiModel::CommandSource source);
    // What a refused command is answered with, and what the log says.
    static std::string RefusalMessage(CommandType command);
};

}  // namespace qzr::api
