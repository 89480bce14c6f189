#pragma once

// Shows a file the program wrote (a sheet's PDF, a report's workbook) in the desktop's program for its
// kind. The desktop's opener (xdg-open, found on the PATH) runs on its own; when it cannot be started or
// ends in failure (the desktop has no program for the kind), the status bar says where the file was
// saved, so the user can find it. The one place every road that shows a written file goes through.

#include <string>

namespace qzr::shell {

// Starts the desktop's opener for the file at `path`; false when it could not be started (the status
// bar says where the file is then, as it does when the opener fails later).
bool OpenWrittenFile(const std::string& path);

// The status bar's text for a written file that no program opened.
std::string NotOpenedText(const std::string& path);

}  // namespace qzr::shell
