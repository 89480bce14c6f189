#pragma once

// The link to one object of the open package, which the menu's "Create link" command shows to copy.

#include <string>
#include <string_view>

#include "core/ids/Guid.h"

namespace qzr::shell {

// The link that opens this package and selects and fits one object: "qzrapi://", the package's address,
// "?uid=", the object's GUID and "&CMD!Select&CMD!Fit". The address is shared with others, so any user
// name, password, query or fragment of a web address is left out, and every character that is not
// plainly part of a path is percent-encoded.
std::string CreateObjectLink(std::string_view packagePath, const core::Guid& uid);

}  // namespace qzr::shell
