#pragma once

// The object tree panel's services as the running program registers them: the getters look each one up
// when the panel asks, so that the panel follows the package and the window that are there then.

#include "trees/ui/TreePanelServices.h"

namespace qzr::trees {

TreePanelServices RegisteredTreePanelServices();

}  // namespace qzr::trees
