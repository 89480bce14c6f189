#pragma once

// How the attribute panels, which the window makes before any model is open, reach the services of the
// model open when they act. The window's installers hand these to the panels they make.

#include <memory>

#include "attributes/panel/AttributesPanelServices.h"
#include "attributes/ui/CustomAttributesPanelServices.h"
#include "attributes/ui/DragConfigManager.h"
#include "attributes/ui/SearchPanelServices.h"

class QWidget;

namespace qzr::attributes {

class SearchPanelInstallation;

// The custom attribute services of the open model, found when each is asked for.
CustomAttributesPanelServices OpenModelCustomAttributeServices();

// The services the attributes panels and the attribute info pop-up read, found when each is asked for.
AttributesPanelServices OpenModelAttributesPanelServices();

// The attribute keys and the executor the attribute list editors use, found when each is asked for.
DragConfigServices OpenModelDragConfigServices();

// The search managers' factory, the elements and the sheets' views the search panel uses, found when each
// is asked for.
SearchPanelServices OpenModelSearchPanelServices();

// Creates the search dock over `window` (hidden) and adds the Find key to the window; the panel searches
// the package `services` give. The first panel made is the search input the PDF viewer and the external
// interface find (`ISearchInputItem`), while it lives.
std::unique_ptr<SearchPanelInstallation> InstallSearchPanel(QWidget& window, SearchPanelServices services);

}  // namespace qzr::attributes
