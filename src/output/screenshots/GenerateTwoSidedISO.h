#pragma once

// A two-sided isometric document: "double pages" collected one after the other, each the pages of an
// isometric drawing sheet (its PDF, the first page titled with the sheet's name) followed by one page with
// the picture of the 3D view of that sheet's objects; saved to a chosen file at the end.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/jobs/Routine.h"
#include "pid/export/PdfPagesWriter.h"

namespace qzr::output {

class GenerateTwoSidedISO {
public:
    // The sheets' pages are drawn at this many pixels a point (216 dots an inch).
    static constexpr float SheetScale = 3.0F;

    explicit GenerateTwoSidedISO(std::string path) : _path(std::move(path)) {}

    const std::string& Path() const { return _path; }
    std::int32_t PageCount() const { return _document.PageCount(); }

    // Reads the sheet's PDF (`drawingFile`, a local path; "file://" addresses are taken as their path),
    // appends its pages with `title` on the first, then a page of the screenshot at 90 % of its size. A
    // drawing that cannot be read or is no PDF is an error naming the file; the double page is then not
    // added.
    core::Routine AddDoublePage(std::string title, std::vector<std::uint8_t> screenshot,
                                std::string drawingFile);
    // Saves the document to the path, then calls `callback` (may be empty). File errors are base::IOError.
    void Finish(const std::function<void()>& callback);

private:
    std::string _path;
    pid::PdfPagesWriter _document;
};

}  // namespace qzr::output
