#pragma once

// The side menus of the P&ID sheets, of the 3D sketch tabs and of the PDF tabs.

#include "shell/ui/MenuParts.h"

namespace qzr::shell::menu {

// The P&ID sheets' menu, group by group.
Place AddSheetMenu(const Place& side, TopMenuButtonController* topMenu);

// The menu of the 3D sketch tabs (the top menu's view commands stay above it): the sketch's undo and redo,
// deleting the selected items, a new sketch, and saving, opening and exporting sketches.
Place AddSketchMenu(const Place& side, TopMenuButtonController* topMenu);

// The menu of the PDF tabs (drawings, documents, help pages): the page box with the page count, the page,
// zoom and search-hit commands, the search of the model for the PDF's search text, and opening a PDF file.
// The page box and the count are served by the PDF viewer's widgets, which find them by name.
Place AddPdfMenu(const Place& side, TopMenuButtonController* topMenu);

}  // namespace qzr::shell::menu
