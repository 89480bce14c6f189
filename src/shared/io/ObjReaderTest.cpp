/*
 * Checks ObjReader by writing down what it hands on and comparing that as text. Recorder turns
 * each statement into a short string, and Read joins these with "; " or gives the error's message
 * instead, so good and bad input are compared in the same way. One test runs a table of texts and
 * syntaxes through Read; the other cuts a text at every position and drives the reader past its
 * limits.
 */
#include "shared/io/ObjReader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qzr::shared::io {
namespace {

// The statements as text: "v x y z | rest", "vn x y z", "f position/normal ..." (indices resolved, "-" for
// none), "g name", "mtllib file".
struct Recorder final : IObjStatements {
    std::vector<std::string> seen;

    static std::string Number(float value) {
        // std::to_string writes six decimals: 0.5 comes as "0.500000" and is cut to "0.5", 10 as
        // "10.000000" and is cut to "10." and then "10". The point stops the cut before the zeros
        // of the whole part.
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') {
            text.pop_back();
        }
        return text;
    }
    void Vertex(const math::types::Vector3& p, std::span<const std::string_view> rest) override {
        std::string text = "v " + Number(p.x) + " " + Number(p.y) + " " + Number(p.z) + " |";
        for (const auto field : rest) {
            text += " " + std::string(field);
        }
        seen.push_back(text);
    }
    void Normal(const math::types::Vector3& n) override {
        seen.push_back("vn " + Number(n.x) + " " + Number(n.y) + " " + Number(n.z));
    }
    void Face(std::span<const ObjCorner> corners) override {
        std::string text = "f";
        for (const auto& corner : corners) {
            text += " " + std::to_string(corner.Position) + "/" +
                    (corner.Normal ? std::to_string(*corner.Normal) : std::string("-"));
        }
        seen.push_back(text);
    }
    void Group(std::string_view name) override { seen.push_back("g " + std::string(name)); }
    void MaterialLibrary(std::string_view file) override { seen.push_back("mtllib " + std::string(file)); }
};

std::string Read(const std::string& text, ObjSyntax syntax = {}, ObjReadLimits limits = {},
                 std::string file = "part.obj") {
    Recorder recorder;
    ObjReader reader(std::move(file), recorder, syntax, limits);
    try {
        reader.Feed(text);
        reader.Finish();
    } catch (const base::FormatError& error) {
        // The statements recorded before the error are dropped, so a failing case expects the
        // message alone.
        return error.what();
    }
    std::string all;
    for (const auto& line : recorder.seen) {
        all += (all.empty() ? "" : "; ") + line;
    }
    return all;
}

TEST(ObjReaderTest, StatementsAreSplitAsTheSyntaxSaysAndIndicesResolved) {
    // In order: the separators, the most fields a line, comments off, corner normals off.
    const ObjSyntax spaces{" ", 5, false, false};
    const struct {
        std::string text;
        ObjSyntax syntax;
        std::string read;
        // Cases that leave this out expect "part.obj" at the head of an error; those that set it
        // to "" expect the line alone.
        std::string file = "part.obj";
    } cases[] = {
        {"v 1 +2 3 0.5 1 0\nvn 0 0 1\nf 1//1 -1/7 2/3/1", {}, "v 1 2 3 | 0.5 1 0; vn 0 0 1; f 0/0 0/- 1/0"},
        {"v\t1\t2\t3 # a comment\no  Pump 1 \r\ng\nmtllib a.mtl b.mtl\nvt 0 0\nusemtl red",
         {},
         "v 1 2 3 |; g Pump 1; g ; mtllib a.mtl"},
        // Relative indices count back from the last read; 0 and indices beyond either end name nothing.
        {"v 0 0 0\nv 0 0 0\nf -2 0 3 -3", {}, "v 0 0 0 |; v 0 0 0 |; f 0/- -1/- 2/- -1/-"},
        // Spaces only, at most five fields (the last keeps the rest), no comments, no corner normals; without
        // a file name the place is the line alone.
        {"v 1 2 3 # x\nf 1/2/3 1 1", spaces, "v 1 2 3 | # x; f 0/- 0/- 0/-", ""},
        {"f 1 1 1 1 1", spaces, "line 1: \"1 1\" is no vertex index", ""},
        // A keyword ended by a tab is another keyword.
        {"v\t1\t2\t3", spaces, "", ""},
        {"v 0 x 0", {}, "part.obj: line 1: \"x\" is no number"},
        {"\nvn 0 0", {}, "part.obj: line 2: missing coordinate"},
        {"v 0 0 0\nf 1 a", {}, "part.obj: line 2: \"a\" is no vertex index"},
        {"v 0 0 0\nvn 1e39 0 0", {}, "part.obj: line 2: \"1e39\" is no number"},
    };
    // In the first case one position is read, so "1" and "-1" both give 0, while "2" gives 1,
    // which names nothing and is handed on all the same. In the relative case two are read: -2
    // gives 0, 3 gives 2, and both 0 and -3 give -1.
    for (const auto& c : cases) {
        EXPECT_EQ(Read(c.text, c.syntax, {}, c.file), c.read) << c.text;
    }
}

TEST(ObjReaderTest, LimitsAndSlicesCutAnywhere) {
    const std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//1\n";
    const std::string whole = Read(text);
    // The first and last cuts feed one empty slice, which must change nothing; a cut just before
    // or after a line break must neither lose nor add a line.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        Recorder recorder;
        ObjReader reader("part.obj", recorder);
        reader.Feed(std::string_view(text).substr(0, cut));
        reader.Feed(std::string_view(text).substr(cut));
        reader.Finish();
        EXPECT_EQ(recorder.seen.size(), 5U) << cut;
        // The text ends in a line break, so Finish adds no sixth line.
        EXPECT_EQ(reader.LinesRead(), 5U);
    }
    // The text has 50 bytes and comes in one slice, so it is refused before its first line is
    // read.
    EXPECT_EQ(Read(text, {}, {40, 10, 10}), "part.obj: the file is larger than 40 bytes");
    EXPECT_EQ(Read(text, {}, {1000, 2, 10}), "part.obj: line 3: more than 2 vertices");
    // The first face adds one triangle and the added one, with four corners, two more: 3 against a
    // limit of 2.
    EXPECT_EQ(Read(text + "f 1 2 3 1\n", {}, {1000, 10, 2}), "part.obj: line 6: more than 2 triangles");
    EXPECT_NE(whole.find("f 0/0 1/0 2/0"), std::string::npos) << whole;
    // A line without end is held to 1 MiB.
    Recorder recorder;
    ObjReader reader("part.obj", recorder);
    // Pieces of 64 KiB: sixteen fill 1 MiB exactly and are taken, and the seventeenth must throw.
    const std::string piece(1 << 16, 'x');
    EXPECT_THROW(
        {
            for (int i = 0; i < 20; ++i) {
                reader.Feed(piece);
            }
        },
        base::FormatError);
}

}  // namespace
}  // namespace qzr::shared::io
