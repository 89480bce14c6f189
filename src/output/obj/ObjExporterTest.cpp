/*
 * Pins the exact text the exporter produces: number format, header, group statements, axis and
 * offset options, and material blocks. Most tests write a small square, Quad, into a string stream
 * and compare either the start of the text or the lines with one keyword. A change in spacing,
 * digits or statement order therefore shows up here.
 */
#include "output/obj/ObjExporter.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/Errors.h"

namespace qzr::output::obj {
namespace {

using math::types::Color32;
using math::types::Vector2;
using math::types::Vector3;

// The cases sit on both sides of the switch to an exponent: 0.0001 stays plain and 0.00001 does
// not; 1234567 still fits seven digits, while 12345678 is rounded to 1.234568E+07.
TEST(ObjExporter, NumbersHaveSevenSignificantDigitsAtMost) {
    const std::pair<float, const char*> cases[] = {
        {0.0F, "0"},
        {1.0F, "1"},
        {-2.5F, "-2.5"},
        {128.0F / 255.0F, "0.5019608"},
        {0.00001F, "1E-05"},
        {0.0001F, "0.0001"},
        {12345678.0F, "1.234568E+07"},
        {1234567.0F, "1234567"},
        {0.3F, "0.3"},
        {-1.0e-20F, "-1E-20"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(ObjExporter::ConvertToString(value), text) << value;
    }
}

TEST(ObjExporter, HeaderNamesTheMaterialFileAndTheObject) {
    std::ostringstream obj;
    ObjExporter::WriteObjHeader("Pump", obj);
    EXPECT_EQ(obj.str(), "\nmtllib ./Pump.mtl\no Pump\n");
}

// A unit square cut along the diagonal from corner 0 to corner 2. It has no texture coordinates
// unless a test fills `uvs`.
struct Quad {
    std::vector<Vector3> vertices{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    std::vector<std::int32_t> indices{0, 1, 2, 0, 2, 3};
    // Count and value: four equal normals, one per corner, as MeshToString requires. The colours
    // are built the same way.
    std::vector<Vector3> normals{4, Vector3(0, 0, 1)};
    std::vector<Color32> colors{4, Color32(255, 128, 0, 255)};
    std::vector<Vector2> uvs;

    // The result only views this object's vectors, so the Quad must outlive it and its lists must
    // not be resized while it is in use.
    ObjExporter::Group Group(std::optional<std::string_view> material = "material0") const {
        return {"g1", material, vertices, indices, normals, colors, uvs};
    }
};

// The prefixes are passed with their trailing space, which keeps "v " from matching "vn" and "vt"
// lines.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (line.rfind(prefix, 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

TEST(ObjExporter, FacesCountOnFromTheVerticesAndCoordinatesWrittenBefore) {
    struct Case {
        std::int64_t vertexCount;
        std::int64_t uvsCount;
        bool withUvs;
        std::vector<std::string> faces;
    };
    // The indices 0, 1, 2 become 1, 2, 3 plus the vertices before. In the last case 10 vertices
    // and 5 coordinates come first, so corner 0 is 11/6/11: the two counts run on independently.
    const Case cases[] = {
        {0, 0, false, {"f 1//1 2//2 3//3", "f 1//1 3//3 4//4"}},
        {10, 0, false, {"f 11//11 12//12 13//13", "f 11//11 13//13 14//14"}},
        {10, 5, true, {"f 11/6/11 12/7/12 13/8/13", "f 11/6/11 13/8/13 14/9/14"}},
    };
    for (const Case& c : cases) {
        Quad quad;
        if (c.withUvs) {
            quad.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        }
        std::ostringstream obj;
        ObjExporter::MeshToString(quad.Group(), c.vertexCount, c.uvsCount, obj, {});
        EXPECT_EQ(LinesStartingWith(obj.str(), "f "), c.faces) << c.vertexCount << " " << c.uvsCount;
        EXPECT_EQ(LinesStartingWith(obj.str(), "vt ").size(), c.withUvs ? 4U : 0U);
    }
}

TEST(ObjExporter, AGroupWritesItsVerticesWithColoursNormalsAndMaterialInOrder) {
    Quad quad;
    quad.vertices[0] = {1, 2, 3};
    std::ostringstream obj;
    ObjExporter::MeshToString(quad.Group(), 0, 0, obj, {});
    const std::string text = obj.str();
    // The 25 characters end just after the green channel, 128 / 255; the blue one is not compared.
    EXPECT_EQ(text.substr(0, 25), "\ng g1\nv 1 2 3 1 0.5019608");
    EXPECT_NE(text.find("\n\nvn 0 0 1\n"), std::string::npos);
    // The three line breaks are the end of the last normal, the separator after the normals and
    // the one before "usemtl"; with no texture coordinates nothing stands between them.
    EXPECT_NE(text.find("\n\n\nusemtl material0\nf 1//1"), std::string::npos);

    std::ostringstream none;
    ObjExporter::MeshToString(quad.Group(std::nullopt), 0, 0, none, {});
    EXPECT_NE(none.str().find("\nusemtl \nf "), std::string::npos);
}

TEST(ObjExporter, TheOptionsTurnAndOffsetPositions) {
    struct Case {
        ObjExporter::Options options;
        std::string vertex;
        std::string normal;
    };
    // The expected vertex ends in a space, so the third number must end there too and "2.5" cannot
    // match a longer one. The swap negates a zero in the normal, which is written as "-0".
    const Case cases[] = {
        {{false, std::nullopt}, "v 1 2 3 ", "vn 0 0 1"},
        {{true, std::nullopt}, "v 1 3 -2 ", "vn 0 1 -0"},
        // Full plant coordinates keep their millimetres: a float would round them to decimetres.
        {{false, math::Vector3D(-654321.125, -1000.0, 0.5)}, "v 654322.125 1002 2.5 ", "vn 0 0 1"},
        {{true, math::Vector3D(-654321.125, -1000.0, 0.5)}, "v 654322.125 2.5 -1002 ", "vn 0 1 -0"},
    };
    for (const Case& c : cases) {
        Quad quad;
        quad.vertices[0] = {1, 2, 3};
        std::ostringstream obj;
        ObjExporter::MeshToString(quad.Group(), 0, 0, obj, c.options);
        EXPECT_EQ(LinesStartingWith(obj.str(), "v ").front().substr(0, c.vertex.size()), c.vertex);
        EXPECT_EQ(LinesStartingWith(obj.str(), "vn ").front(), c.normal);
    }
}

TEST(ObjExporter, AColourListShorterThanTheVerticesIsRefused) {
    Quad quad;
    // Three colours are left for four vertices.
    quad.colors.pop_back();
    std::ostringstream obj;
    EXPECT_THROW(ObjExporter::MeshToString(quad.Group(), 0, 0, obj, {}), base::ArgumentError);
}

TEST(ObjExporter, MaterialsAreNamedInOrderOfFirstUseAndWrittenAsBlocks) {
    ObjExporter::MaterialTable table;
    std::ostringstream empty;
    ObjExporter::MaterialListToString(table, empty);
    EXPECT_EQ(empty.str(), "\n");

    const Color32 orange(255, 128, 0, 255);
    EXPECT_EQ(table.NameOf({orange, std::nullopt}), "material0");
    EXPECT_EQ(table.NameOf({Color32(0, 0, 255, 51), std::nullopt}), "material1");
    EXPECT_EQ(table.NameOf({orange, std::nullopt}), "material0");
    // The same orange with a texture is a different key. It becomes material2, not material3,
    // because the repeated lookup before it added nothing.
    EXPECT_EQ(table.NameOf({orange, std::string("Pump_Texture_3.png")}), "material2");
    std::ostringstream mtl;
    ObjExporter::MaterialListToString(table, mtl);
    EXPECT_EQ(
        mtl.str(),
        "\nnewmtl material0\nKa 0.3 0.3 0.3\nKd 1 0.5019608 0\nKs 1 1 1\nd 1\nTr 0\nNs 128.0\nillum 2\n\n\n"
        "newmtl material1\nKa 0.3 0.3 0.3\nKd 0 0 1\nKs 1 1 1\nd 0.2\nTr 0.8\nNs 128.0\nillum 2\n\n\n"
        "newmtl material2\nKa 0.3 0.3 0.3\nKd 1 0.5019608 0\nKs 1 1 1\nd 1\nTr 0\nNs 128.0\nillum 2\n"
        "map_Kd Pump_Texture_3.png\nmap_Ka Pump_Texture_3.png\n\n\n");
}

TEST(ObjExporter, EqualKeysHaveEqualHashes) {
    const ObjExporter::MaterialKey a{Color32(1, 2, 3, 4), std::string("t.png")};
    const ObjExporter::MaterialKey b{Color32(1, 2, 3, 4), std::string("t.png")};
    const ObjExporter::MaterialKey c{Color32(1, 2, 3, 4), std::nullopt};
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    // Only equality is checked for the untextured key, since unequal keys may share a hash.
    EXPECT_FALSE(a == c);
}

}  // namespace
}  // namespace qzr::output::obj
