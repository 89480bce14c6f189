/*
 * Writes sketch items into a sheet's SVG by parsing the text, changing the document tree and
 * turning it back into text. ExportSketchSvg asks each item for its elements and hands them to
 * AppendSvgElement, which hangs them under the root. FindSvgElementById is a separate lookup by id
 * over such a tree.
 */
#include "pid/sketch/SketchSvgExport.h"

#include <cstring>

#include "base/Errors.h"
#include "pid/sketch/BaseSketchItem.h"
#include "pid/sketch/BreakLineItem.h"

namespace qzr::pid::sketch {

// Depth-first walk with its own stack, so deep nesting can't exhaust the call stack. With
// duplicate ids the first in document order wins; an empty root gives an empty handle.
shared::XmlNode FindSvgElementById(const shared::XmlNode& root, std::string_view id) {
    std::vector<shared::XmlNode> pending;
    if (root) {
        pending.push_back(root);
    }
    while (!pending.empty()) {
        const shared::XmlNode node = pending.back();
        pending.pop_back();
        if (node.type() != shared::XmlNodeType::Element) {
            continue;
        }
        if (const shared::XmlAttribute attribute = node.attribute("id");
            attribute && attribute.value() == id) {
            return node;
        }
        // Children last to first on the stack: the document order comes off it.
        std::vector<shared::XmlNode> children(node.children().begin(), node.children().end());
        // For children a, b the stack gets b, then a: a and everything below it are visited before
        // b.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return {};
}

void AppendSvgElement(shared::XmlNode parent, const SvgElement& element) {
    shared::XmlNode node = parent.append_child(element.Name.c_str());
    for (const auto& [name, value] : element.Attributes) {
        node.append_attribute(name.c_str()).set_value(value.c_str());
    }
    if (!element.Text.empty()) {
        node.set_text(element.Text.c_str());
    }
}

std::string ExportSketchSvg(std::string_view sheetSvg, const std::vector<const BaseSketchItem*>& items,
                            float svgHeight) {
    shared::XmlDocument document;
    if (const shared::XmlParseResult parsed = document.load_string(sheetSvg); !parsed) {
        throw base::FormatError("The sheet's SVG could not be read: " + parsed.description + " at byte " +
                                std::to_string(parsed.offset));
    }
    shared::XmlNode root = document.document_element();
    // The name must match exactly, case included.
    if (!root || std::strcmp(root.name(), "svg") != 0) {
        throw base::FormatError("The sheet's SVG has no svg root element");
    }
    for (const BaseSketchItem* item : items) {
        if (item == nullptr || item->isDestroyed()) {
            continue;
        }
        const auto* breakLine = dynamic_cast<const BreakLineItem*>(item);
        // A break line needs the document itself, because it changes a path already in there;
        // other items only describe new elements.
        const std::vector<SvgElement> elements = breakLine != nullptr
                                                     ? breakLine->ToSvgElement(document, svgHeight)
                                                     : item->ToSvgElement(svgHeight);
        for (const SvgElement& element : elements) {
            AppendSvgElement(root, element);
        }
    }
    return document.ToString();
}

}  // namespace qzr::pid::sketch
