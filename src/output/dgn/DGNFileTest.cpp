/*
 * Builds seeds in memory from raw element bytes, reads them as DGNFile and checks the split into
 * header and drawing elements, the sizes, the units and the colours. The writer tests save into a
 * directory of their own and compare names, sizes or bytes of the parts. Expected sizes count
 * whole elements, with 2 more bytes for the end word of each written part.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <algorithm>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "output/dgn/DGNFile.h"
#include "output/dgn/DGNReader.h"
#include "output/dgn/DGNWriter.h"
#include "output/dgn/DgnResources.h"

namespace qzr::output::dgn {
namespace {

using ::testing::ElementsAre;

// A raw element of `bytes` bytes in all (even, at least 28).
Bytes RawElementBytes(std::uint8_t type, std::uint8_t level, std::size_t bytes, bool deleted = false) {
    ElementHeader header(type);
    header.Level = level;
    header.Deleted = deleted;
    // The count leaves out the first two words: 1536 bytes give 766. The content after the 28
    // header bytes is all zeros.
    header.WordsToFollow = static_cast<std::uint16_t>(bytes / 2 - 2);
    Bytes out;
    header.AppendBytes(out);
    out.resize(bytes, 0);
    return out;
}

Bytes ToBytes(std::span<const std::uint8_t> bytes) {
    return {bytes.begin(), bytes.end()};
}

std::unique_ptr<ElementBase> RawElement(std::size_t bytes) {
    // MakeElement has no case for type 77, so it gives an UnknownElement. That copies its content,
    // so `raw` may go when this function returns.
    const Bytes raw = RawElementBytes(77, 1, bytes);
    return DGNReader::MakeElement(ElementHeader::Decode(raw), std::span(raw).subspan(kHeaderBytes));
}

std::uintmax_t FileSize(const std::string& name) {
    return std::filesystem::file_size(name);
}

// The line has 68 bytes: 28 of header, 8 of display header, 24 for two points and 8 of linkage.
Bytes LineBytes(bool deleted = false) {
    ElementLine line({0, 0, 0}, {1, 1, 1}, Linkage{});
    line.Header.Deleted = deleted;
    return line.ToBytes();
}

// Joins the elements and, unless told otherwise, closes them with the end word, which the reader
// also accepts as missing.
std::string Stream(std::initializer_list<Bytes> elements, bool endWord = true) {
    std::string data;
    for (const Bytes& element : elements) {
        data.append(element.begin(), element.end());
    }
    if (endWord) {
        data += "\xFF\xFF";
    }
    return data;
}

std::vector<std::uint8_t> Types(const std::vector<std::unique_ptr<ElementBase>>& elements) {
    std::vector<std::uint8_t> types;
    for (const auto& element : elements) {
        types.push_back(element->Header.Type);
    }
    return types;
}

class DGNFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time out of each
        // other's files.
        _dir = std::filesystem::temp_directory_path() /
               ("qzr_dgn_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(_dir);
    }
    void TearDown() override { std::filesystem::remove_all(_dir); }
    std::filesystem::path _dir;
};

TEST_F(DGNFileTest, TheSeedsLeadingSettingsElementsBecomeItsHeader) {
    // The deleted line between settings elements stays in the header. The live line ends it, so
    // the second element of type 9 counts as a drawing element.
    std::istringstream seed(
        Stream({RawElementBytes(9, 8, 1536), RawElementBytes(8, 0, 40), RawElementBytes(10, 0, 40),
                ToBytes(Resources::DefaultColorTable()), LineBytes(true), RawElementBytes(66, 0, 30),
                LineBytes(), RawElementBytes(9, 8, 1536)}));
    DGNFile file(seed);
    EXPECT_THAT(Types(file.Header), ElementsAre(9, 8, 10, 5, 3, 66));
    EXPECT_THAT(Types(file.Elements), ElementsAre(3, 9));
    EXPECT_NE(dynamic_cast<ElementColorTable*>(file.Header[3].get()), nullptr);
    // Lines read without the attributes flag keep no attribute data: 60 bytes instead of 68.
    EXPECT_EQ(file.Size, 1536 + 40 + 40 + 806 + 60 + 30 + 60 + 1536);
}

TEST_F(DGNFileTest, StreamsWithoutElementsAndCutStreams) {
    // An end word alone is a valid file without elements, while a single byte is too short even
    // for that word.
    std::istringstream endOnly(std::string("\xFF\xFF"));
    EXPECT_TRUE(DGNFile(endOnly).Elements.empty());
    std::istringstream oneByte(std::string("\x01"));
    try {
        DGNFile file(oneByte);
        ADD_FAILURE();
    } catch (const base::FormatError& error) {
        EXPECT_STREQ(error.what(), "DGN file is empty!");
    }
    std::istringstream noEndWord(Stream({RawElementBytes(9, 8, 1536), LineBytes(), LineBytes()}, false));
    const DGNFile file(noEndWord);
    EXPECT_EQ(file.Header.size(), 1U);
    EXPECT_EQ(file.Elements.size(), 2U);
    // The cut leaves 40 of the line's 68 bytes: its header is whole, but only 12 of its 40 content
    // bytes are there.
    std::istringstream cut(Stream({RawElementBytes(9, 8, 1536), LineBytes()}, false).substr(0, 1536 + 40));
    EXPECT_THROW(DGNFile{cut}, base::FormatError);
}

TEST_F(DGNFileTest, TheDefaultSeedGivesUnitsOriginAndPalette) {
    // The seed is read here without an end word, so the end of the data closes it.
    std::istringstream seed(Stream({ToBytes(Resources::DefaultSeed())}, false));
    const DGNFile file(seed);
    EXPECT_EQ(file.Scale(), 1000);
    EXPECT_EQ(file.GlobalOrigin(), math::Vector3D(0, 0, 0));
    ASSERT_EQ(file.ColorTable.size(), 256U);
    EXPECT_EQ(file.ColorTable[1], math::types::Color32(255, 255, 255, 0));
}

// A seed's units are outside data: units whose product no 32-bit scale holds are refused, not multiplied
// over.
TEST_F(DGNFileTest, ASeedWhoseUnitsGiveNoUsableScaleIsRefused) {
    Bytes bytes = ToBytes(Resources::DefaultSeed());
    ASSERT_GE(bytes.size(), 1120U);
    // Bytes 1112 to 1119 hold the two unit numbers. Both become 0x40404040, or 1077952576, whose
    // product is far above the largest 32-bit integer. Reading still succeeds, as the units are
    // checked only when Scale is called.
    std::fill(bytes.begin() + 1112, bytes.begin() + 1120, std::uint8_t{0x40});
    std::istringstream seed(Stream({bytes}, false));
    const DGNFile file(seed);
    EXPECT_THROW((void)file.Scale(), base::FormatError);
}

TEST_F(DGNFileTest, ASeedWithoutColourTableGainsTheDefaultOne) {
    std::istringstream seed(Stream({RawElementBytes(9, 8, 1536)}));
    DGNFile file(seed);
    // Before SetColorTable the colours come from the default palette, and the header has no colour
    // table element yet.
    EXPECT_EQ(file.ColorTable[3], math::types::Color32(0, 255, 0, 0));
    auto colors = file.ColorTable;
    colors[255] = math::types::Color32(1, 2, 3, 0);
    file.SetColorTable(colors);
    EXPECT_THAT(Types(file.Header), ElementsAre(9, 5));
    EXPECT_EQ(file.ColorTable[255], math::types::Color32(1, 2, 3, 0));
    // The added table has 806 bytes: 36 of headers, 2 for the screen flag and 768 for 256 colours.
    EXPECT_EQ(file.Size, 1536 + 806);
}

TEST_F(DGNFileTest, OutputBeyondTheLimitIsSplitIntoParts) {
    std::istringstream seed(Stream({RawElementBytes(9, 8, 3000)}));
    DGNFile file(seed);
    // Header and 309 elements make 30903000 bytes. The 310th would give 31003000, above the limit
    // of 31000000, so it opens the second part.
    for (int i = 0; i < 310; ++i) {
        file.AddElement(RawElement(100000));
    }
    EXPECT_EQ(file.Size, 3000 + 310 * 100000);
    const std::string name = (_dir / "plant.dgn").string();
    const auto names = DGNWriter(DGNWriter::DefaultMaxFileSize).SaveDGN(file, name);
    ASSERT_THAT(names, ElementsAre(name, (_dir / "plant_1.dgn").string()));
    EXPECT_EQ(FileSize(names[0]), 3000U + 309U * 100000U + 2U);
    EXPECT_EQ(FileSize(names[1]), 3000U + 100000U + 2U);
    std::ifstream second(names[1], std::ios::binary);
    // Reading the second part back shows that it is a complete design file with its own copy of
    // the header.
    const DGNFile reread(second);
    EXPECT_THAT(Types(reread.Header), ElementsAre(9));
    EXPECT_THAT(Types(reread.Elements), ElementsAre(77));
}

TEST_F(DGNFileTest, AnElementLongerThanTheLimitGoesIntoThePartItStarts) {
    std::istringstream seed(Stream({RawElementBytes(9, 8, 3000)}));
    DGNFile file(seed);
    file.AddElement(RawElement(100000));
    file.AddElement(RawElement(100000));
    const std::string name = (_dir / "plant.dgn").string();
    // The header and one element already pass the limit of 5000, yet the first element stays with
    // the header; the second one then starts a new part.
    const auto names = DGNWriter(5000).SaveDGN(file, name);
    // No part holds only the header elements.
    ASSERT_EQ(names.size(), 2U);
    EXPECT_EQ(FileSize(names[0]), 3000U + 100000U + 2U);
    EXPECT_EQ(FileSize(names[1]), 3000U + 100000U + 2U);
}

TEST_F(DGNFileTest, WritingOverALongerFileLeavesOnlyTheBytesWritten) {
    const std::string name = (_dir / "plant.dgn").string();
    // The old content is longer than the new, so any of it left at the end would show in the
    // comparison below.
    std::ofstream(name) << std::string(10000, 'x');
    std::istringstream seed(Stream({RawElementBytes(9, 8, 1536)}));
    DGNFile file(seed);
    file.AddElement(std::make_unique<ElementLine>(IntVector3(0, 0, 0), IntVector3(1, 1, 1), Linkage{}));
    DGNWriter(DGNWriter::DefaultMaxFileSize).SaveDGN(file, name);
    std::ifstream written(name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, Stream({RawElementBytes(9, 8, 1536), LineBytes()}));
}

TEST_F(DGNFileTest, AFileThatCannotBeWrittenIsNamedInTheError) {
    std::istringstream seed(Stream({RawElementBytes(9, 8, 1536)}));
    DGNFile file(seed);
    // The directory "missing" is never created, so the save has to fail.
    const std::string name = (_dir / "missing" / "plant.dgn").string();
    try {
        DGNWriter(DGNWriter::DefaultMaxFileSize).SaveDGN(file, name);
        ADD_FAILURE();
    } catch (const base::IOError& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr(name));
    }
}

TEST(DGNWriterNames, PartsAreNumberedBesideTheFile) {
    EXPECT_EQ(DGNWriter::GetOutputFileName("/out/model.dgn", 0), "/out/model.dgn");
    EXPECT_EQ(DGNWriter::GetOutputFileName("/out/model.dgn", 2), "/out/model_2.dgn");
    // A name without an extension gets the number at its end.
    EXPECT_EQ(DGNWriter::GetOutputFileName("/out/model", 2), "/out/model_2");
    EXPECT_EQ(DGNWriter::GetOutputFileName("plant.dgn", 1), "plant_1.dgn");
}

}  // namespace
}  // namespace qzr::output::dgn
