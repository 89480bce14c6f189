#pragma once

// The one table through which menu buttons and hotkeys run their commands: a menu element identifier
// maps to the call of the service that owns the command. The services register their rows when they are
// built into the program; an identifier without a row goes out on the message bus as a button command
// (and is logged when no one takes it). A menu element whose identifier has no row is hidden rather than
// left as a button that does nothing.

#include <functional>
#include <string>
#include <string_view>

#include "core/ids/Guid.h"
#include "core/messages/Event.h"
#include "interaction/input/UiIds.h"

namespace qzr::shell {

class MenuCommands {
public:
    using UIID = interaction::UIID;
    using Action = std::function<void()>;

    // Adds or replaces the row of `id`; an empty action removes it.
    static void Set(UIID id, Action action);
    static void Remove(UIID id);
    static bool Has(UIID id);
    // Every row goes.
    static void Clear();

    // Runs the row of `id` once; without one, sends the identifier as a button command on the message bus
    // and warns "Unhandled button type <name>" when no listener took it.
    static void Execute(UIID id);

    // Raised with the identifier whose row came or went.
    static core::Event<UIID>& OnCommandsChanged();
};

// The link that opens this package and selects and fits one object: "qzrapi://", the package's address,
// "?uid=", the object's GUID and "&CMD!Select&CMD!Fit". The address is shared with others, so any user
// name, password, query or fragment of a web address is left out, and every character that is not
// plainly part of a path is percent-encoded.
std::string CreateObjectLink(std::string_view packagePath, const core::Guid& uid);

}  // namespace qzr::shell
