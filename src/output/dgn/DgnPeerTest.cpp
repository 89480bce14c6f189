// Design files written here, read by GDAL's DGN driver (ogrinfo from gdal-bin).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include <unistd.h>

#include "output/dgn/DGNFile.h"
#include "output/dgn/DGNWriter.h"
#include "output/dgn/DgnResources.h"
#include "testing/base/RunCommand.h"

namespace qzr::output::dgn {
namespace {

using ::testing::HasSubstr;

// Gives a test a model that already holds the seed's header and colour table, so elements need
// only be added to it. The seed is copied into a string because DGNFile parses a stream.
DGNFile DefaultFile() {
    const auto seed = Resources::DefaultSeed();
    std::istringstream stream(std::string(seed.begin(), seed.end()));
    return DGNFile(stream);
}

// The single quotes keep a path with blanks in one piece in the shell. A non-zero exit status is
// recorded without ending the test, so the caller still gets the output and can show it with its
// own failures.
std::string OgrInfo(const std::string& file, const std::string& options = "-al") {
    int status = 0;
    const std::string output = testing::RunCommand("ogrinfo -ro " + options + " '" + file + "'", status);
    EXPECT_EQ(status, 0) << output;
    return output;
}

// The pattern is a regular expression, so a literal parenthesis in the expected text must be
// escaped by the caller. Matches do not overlap.
int Count(const std::string& text, const std::string& pattern) {
    const std::regex re(pattern);
    return static_cast<int>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

class DgnPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs at the same time out of each other's directory, which
        // TearDown removes with all its content.
        _dir = std::filesystem::temp_directory_path() / ("qzr_dgn_peer_" + std::to_string(::getpid()));
        std::filesystem::create_directories(_dir);
    }
    void TearDown() override { std::filesystem::remove_all(_dir); }
    std::filesystem::path _dir;
};

TEST_F(DgnPeerTest, ElementsLevelsColoursAndExtentsAreReadByGdal) {
    DGNFile file = DefaultFile();
    auto line = std::make_unique<ElementLine>(IntVector3(0, 0, 0), IntVector3(2000, 1000, 500), Linkage{});
    line->SetLevel(5);
    line->SetColorIndex(3);
    file.AddElement(std::move(line));
    std::vector<std::unique_ptr<DispElementBase>> children;
    // The shape is built directly and not through a factory, so the list itself must repeat the
    // first vertex to close the polygon.
    children.push_back(std::make_unique<ElementMultiPoint>(
        MultiPointType::Shape,
        std::vector<IntVector3>{{-1000, -1000, 0}, {0, -1000, 0}, {0, 0, 0}, {-1000, -1000, 0}},
        Linkage{static_cast<std::int16_t>(0x8000), 21, 1, 0}));
    children.push_back(std::make_unique<ElementLine>(IntVector3(0, 0, 0), IntVector3(0, 0, 3000), Linkage{}));
    auto cell = std::make_unique<ElementCell>(std::move(children), Linkage{});
    // Level and colour are set on the cell alone, after it has taken its children. The counts of 2
    // below check that both children carry them.
    cell->SetLevel(7);
    cell->SetColorIndex(10);
    file.AddElement(std::move(cell));
    const std::string name = (_dir / "plant.dgn").string();
    DGNWriter(DGNWriter::DefaultMaxFileSize).SaveDGN(file, name);

    // GDAL's layer lists the components of a cell, not the cell header itself; its extent covers the
    // elements outside cells.
    const std::string summary = OgrInfo(name, "-al -so");
    // The three features are the free line and the two children of the cell.
    EXPECT_THAT(summary, HasSubstr("Feature Count: 3")) << summary;
    EXPECT_THAT(summary, HasSubstr("Extent: (0.000000, 0.000000) - (2.000000, 1.000000)")) << summary;
    const std::string all = OgrInfo(name);
    // 1000 units of resolution per metre.
    EXPECT_THAT(all, HasSubstr("LINESTRING Z (0 0 0,2 1 0.5)")) << all;
    EXPECT_THAT(all, HasSubstr("POLYGON Z ((-1 -1 0,0 -1 0,0 0 0,-1 -1 0))")) << all;
    EXPECT_THAT(all, HasSubstr("LINESTRING Z (0 0 0,0 0 3)")) << all;
    EXPECT_EQ(Count(all, "Level \\(Integer\\) = 7\n"), 2) << all;
    EXPECT_EQ(Count(all, "Level \\(Integer\\) = 5\n"), 1) << all;
    // Colour index 3 is the palette's red, 10 a dark blue of its colour cube.
    EXPECT_EQ(Count(all,
                    "ColorIndex \\(Integer\\) = 3\n  Weight \\(Integer\\) = 1\n  Style \\(Integer\\) = 0\n  "
                    "Style = PEN\\(id:\"ogr-pen-0\",c:#ff0000\\)"),
              1)
        << all;
    // Indices 0 to 7 come before the cube, so index 8 is its first colour (0, 0, 0), 9 is (0, 0,
    // 51) and 10 is (0, 0, 102), which is 000066 in hexadecimal.
    EXPECT_EQ(Count(all, "c:#000066"), 2) << all;
}

}  // namespace
}  // namespace qzr::output::dgn
