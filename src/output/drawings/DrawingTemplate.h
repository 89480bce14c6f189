#pragma once

// The drawing templates of a model package: the template file lists each template's name, its SVG
// page (a file beside the template file) and its areas.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "output/drawings/DrawingArea.h"

namespace qzr::output::drawings {

struct DrawingTemplate {
    std::string Name;
    std::string BorderFile;
    std::vector<DrawingArea> DrawingAreas;
};

// A package file is no place for more than this.
inline constexpr std::size_t MaxDrawingTemplates = 1000;
inline constexpr std::size_t MaxDrawingAreas = 100;

// Reads the template file (a JSON array of templates; missing keys take their defaults). A file that
// is no such array, a template without a page of its own folder (a name with a path in it), or more
// templates or areas than the limits is a base::FormatError naming the cause.
std::vector<DrawingTemplate> ReadDrawingTemplates(std::span<const std::uint8_t> file);

}  // namespace qzr::output::drawings
