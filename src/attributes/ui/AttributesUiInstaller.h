#pragma once

// How the attribute panels, which the window makes before any model is open, reach the services of the
// model open when they act. The window's installers hand these to the panels they make.

#include "attributes/panel/AttributesPanelServices.h"
#include "attributes/ui/CustomAttributesPanelServices.h"
#include "attributes/ui/DragConfigManager.h"
#include "attributes/ui/SearchPanelServices.h"

namespace qzr::attributes {

// The custom attribute services of the open model, found when each is asked for.
CustomAttributesPanelServices OpenModelCustomAttributeServices();

// The services the attributes panels and the attribute info pop-up read, found when each is asked for.
AttributesPanelServices OpenModelAttributesPanelServices();

// The attribute keys and the executor the attribute list editors use, found when each is asked for.
DragConfigServices OpenModelDragConfigServices();

// The search managers' factory, the elements and the sheets' views the search panel uses, found when each
// is asked for.
SearchPanelServices OpenModelSearchPanelServices();

}  // namespace qzr::attributes
