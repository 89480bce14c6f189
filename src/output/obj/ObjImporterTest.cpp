/*
 * Checks what ObjImporter makes of OBJ text, from single statements up to whole imports. The
 * parser tests go through Reader::Parse, which cleans the lines and calls CreateMeshStruct
 * directly, so a bad line surfaces as a base::FormatError. The ImportFile routines are run to
 * their end by Steps, which collects their progress values; there a failure shows as a final -1
 * and a text kept by RecordingBoxes. Expected indices count from 0, while the corners in the OBJ
 * texts count from 1.
 */
#include "output/obj/ObjImporter.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "base/Errors.h"
#include "engine/render/Mesh.h"
#include "platform/access/IMessageBoxService.h"

namespace qzr::output::obj {
namespace {

using math::types::Color32;
using math::types::Vector3;

// Keeps the error texts in the order shown, so a test can count failures and look into one.
// ShowYesNo never calls its callback.
class RecordingBoxes final : public platform::IMessageBoxService {
public:
    std::vector<std::string> errors;
    void ShowYesNo(const std::string&, const std::string&, platform::MessageBoxResult,
                   platform::MessageBoxResult, std::function<void(platform::MessageBoxResult)>) override {}
    void ShowError(const std::string& text) override { errors.push_back(text); }
};

// Copies the values out of the view, so the result stays valid after a temporary mesh is gone and
// compares with ==.
std::vector<Vector3> Positions(const ObjImporter::Mesh& mesh) {
    const auto view = mesh.Vertices()->Synchronized();
    return {view.begin(), view.end()};
}

std::vector<std::int32_t> Indices(const ObjImporter::Mesh& mesh) {
    const auto view = mesh.Indices()->Synchronized();
    return {view.begin(), view.end()};
}

// The importer must stay the last member: its initialiser uses the storage and the address of
// `boxes`, and members are built in declaration order.
struct Reader {
    std::shared_ptr<model::streaming::MeshStorage> storage =
        std::make_shared<model::streaming::MeshStorage>();
    RecordingBoxes boxes;
    ObjImporter importer{storage, &boxes};

    // Takes the lines by value because CleanLine changes them in place; the caller's list stays as
    // written.
    ObjImporter::MeshStruct Parse(std::vector<std::string> lines, bool swap = false) const {
        for (auto& line : lines) {
            ObjImporter::CleanLine(line);
        }
        return importer.CreateMeshStruct(lines, swap);
    }
};

TEST(ObjImporter, PositionsComeInTheScenesAxes) {
    Reader reader;
    // (1, 2, 3) is stored as (1, 3, 2); the swap then makes (x, z, -y) of that, which is (1, 2,
    // -3).
    EXPECT_EQ(Positions(*reader.Parse({"v 1 2 3"}).Mesh), std::vector<Vector3>{Vector3(1, 3, 2)});
    EXPECT_EQ(Positions(*reader.Parse({"v 1 2 3"}, true).Mesh), std::vector<Vector3>{Vector3(1, 2, -3)});
    // Runs of spaces and a leading plus sign.
    EXPECT_EQ(Positions(*reader.Parse({"v  1   2 +3"}).Mesh), std::vector<Vector3>{Vector3(1, 3, 2)});
    // A tab is no separator: the line is not a position.
    EXPECT_TRUE(Positions(*reader.Parse({"v\t1\t2\t3", "v 0 0 0"}).Mesh).size() == 1);
}

TEST(ObjImporter, VertexColoursNeedSevenTokensAndMissingOnesAreWhite) {
    struct Case {
        std::vector<std::string> lines;
        std::vector<Color32> colors;
    };
    // The seven tokens include the "v" itself: three coordinates and three colour parts. With six,
    // the position is kept and the colour is dropped, so the mesh has no colours at all.
    const Case cases[] = {
        {{"v 1 2 3 1 0 0"}, {Color32(255, 0, 0, 255)}},
        {{"v 1 2 3 1 0"}, {}},
        // 0.5 * 255 = 127.5 rounds to the even 128; values beyond 0..1 are clamped.
        {{"v 0 0 0 0.5 2 -1"}, {Color32(128, 255, 0, 255)}},
        {{"v 0 0 0", "v 0 0 0 0 0 1", "v 0 0 0"},
         {Color32(255, 255, 255, 255), Color32(0, 0, 255, 255), Color32(255, 255, 255, 255)}},
    };
    Reader reader;
    for (const Case& c : cases) {
        const auto parsed = reader.Parse(c.lines);
        const auto view = parsed.Mesh->Colors()->Synchronized();
        EXPECT_EQ(std::vector<Color32>(view.begin(), view.end()), c.colors) << c.lines.front();
    }
}

TEST(ObjImporter, FacesAreFannedAndBadCornersLeaveTheirFaceOut) {
    struct Case {
        std::string face;
        std::vector<std::int32_t> indices;
        std::int64_t skipped;
    };
    // A quad fans out from its first corner into 0 1 2 and 0 2 3. Two corners make no triangle,
    // yet the face does not count as skipped. With four positions, -1 means 4 - 1 = 3, while -5
    // gives -1 and lies outside, as does corner 0.
    const Case cases[] = {
        {"f 1/5/9 2/6/9 3/7/9 4/8/9", {0, 1, 2, 0, 2, 3}, 0},
        {"f 1 2", {}, 0},
        // Relative corners count back from the last position read.
        {"f -1 -2 -3", {3, 2, 1}, 0},
        {"f 1 2 9", {}, 1},
        {"f 0 1 2", {}, 1},
        {"f -5 1 2", {}, 1},
    };
    Reader reader;
    for (const Case& c : cases) {
        const auto parsed = reader.Parse({"v 0 0 0", "v 1 0 0", "v 1 1 0", "v 0 1 0", c.face});
        EXPECT_EQ(Indices(*parsed.Mesh), c.indices) << c.face;
        EXPECT_EQ(parsed.SkippedFaces, c.skipped) << c.face;
        EXPECT_EQ(parsed.FirstSkippedFaceLine, c.skipped > 0 ? 5 : 0) << c.face;
    }
}

TEST(ObjImporter, NormalsAreComputedWhenTheirCountDiffers) {
    Reader reader;
    // Two normals for three positions do not match, so the given ones are dropped. Had they been
    // used, the y part checked below would be 0.
    const auto parsed = reader.Parse(
        {"v 0 0 0", "v 1 0 0", "v 0 1 0", "vn 1 0 0", "vn 1 0 0", "f 1 2 3", "mtllib a.mtl", "mtllib b.mtl"});
    const auto normals = parsed.Mesh->Normals()->Synchronized();
    ASSERT_EQ(normals.Count(), 3);
    // The OBJ triangle lies in its x-y plane, which is the scene's x-z plane: its normal is the scene's y.
    const Vector3 normal = normals[0].ToVector();
    // Only the direction's axis matters here; the sign depends on the order of the corners after
    // the axes are exchanged.
    EXPECT_NEAR(std::abs(normal.y), 1.0F, 0.01F);
    EXPECT_EQ(parsed.MaterialFile, "b.mtl");
}

TEST(ObjImporter, ANumberThatDoesNotParseNamesItsLine) {
    Reader reader;
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"v 0 0 0", "v 1 x 0"}, "line 2"},
        {{"vn 1 0"}, "line 1"},
        {{"v 0 0 0", "v 0 0 0", "v 0 0 0", "f 1 2 a"}, "line 4"},
        {{"v nan 0 0"}, "line 1"},
    };
    for (const auto& [lines, where] : cases) {
        try {
            reader.Parse(lines);
            // Reached only when the parser accepted the lines. An exception of another type is not
            // caught below and fails the test as well.
            ADD_FAILURE() << lines.back();
        } catch (const base::FormatError& error) {
            EXPECT_NE(std::string(error.what()).find(where), std::string::npos) << error.what();
        }
    }
}

// The table of OBJ texts that the sketches' custom objects read too (sketches/importing/ObjImporterTest):
// what this importer makes of each, a mesh in the scene's axes or the error's line.
TEST(ObjImporter, TheSharedTableOfObjTexts) {
    const std::string square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
    struct Case {
        std::string text;
        bool swap = false;
        std::vector<std::int32_t> indices;
        std::size_t positions = 4;
        std::size_t colors = 0;
        std::int64_t skipped = 0;
        std::optional<std::string> material = std::nullopt;
        std::string error = "";  // a part of the error's text; empty: none
    };
    // A "#" after a face's corners is read as one more corner and refuses the file at that line;
    // only a whole line can be a comment. One bad number refuses the file even after good faces.
    // In the coloured case the eighth token is ignored and the second vertex gets white, which
    // makes three colours. The tabbed "v" line adds no position, so the count stays 4.
    const Case cases[] = {
        {square + "f 1 2 3 4", false, {0, 1, 2, 0, 2, 3}},
        {square + "vt 0 0\nvt 1 0\nvt 1 1\nf 1/1 2/2 3/3", false, {0, 1, 2}},
        {square + "vn 0 0 1\nf 1//1 2//1 3//1", false, {0, 1, 2}},
        {square + "vt 0 0\nvn 0 0 1\nf 1/1/1 2/1/1 3/1/1 4/1/1", false, {0, 1, 2, 0, 2, 3}},
        {square + "f -4 -3 -2", false, {0, 1, 2}},
        {square + "o A\nf 1 2 3\ng B\nf 1 3 4", false, {0, 1, 2, 0, 2, 3}},
        {"v 0 0 0 1 0 0\nv 1 0 0\nv 0 1 0 0 0 1 0.5\nf 1 2 3", false, {0, 1, 2}, 3, 3},
        {"mtllib parts.mtl\nusemtl red\n" + square + "f 1 2 3", false, {0, 1, 2}, 4, 0, 0, "parts.mtl"},
        {square + "f 1 2 3 # a comment\nv 0 0 0 # another", false, {}, 4, 0, 0, {}, "line 5"},
        {square + "f 1 2 9", false, {}, 4, 0, 1},
        {square + "f 1 2", false, {}},
        {square + "f 1 2 3\nv 0 x 0", false, {}, 4, 0, 0, {}, "line 6"},
        {square + "f 1 a 3", false, {}, 4, 0, 0, {}, "line 5"},
        {"v\t0\t0\t0\n" + square + "f 1 2 3", false, {0, 1, 2}},
        {"v 1 2 3\nv 0 0 0\nv 0 1 0\nf 1 2 3", true, {0, 1, 2}, 3},
    };
    Reader reader;
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        std::istringstream in(c.text);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        try {
            const auto parsed = reader.Parse(lines, c.swap);
            // A case that expects an error fails here when the parser returns a mesh.
            EXPECT_EQ(c.error, "") << c.text;
            EXPECT_EQ(Indices(*parsed.Mesh), c.indices) << c.text;
            EXPECT_EQ(Positions(*parsed.Mesh).size(), c.positions) << c.text;
            EXPECT_EQ(static_cast<std::size_t>(parsed.Mesh->Colors()->Count()), c.colors) << c.text;
            EXPECT_EQ(parsed.SkippedFaces, c.skipped) << c.text;
            EXPECT_EQ(parsed.MaterialFile, c.material) << c.text;
            // Holds whether the normals were read or computed: one "vn" line for four positions
            // still ends in four normals.
            EXPECT_EQ(parsed.Mesh->Normals()->Count(), parsed.Mesh->Vertices()->Count()) << c.text;
            if (c.swap) {
                EXPECT_EQ(Positions(*parsed.Mesh).front(), Vector3(1, 2, -3));
            }
        } catch (const base::FormatError& error) {
            // Needed beside the search below, which finds an empty text in every string and so
            // would let an unexpected refusal pass.
            EXPECT_NE(c.error, "") << c.text << ": " << error.what();
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
        }
    }
}

// Runs the routine to its end, so the result callback has been called, if at all, when this
// returns. The routine refers to the caller's lines, which must live that long.
std::vector<float> Steps(base::Generator<float> routine) {
    std::vector<float> steps;
    for (const float step : routine) {
        steps.push_back(step);
    }
    return steps;
}

TEST(ObjImporter, TheEngineMeshFormReportsItsStagesAndRefusesLargeFiles) {
    Reader reader;
    std::vector<std::string> lines{"# a comment", "v 0 0 0", "v 1 0 0", "v 0 1 0", "f 1 2 3"};
    std::shared_ptr<engine::Mesh> mesh;
    EXPECT_EQ(Steps(reader.importer.ImportFile(
                  lines, [&](std::shared_ptr<engine::Mesh> made) { mesh = std::move(made); }, false)),
              (std::vector<float>{0.0F, 0.4F, 0.9F, 1.0F}));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertexCount(), 3);
    EXPECT_EQ(mesh->GetIndices(0), (std::vector<std::int32_t>{0, 1, 2}));

    std::vector<std::string> comments{"# only", "# comments"};
    // Cleared so that the null check below proves that a failed import never calls the callback.
    mesh = nullptr;
    // Comments alone parse without error, hence the 0.4, but leave no vertices to build a mesh
    // from.
    EXPECT_EQ(Steps(reader.importer.ImportFile(
                  comments, [&](std::shared_ptr<engine::Mesh> made) { mesh = made; }, false)),
              (std::vector<float>{0.0F, 0.4F, -1.0F}));
    EXPECT_EQ(mesh, nullptr);
    ASSERT_EQ(reader.boxes.errors.size(), 1U);

    std::vector<std::string> large;
    // 70000 vertices are above MaxEngineMeshVertices, so the import fails after the parsing stage.
    for (int i = 0; i < 70000; ++i) {
        large.push_back("v " + std::to_string(i) + " 0 0");
    }
    // Taken before the import, which receives its lines by non-const reference and cleans them in
    // place.
    std::vector<std::string> copy = large;
    EXPECT_EQ(Steps(reader.importer.ImportFile(
                  large, [&](std::shared_ptr<engine::Mesh> made) { mesh = made; }, false)),
              (std::vector<float>{0.0F, 0.4F, -1.0F}));
    ASSERT_EQ(reader.boxes.errors.size(), 2U);
    // The message tells the user the file's vertex count. Index 1 is the second failure, after the
    // file of comments.
    EXPECT_NE(reader.boxes.errors[1].find("70000"), std::string::npos) << reader.boxes.errors[1];

    // The mesh-store form takes them, in parts of at most 65000 vertices.
    for (int i = 0; i + 2 < 70000; i += 3) {
        // The last triangle starts at i = 69996 and uses vertices 69997 to 69999. Vertex 70000 is
        // in no face, so the parts hold 69999 vertices together.
        copy.push_back("f " + std::to_string(i + 1) + " " + std::to_string(i + 2) + " " +
                       std::to_string(i + 3));
    }
    std::vector<std::shared_ptr<ObjImporter::Mesh>> parts;
    // This form ends after parsing and splitting, without the 0.9 and 1 of the engine mesh.
    EXPECT_EQ(Steps(reader.importer.ImportFile(
                  copy, false,
                  [&](std::vector<std::shared_ptr<ObjImporter::Mesh>> made) { parts = std::move(made); })),
              (std::vector<float>{0.0F, 0.4F}));
    ASSERT_EQ(parts.size(), 2U);
    EXPECT_LE(parts[0]->Vertices()->Count(), 65000);
    EXPECT_EQ(parts[0]->Vertices()->Count() + parts[1]->Vertices()->Count(), 69999);
}

TEST(ObjImporter, CleaningHalvesRunsOfSpacesOnceAndTrims) {
    // In one pass three spaces become two, since the pair shrinks to one and the third stays. The
    // parser therefore still has to cope with double spaces. Tabs and carriage returns go only at
    // the ends.
    const std::pair<std::string, std::string> cases[] = {
        {"  v 1  2   3  ", "v 1 2  3"}, {"\tf 1 2 3\r", "f 1 2 3"}, {"   ", ""}};
    for (const auto& [raw, cleaned] : cases) {
        std::string line = raw;
        ObjImporter::CleanLine(line);
        EXPECT_EQ(line, cleaned) << raw;
    }
}

}  // namespace
}  // namespace qzr::output::obj
