/*
 * Copies a drawing's names and folder and works its sheet number, taken from the file name, into
 * the display name.
 */
#include "pid/repositories/ExtendedDrawingElement.h"

namespace qzr::pid {

namespace {

std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
    // An empty search text is found at every position, so the loop might never end.
    if (what.empty()) {
        return text;
    }
    // Goes on behind the inserted text, which matters when the replacement contains the searched
    // text, as "(3).igr" does for ".igr".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
    return text;
}

}  // namespace

ExtendedDrawingElement::ExtendedDrawingElement(const DrawingElement& element, bool isSorviPid,
                                               bool isDocument)
    : IsSorviPid(isSorviPid), IsDocument(isDocument) {
    DrawingFolder = element.DrawingFolder;
    FileName = element.FileName;
    OriginalFileName = element.OriginalFileName;
    HideInTree = element.HideInTree;
    // Comes after the file names, because the conversion reads them from this object.
    DisplayName =
        element.DisplayName ? std::optional(ConvertDisplayName(*element.DisplayName)) : std::nullopt;
}

std::string ExtendedDrawingElement::ConvertDisplayName(const std::string& name) const {
    return ConvertSuffix(ConvertSuffix(name, ".igr"), ".sha");
}

// With the file "Plan-Sheet3", the name "Plan.igr" becomes "Plan(3).igr". Where a condition does
// not hold, the name comes back unchanged.
std::string ExtendedDrawingElement::ConvertSuffix(const std::string& name, const std::string& suffix) const {
    if (!FileName && !OriginalFileName) {
        return name;
    }
    const std::string& file = OriginalOrCurrentFileName();
    const auto dash = file.rfind('-');
    if (file.find("-Sheet1") != std::string::npos || !name.ends_with(suffix) || dash == std::string::npos ||
        dash == 0) {
        return name;
    }
    const std::string sheet = ReplaceAll(file.substr(dash), "-Sheet", "");
    // A dash still left means the last dash did not begin "-Sheet", as in "Plan-3".
    if (sheet.find('-') != std::string::npos) {
        return name;
    }
    return ReplaceAll(name, suffix, "(" + sheet + ")" + suffix);
}

}  // namespace qzr::pid
