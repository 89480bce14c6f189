#pragma once

// The P&ID menu's "Export SVG": the current sheet as its file was read, with every sketch item of the
// sheet written into it (a break line renames the sheet's own path it took over instead of adding one),
// saved to the SVG file the user chooses. The file is read again from where the sheet came from, so what
// the sheet holds beyond what the viewer draws is kept as it was.

#include <functional>
#include <string>

#include "pid/ui/PidWindowServices.h"

namespace qzr::shell {
class CommandTable;
}

namespace qzr::pid {

class SorviPidView;

// Writes the current view's sheet with its sketch items to `path` (beside the file, then renamed).
// `done` hears the error's text, empty on success. Without a current view nothing is written and `done`
// hears why.
void ExportSheetSvg(const PidWindowServices& services, SorviPidView& view, const std::string& path,
                    std::function<void(const std::string& error)> done);

// Serves the menu command SorviPidExportToSVG in `commands`: the save dialog of ".svg" files, then the
// export; an error names the file and its cause in an error box, success says where the file went.
void InstallSheetSvgExport(const PidWindowServices& services, shell::CommandTable& commands);

}  // namespace qzr::pid
