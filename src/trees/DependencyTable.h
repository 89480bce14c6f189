#pragma once

// Which kinds of objects may hold which children: the add-object menu offers only these, and a drop is
// accepted only onto an object whose kind lists the dragged object's kind. Fixed, for all 24 kinds.

#include <vector>

#include "trees/ObjectTypes.h"

namespace qzr::trees::DependencyTable {

// The allowed child kinds of `type` in table order (Folder and TavTicket share one list). A value
// without an entry logs an error and gives an empty list.
const std::vector<ObjectTypes>& GetChildren(ObjectTypes type);

}  // namespace qzr::trees::DependencyTable
