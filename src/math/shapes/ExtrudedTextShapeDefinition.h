#pragma once

#include <map>
#include <string>
#include <vector>

#include "math/shapes/PlacedShapeDefinition.h"

namespace qzr::math {

// One line of text as solid letters: each character's outline from the built-in straight-edged font,
// extruded along local X from x = 0 to Length1. The letters lie in the local Y-Z plane: writing goes
// along +Y from y = 0, up is +Z and the baseline is z = 0.
class ExtrudedTextShapeDefinition
    : public PlacedShapeDefinition<ExtrudedTextShapeDefinition, ShapeFeatures::Mesh> {
public:
    static constexpr std::string_view kHasNo = "An extruded text has no";

    explicit ExtrudedTextShapeDefinition(const Body& body);

    std::string Text;
    // Depth of the letters.
    double Length1 = 0.0;
    // Height of a capital letter.
    double Length2 = 0.0;

    math::ShapeType ShapeType() const override { return math::ShapeType::ExtrudedText; }

    // The command line, then the text itself as a line of its own.
    Sequence<std::string> CommandString() const override;
    // The quality is ignored.
    PseudoMesh GetMesh(int quality) const override;

    // Characters the font does not hold are left out and take no room. Every wall quad and face triangle
    // has vertices of its own, so all letter edges stay sharp; every triangle winds counter-clockwise
    // about its normal.
    static PseudoMesh PlaceExtrudedText(const std::string& text, double l1, double l2, double rx, double ry,
                                        double rz, double tx, double ty, double tz,
                                        const types::Color32& color);

    // The outline parts by key (the character, then the character followed by 1, 2, ...): closed
    // counter-clockwise polygons in font units (capital height 20) as x, y pairs whose last pair repeats the
    // first; an empty part is a blank. Filled once, before the first use, and only read afterwards.
    static const std::map<std::string, std::vector<double>>& Glyphs();
    // The advance of each character in font units.
    static const std::map<std::string, double>& GlyphWidth();

private:
    std::string CommandLine() const;
};

}  // namespace qzr::math
