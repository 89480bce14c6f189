/*
 * Builds SVG text for drawings and merges it into a template page. The GetPath functions turn
 * curves or polylines into a finished group string, and WritePage later receives such markup as
 * its outlines. WritePage parses the template, lets FillIn replace the placeholders and find the
 * outline layer, puts a marker element into that layer, serialises the tree and then swaps the
 * marker for the outlines as plain text. ReadPageSize parses a page separately, only for its
 * dimensions. Nothing is kept between calls.
 */
#include "output/drawings/SvgDrawing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "base/Ascii.h"
#include "base/Errors.h"
#include "math/tracer/CurveTag.h"
#include "output/drawings/DrawingArea.h"
#include "output/drawings/DrawingText.h"
#include "shared/xml/XmlDocument.h"

namespace qzr::output::drawings::SvgDrawing {

namespace {

// 72 / 25.4, rounded: the metric units and the inch in ToPoints are multiples of this, so an inch
// gives 72.0001 points, not exactly 72.
constexpr double kPointsPerMm = 2.83465;
// Name of the temporary element that WritePage puts into the tree and looks up again in the
// serialised text. The first match is replaced, so a template must not use this name itself.
constexpr const char* kOutlineMarker = "qzr-drawing-outlines";
constexpr const char* kInkscapeNamespace = "http://www.inkscape.org/namespaces/inkscape";

std::string Hex2(std::uint8_t value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    return {digits[value >> 4], digits[value & 0xF]};
}

// The three strings are joined in without escaping, so callers must pass text that is already
// valid inside a double-quoted attribute.
std::string Group(const std::string& id, const std::string& data, const std::string& style) {
    return "<g id=\"" + id + "\"><desc></desc><title></title><path d=\"" + data + "\" style=\"" + style +
           "\" /></g>";
}

// The shortest text of a number rounded to two decimals ("104.21", "200").
std::string ScaleNumber(double value) {
    // Rounding comes first because to_chars then writes the shortest digits that give the same
    // double: 104.2061 becomes 104.21, and 200.0 becomes "200" without decimals.
    value = std::round(value * 100.0) / 100.0;
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// Gives 0 unless the whole text, apart from spaces around it, is one finite number: " 12.5 " gives
// 12.5, while "12abc", an empty text and "inf" give 0. Unlike strtod, from_chars does not depend
// on the locale's decimal sign.
double ParseNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value) ? value : 0.0;
}

// A length of the root element in points: the unit from the width's ending, as the page takes it.
double ToPoints(std::string_view text, std::string_view unit) {
    struct Unit {
        const char* name;
        double points;
    };
    static constexpr Unit units[] = {{"mm", kPointsPerMm},
                                     {"cm", kPointsPerMm * 10.0},
                                     {"in", kPointsPerMm * 25.4},
                                     {"pt", 1.0},
                                     {"pc", 12.0},
                                     {"px", 0.75},
                                     {"m", kPointsPerMm * 1000.0}};
    const std::string lower = base::Ascii::Lower(std::string(text));
    for (const Unit& candidate : units) {
        if (unit == candidate.name) {
            const std::string_view name(candidate.name);
            // The length must end in the unit taken from the width. With a width of "210mm" a
            // height of "29.7cm" does not match and gives 0.
            if (lower.size() < name.size() ||
                lower.compare(lower.size() - name.size(), name.size(), name) != 0) {
                return 0.0;
            }
            return ParseNumber(std::string_view(lower).substr(0, lower.size() - name.size())) *
                   candidate.points;
        }
    }
    // Reached when the width had no known unit. The number counts as pixels, so "800" gives 600
    // points; a text such as "100%" fails to parse and gives 0.
    return ParseNumber(lower) * 0.75;
}

std::string UnitOf(std::string_view width) {
    const std::string lower = base::Ascii::Lower(std::string(width));
    // "m" has to stay last: "210mm" and "21cm" end in "m" as well and would otherwise be taken for
    // metres. The size check below keeps a bare unit without a number from counting.
    for (const char* unit : {"mm", "cm", "in", "pt", "pc", "px", "m"}) {
        const std::string_view name(unit);
        if (lower.size() > name.size() && lower.compare(lower.size() - name.size(), name.size(), name) == 0) {
            return unit;
        }
    }
    return {};
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not expanded again and the loop ends.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
}

// Puts the name and the scale in place of their placeholders in every text and attribute value, and
// writes the template's bare layer attributes in the namespace the layer editors read.
void FillIn(shared::XmlNode node, const std::string& name, const std::string& scale, bool& usesInkscape,
            shared::XmlNode& layer3, int depth) {
    // The root has depth 0. The limit bounds the recursion, so a deeply nested template ends in an
    // error instead of exhausting the stack.
    if (depth > 256) {
        throw base::FormatError("The drawing template nests its elements too deeply");
    }
    for (shared::XmlAttribute attribute : node.attributes()) {
        const std::string_view key = attribute.name();
        if (key == "label" || key == "groupmode") {
            attribute.set_name(("inkscape:" + std::string(key)).c_str());
        }
        // Checked after the renaming above, so that both renamed attributes and those already
        // prefixed in the template ask for the namespace declaration in WritePage.
        if (std::string_view(attribute.name()).starts_with("inkscape:")) {
            usesInkscape = true;
        }
        std::string value = attribute.value();
        if (value.find("###") != std::string::npos) {
            // The scale goes in before the name. A drawing name that itself contains ###SCALE###
            // therefore stays as it was typed.
            ReplaceAll(value, "###SCALE###", scale);
            ReplaceAll(value, "###DRAWINGNAME###", name);
            attribute.set_value(value.c_str());
        }
        // The first element with this id in document order is kept: a node's attributes are read
        // before its children, and a later duplicate finds layer3 already set.
        if (key == "id" && value == "layer3" && !layer3) {
            layer3 = node;
        }
    }
    for (shared::XmlNode child : node.children()) {
        if (child.type() == shared::XmlNodeType::PCData || child.type() == shared::XmlNodeType::CData) {
            std::string value = child.value();
            if (value.find("###") != std::string::npos) {
                ReplaceAll(value, "###SCALE###", scale);
                ReplaceAll(value, "###DRAWINGNAME###", name);
                node.set_text(value.c_str());
            }
        } else if (child.type() == shared::XmlNodeType::Element) {
            FillIn(child, name, scale, usesInkscape, layer3, depth + 1);
        }
    }
}

}  // namespace

// With size 0.5 and offset (10, 20) the point (4, 6) becomes "12.000 23.000". The y axis is not
// flipped here.
std::string PointString(const math::Vector2D& point, const Placement& placement) {
    return Fixed3(point.X * placement.Size + placement.Offset.X) + " " +
           Fixed3(point.Y * placement.Size + placement.Offset.Y);
}

// Stroke and fill share the colour. The even-odd rule turns a curve nested in another one into a
// hole, whatever the direction of the two.
std::string OutlineStyle(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const std::string c = "#" + Hex2(red) + Hex2(green) + Hex2(blue);
    return "stroke:" + c +
           ";stroke-width:0.708661424;stroke-linecap:round;stroke-linejoin:round;stroke-opacity:1;"
           "stroke-miterlimit:4;stroke-dasharray:none;fill:" +
           c + ";fill-rule:evenodd;";
}

// All curves go into the data of a single path, which is what lets the even-odd rule of
// OutlineStyle work across them.
std::string GetPath(const std::vector<std::vector<math::Segment>>& curves, const Placement& placement,
                    const std::string& style, const std::string& id) {
    std::string data;
    for (const auto& curve : curves) {
        if (curve.empty()) {
            continue;
        }
        // A segment holds no start point of its own. As the curve is closed, it starts where its
        // last segment ends; empty curves are skipped above because back() needs an element.
        data += " M " + PointString(curve.back().C2, placement) + " ";
        for (const math::Segment& segment : curve) {
            if (segment.Tag == math::CurveTag::CurveTo) {
                data += "C " + PointString(segment.C0, placement) + " " + PointString(segment.C1, placement) +
                        " " + PointString(segment.C2, placement) + " ";
            } else {
                // A segment that is no Bézier curve is a corner: one line to its vertex C1 and one
                // on to its end C2. C0 is not used.
                data += "L " + PointString(segment.C1, placement) + " " + PointString(segment.C2, placement) +
                        " ";
            }
        }
    }
    return Group(id, data, style);
}

std::string GetPath(const std::vector<std::vector<math::Vector2D>>& polylines, const Placement& placement,
                    const std::string& style, const std::string& id) {
    std::string data;
    for (const auto& line : polylines) {
        if (line.empty()) {
            continue;
        }
        // An open line starts at its own first point, and nothing leads back to it. A single point
        // gives just the move command.
        data += " M " + PointString(line.front(), placement) + " ";
        for (std::size_t i = 1; i < line.size(); ++i) {
            data += "L " + PointString(line[i], placement) + " ";
        }
    }
    return Group(id, data, style);
}

std::string GetScaleString(const std::vector<DrawingArea>& areas) {
    std::string common;
    std::vector<std::string> others;
    for (const DrawingArea& area : areas) {
        const std::string s = "1:" + ScaleNumber(area.PrintScale);
        if (area.UseCommonScale) {
            // When several areas use the common scale, the last one decides.
            common = s;
        } else if (s != common && std::find(others.begin(), others.end(), s) == others.end()) {
            // Scales are compared as rounded text, so 50.001 and 50.004 are both "1:50" and are
            // listed once.
            others.push_back(s);
        }
    }
    std::string extra;
    if (others.size() == 1) {
        // A single other scale stands without brackets if there is no common one. It is dropped if
        // it equals the common scale, which happens when its area came before the one that set the
        // common scale.
        extra = common.empty() ? others.front() : others.front() == common ? "" : " (" + others.front() + ")";
    } else if (others.size() > 1) {
        extra = " (";
        for (std::size_t i = 0; i < others.size(); ++i) {
            extra += (i > 0 ? ", " : "") + others[i];
        }
        extra += ")";
    }
    // Trimming removes the space before the bracket when no common scale precedes it: " (1:20,
    // 1:50)" becomes "(1:20, 1:50)". Without areas the result is empty.
    std::string result = common + extra;
    const auto first = result.find_first_not_of(' ');
    const auto last = result.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : result.substr(first, last - first + 1);
}

PageSize ReadPageSize(std::span<const std::uint8_t> page) {
    shared::XmlDocument document;
    if (!document.load_buffer(page)) {
        return {};
    }
    const shared::XmlNode root = document.document_element();
    const std::string width = root.attribute("width").value();
    const std::string height = root.attribute("height").value();
    const std::string unit = UnitOf(width);
    // Both lengths are read in the width's unit. A page of "210mm" by "297mm" gives about 595.28 ×
    // 841.89 points.
    return {ToPoints(width, unit), ToPoints(height, unit)};
}

std::string WritePage(std::span<const std::uint8_t> templatePage, const std::string& drawingName,
                      const std::string& scaleText, const std::string& outlines) {
    shared::XmlDocument document;
    if (const auto parsed = document.load_buffer(templatePage); !parsed) {
        throw base::FormatError("The drawing template cannot be read: " + parsed.description + " at byte " +
                                std::to_string(parsed.offset));
    }
    shared::XmlNode root = document.document_element();
    if (std::string_view(root.name()) != "svg") {
        throw base::FormatError("The drawing template is no SVG document");
    }
    bool usesInkscape = false;
    shared::XmlNode layer3;
    FillIn(root, drawingName, scaleText, usesInkscape, layer3, 0);
    if (auto id = root.attribute("id")) {
        id.set_value("SvgGdi_output");
    } else {
        root.append_attribute("id").set_value("SvgGdi_output");
    }
    // An undeclared prefix would make the page unreadable for parsers that know namespaces. A
    // declaration already in the template is left alone.
    if (usesInkscape && !root.attribute("xmlns:inkscape")) {
        root.append_attribute("xmlns:inkscape").set_value(kInkscapeNamespace);
    }
    root.append_child("defs").append_attribute("id").set_value("clips_hatches_and_gradients");
    // The outlines are markup in a string, so only a placeholder element enters the tree here. It
    // becomes the last child of the layer.
    if (layer3) {
        layer3.append_child(kOutlineMarker);
    }
    std::string text = document.ToString();
    // XML allows a declaration only at the very start, and the return statement writes its own, so
    // one from the serialiser has to go.
    if (text.starts_with("<?xml")) {
        text.erase(0, text.find("?>") + 2);
    }
    // Covers both ways of writing an empty element, with and without a space before the slash. The
    // outlines are inserted unparsed and must be well-formed. If the template has no layer3,
    // neither spelling is found and the page is returned without outlines.
    for (const std::string& marker :
         {"<" + std::string(kOutlineMarker) + "/>", "<" + std::string(kOutlineMarker) + " />"}) {
        if (const auto at = text.find(marker); at != std::string::npos) {
            text.replace(at, marker.size(), outlines);
            break;
        }
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
           "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
           "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n" +
           text;
}

}  // namespace qzr::output::drawings::SvgDrawing
