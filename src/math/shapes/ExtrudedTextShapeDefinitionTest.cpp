/*
 * Checks the built-in font data first and then the meshes made from it. The font tests verify that
 * each outline is closed, counter-clockwise and within its bounds, which the mesher relies on for
 * outward walls. The mesh tests compare vertex positions, normals and enclosed volumes with values
 * worked out by hand, and the last one covers building a definition from a body and writing its
 * command text.
 */
#include "math/shapes/ExtrudedTextShapeDefinition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "math/algebra/Helper.h"
#include "math/polygons/Triangles2D.h"
#include "math/shapes/Body.h"
#include "math/shapes/ShapeTestSupport.h"

namespace qzr::math {
namespace {

// The default height of 20 makes the scale factor 1, so expected coordinates can be given directly
// in font units. Without rotation or translation, positions are local ones.
PseudoMesh Text(const std::string& text, double depth = 1.0, double height = 20.0) {
    return ExtrudedTextShapeDefinition::PlaceExtrudedText(text, depth, height, 0, 0, 0, 0, 0, 0,
                                                          types::Color32(1, 2, 3, 255));
}

double LeastY(const PseudoMesh& mesh) {
    // Also the result for a mesh without vertices.
    double least = 1e9;
    for (const Vector3D& p : testing::Positions(mesh)) {
        least = std::min(least, p.Y);
    }
    return least;
}

// Half the sum of cross products of neighbouring corners, positive for a counter-clockwise
// outline. The last pair must repeat the first, or the closing side is missed. A rectangle 2 wide
// and 20 high sums to 80 and gives 40.
double ShoelaceArea(const std::vector<double>& g) {
    double area = 0.0;
    for (std::size_t i = 2; i + 1 < g.size(); i += 2) {
        area += g[i - 2] * g[i + 1] - g[i] * g[i - 1];
    }
    return area / 2.0;
}

TEST(ExtrudedTextShapeDefinition, TheFontHoldsEveryCharacterAsClosedCounterClockwiseParts) {
    const auto& glyphs = ExtrudedTextShapeDefinition::Glyphs();
    const auto& widths = ExtrudedTextShapeDefinition::GlyphWidth();
    EXPECT_EQ(widths.size(), 102u);
    int blanks = 0;
    for (const auto& [character, width] : widths) {
        ASSERT_TRUE(glyphs.contains(character)) << character;
        if (glyphs.at(character).empty()) {
            ++blanks;
            continue;
        }
        // Six keys, the bare one and suffixes 1 to 5, as many as the mesher tries.
        for (int k = 0; k < 6; ++k) {
            const auto part = glyphs.find(k == 0 ? character : character + std::to_string(k));
            if (part == glyphs.end()) {
                break;
            }
            const std::vector<double>& g = part->second;
            // Eight numbers are four pairs: a triangle with its first corner repeated.
            ASSERT_GE(g.size(), 8u) << part->first;
            // The mesher skips the first pair, so an outline that did not end on it would lose a
            // corner.
            EXPECT_EQ(g[0], g[g.size() - 2]) << part->first;
            EXPECT_EQ(g[1], g.back()) << part->first;
            EXPECT_GT(ShoelaceArea(g), 0.0) << part->first;
            for (std::size_t i = 0; i < g.size(); i += 2) {
                EXPECT_GE(g[i], 0.0) << part->first;
                // Staying within the character's own advance keeps neighbouring letters from
                // overlapping.
                EXPECT_LE(g[i], width) << part->first;
                EXPECT_GE(g[i + 1], -6.0) << part->first;
                EXPECT_LE(g[i + 1], 24.0) << part->first;
            }
        }
    }
    EXPECT_EQ(blanks, 10);
    EXPECT_EQ(widths.at("W"), 20.0);
    EXPECT_EQ(widths.at("\xC3\x84"), 16.0);  // Ä
    // The literal is split because a hex escape takes in every hex digit that follows, so the 2
    // would become part of it.
    EXPECT_TRUE(
        glyphs.contains("\xC3\x84"
                        "2"));
    // The bare key holds the plain letter's outline, and the dots are in the numbered parts.
    EXPECT_EQ(glyphs.at("\xC3\x84"), glyphs.at("A"));
    EXPECT_TRUE(glyphs.contains("=1"));
    EXPECT_FALSE(glyphs.contains("=2"));
}

// The faces cover each outline exactly: their triangles add up to the outline's area (the convex road
// turns some triangles over, so their sizes are summed).
TEST(ExtrudedTextShapeDefinition, EveryLetterFaceCoversItsOutline) {
    for (const auto& [key, g] : ExtrudedTextShapeDefinition::Glyphs()) {
        if (g.empty()) {
            continue;
        }
        std::vector<Vector2D> outline;
        // Starts at the second pair and closes the ring afterwards, as the mesher does, so the
        // triangulation gets its corners in the same order.
        for (std::size_t i = 2; i + 1 < g.size(); i += 2) {
            outline.emplace_back(g[i], g[i + 1]);
        }
        outline.push_back(outline.front());
        Triangles2D faces;
        faces.LoadFromPolygon(outline);

        double absolute = 0.0;
        for (const Triangle2D& t : faces.Triangles()) {
            const double a = 0.5 * ((t.Point2.X - t.Point1.X) * (t.Point3.Y - t.Point1.Y) -
                                    (t.Point2.Y - t.Point1.Y) * (t.Point3.X - t.Point1.X));

            absolute += std::fabs(a);
        }
        EXPECT_NEAR(absolute, ShoelaceArea(g), 1e-9) << key;
    }
}

TEST(ExtrudedTextShapeDefinition, AnILetterIsFourWallsAndTwoFaces) {
    const PseudoMesh mesh = Text("I");
    const auto p = testing::Positions(mesh);
    const auto n = testing::Normals(mesh);
    // Four walls of six vertices each, then two faces of at least two triangles each. It also
    // guards the fixed indices used below.
    ASSERT_GE(p.size(), 24u + 12u);
    // The walls follow the outline from (2, 0): up the right side first.
    EXPECT_EQ(p[0], Vector3D(0, 2, 0));
    EXPECT_EQ(p[1], Vector3D(0, 2, 20));
    EXPECT_EQ(p[2], Vector3D(1, 2, 0));
    EXPECT_EQ(n[0], Vector3D(0, 1, 0));
    // The second wall starts at vertex 6 and runs along the top from (2, 20) to (0, 20), so it
    // faces up.
    EXPECT_EQ(p[6], Vector3D(0, 2, 20));
    EXPECT_EQ(p[7], Vector3D(0, 0, 20));
    EXPECT_EQ(n[6], Vector3D(0, 0, 1));
    // Vertex 24 is the first one after the walls. The end face is built before the start face,
    // hence +X.
    EXPECT_EQ(n[24], Vector3D(1, 0, 0));
    // A closed box of 2 × 20 × 1, wound outwards throughout.
    EXPECT_NEAR(testing::SignedVolume(mesh), 40.0, 1e-9);
    EXPECT_EQ(testing::TrianglesFacingAgainstNormals(mesh), 0);
    EXPECT_EQ(mesh.GetColors().front(), types::Color32(1, 2, 3, 255));
}

TEST(ExtrudedTextShapeDefinition, ThePenAdvancesByTheWidthsAndBlanksTwice) {
    const PseudoMesh two = Text("II");
    EXPECT_NEAR(LeastY(two), 0.0, 1e-12);
    std::vector<Vector3D> p = testing::Positions(two);
    // Both letters have the same number of vertices, so the second one starts at the middle of the
    // list.
    EXPECT_EQ(p[p.size() / 2 + 0].Y, 6.0);  // the second letter's first wall starts at 4 + 2
    const PseudoMesh spaced = Text("I I");
    p = testing::Positions(spaced);
    // The blank adds no vertices, so the middle is still the start of the second letter: 4 + 8 + 2
    // = 14.
    EXPECT_EQ(p[p.size() / 2].Y, 14.0);  // 4 for the letter and 8 for the space
    // A character outside the font takes no room.
    const PseudoMesh euro = Text(
        "\xE2\x82\xAC"
        "I");
    EXPECT_EQ(testing::Positions(euro), testing::Positions(Text("I")));
    // Half the height halves everything.
    const auto bounds = Text("I", 1.0, 10.0).GetBounds(false);
    ASSERT_TRUE(bounds.has_value());
    EXPECT_NEAR(bounds->Max().Y, 1.0, 1e-12);
    EXPECT_NEAR(bounds->Max().Z, 10.0, 1e-12);
}

TEST(ExtrudedTextShapeDefinition, LettersWithSeveralPartsAndEveryLetterAreSolid) {
    const auto bounds = Text("\xC3\x84").GetBounds(false);  // Ä: the letter and its dots
    ASSERT_TRUE(bounds.has_value());
    EXPECT_NEAR(bounds->Max().Z, 24.0, 1e-12);
    // Two bars, each 10 wide and 2 high, at depth 1.
    EXPECT_NEAR(testing::SignedVolume(Text("=")), 2 * 10 * 2, 1e-9);
    std::string all;
    for (const auto& [character, width] : ExtrudedTextShapeDefinition::GlyphWidth()) {
        all += character;
    }
    const PseudoMesh mesh = Text(all);
    double area = 0.0;
    for (const auto& [key, g] : ExtrudedTextShapeDefinition::Glyphs()) {
        if (!g.empty()) {
            area += ShoelaceArea(g);
        }
    }
    // Shared umlaut outlines count once per use: measure per character instead.
    double expected = 0.0;
    for (const auto& [character, width] : ExtrudedTextShapeDefinition::GlyphWidth()) {
        expected += testing::SignedVolume(Text(character));
    }
    EXPECT_GT(area, 0.0);
    // The volume of a closed solid does not depend on where it stands, so letters spread along a
    // line must add up to the same total as letters measured one by one at the origin.
    EXPECT_NEAR(testing::SignedVolume(mesh), expected, 1e-6);
    EXPECT_EQ(testing::TrianglesFacingAgainstNormals(mesh), 0);
    EXPECT_TRUE(testing::AllIndicesInRange(mesh));
}

TEST(ExtrudedTextShapeDefinition, TheCommandLineIsFollowedByTheText) {
    items::ExtrudedText body;
    // The leading apostrophe does not become part of the text, as the expected output shows.
    body.T1->SetNumericValue("'AB");
    body.L1->SetNumericValue("0.1");
    body.L2->SetNumericValue("0.5");
    body.V = nullptr;
    body.TransformationMatrix = Helper::GetTransformationMatrix(Vector3D(), Vector3D());
    const ExtrudedTextShapeDefinition text(body);
    EXPECT_EQ(text.CommandString().ToVector(),
              (std::vector<std::string>{"0 PlaceExtrudedText 0.1 0.5 0 0 0 0 0 0", "AB"}));
    // Draining the sequence inside the macro catches the error whether it is thrown by the call or
    // by the first element.
    EXPECT_THROW(text.GetEdges().ToVector(), base::NotSupportedError);
    EXPECT_EQ(Text("").GetVertices(false).Count(), 0);
}

}  // namespace
}  // namespace qzr::math
