#pragma once

// A sheet's SVG with what is sketched on it: the sheet's document as it was read, each sketch item's
// elements added to its root in the items' order. A break line adds nothing: the sheet's own path it
// took over is renamed to the break line's id.

#include <string>
#include <string_view>
#include <vector>

#include "shared/xml/XmlDocument.h"

namespace qzr::pid::sketch {

class BaseSketchItem;
struct SvgElement;

// The first element at or below `root` whose "id" is `id`, or an empty handle (walked without recursion).
shared::XmlNode FindSvgElementById(const shared::XmlNode& root, std::string_view id);

// Appends one element (with its attributes and text) to `parent`.
void AppendSvgElement(shared::XmlNode parent, const SvgElement& element);

// The sheet's SVG text with the items written into it; y is flipped by `svgHeight`. A sheet that does not
// parse is a base::FormatError naming the parser's reason and offset.
std::string ExportSketchSvg(std::string_view sheetSvg, const std::vector<const BaseSketchItem*>& items,
                            float svgHeight);

}  // namespace qzr::pid::sketch
