#pragma once

// The command table of the run for the callers that are not yet handed it: every call goes to the one
// table that the shell's installer hands to the menus (`ShellServices::Commands`). Services built by an
// installer take the table as an argument instead.

#include <string>
#include <string_view>
#include <utility>

#include "core/ids/Guid.h"
#include "shell/CommandTable.h"

namespace qzr::shell {

class MenuCommands {
public:
    using UIID = interaction::UIID;
    using Action = CommandTable::Action;

    // The run's table.
    static CommandTable& RunTable();

    static void Set(UIID id, Action action) { RunTable().Set(id, std::move(action)); }
    static void Remove(UIID id) { RunTable().Remove(id); }
    static bool Has(UIID id) { return RunTable().Has(id); }
    static void Clear() { RunTable().Clear(); }
    static void Execute(UIID id) { RunTable().Execute(id); }
    static core::Event<UIID>& OnCommandsChanged() { return RunTable().OnCommandsChanged(); }
};

// The link that opens this package and selects and fits one object: "qzrapi://", the package's address,
// "?uid=", the object's GUID and "&CMD!Select&CMD!Fit". The address is shared with others, so any user
// name, password, query or fragment of a web address is left out, and every character that is not
// plainly part of a path is percent-encoded.
std::string CreateObjectLink(std::string_view packagePath, const core::Guid& uid);

}  // namespace qzr::shell
