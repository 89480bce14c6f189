/*
 * These tests pin how Extensions turns streams, byte vectors and string views into bytes or text,
 * and what it gives for absent containers. Text turns the bytes back into a string, so that
 * content is compared as a whole and a failure prints readably.
 */
#include "shared/io/Extensions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace qzr::shared {
namespace {

std::string Text(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST(ExtensionsTest, AMemoryStreamGivesItsWholeContentWhereverItsPosition) {
    std::istringstream memory("abcdef");
    memory.seekg(4);
    EXPECT_EQ(Text(Extensions::GetBytes(memory)), "abcdef");
    std::stringstream both;
    both << "xyz";
    // One character is taken first, so the read position is 1 when GetBytes still has to give all
    // three.
    both.get();
    EXPECT_EQ(Text(Extensions::GetBytes(both)), "xyz");
}

TEST(ExtensionsTest, OtherStreamsAreReadFromTheirPositionAcrossBlocks) {
    const std::string path = ::testing::TempDir() + "/extensions_stream.bin";
    // Two blocks and 7 bytes, less the 10 skipped below, leave three bytes short of two blocks.
    // The "b" that opens the second block and the "z" at the end show up lost or shifted bytes.
    std::string content(Extensions::StreamBlockSize * 2 + 7, 'a');
    content[Extensions::StreamBlockSize] = 'b';
    content.back() = 'z';
    // The temporary stream closes the file at the end of this statement, before it is opened for
    // reading.
    std::ofstream(path, std::ios::binary) << content;
    std::ifstream file(path, std::ios::binary);
    file.seekg(10);
    const auto bytes = Extensions::GetBytes(file);
    EXPECT_EQ(bytes.size(), content.size() - 10);
    EXPECT_EQ(Text(bytes), content.substr(10));
}

TEST(ExtensionsTest, TextHonoursAByteOrderMarkAndDropsIt) {
    const std::vector<std::uint8_t> utf8{0xEF, 0xBB, 0xBF, 'G', 'r', 0xC3, 0xBC, 'n'};
    EXPECT_EQ(Extensions::GetText(utf8), "Grün");
    const std::vector<std::uint8_t> utf16le{0xFF, 0xFE, 'O', 0, 'K', 0, 0xFC, 0};
    EXPECT_EQ(Extensions::GetText(utf16le), "OKü");
    const std::vector<std::uint8_t> utf16be{0xFE, 0xFF, 0, 'O', 0, 'K'};
    EXPECT_EQ(Extensions::GetText(utf16be), "OK");
    const std::vector<std::uint8_t> plain{'a', 'b'};
    EXPECT_EQ(Extensions::GetText(plain), "ab");
    // The last hex escape ends at "l"; a letter from a to f there would be read as part of it.
    std::istringstream stream("\xEF\xBB\xBFline");
    EXPECT_EQ(Extensions::GetText(stream), "line");
    EXPECT_EQ(Text(Extensions::GetBytes(std::string_view("Grün"))), "Grün");
    EXPECT_EQ(Extensions::GetBytes(std::string_view("Grün")).size(), 5U);
}

TEST(ExtensionsTest, EmptyIfNull) {
    const std::vector<int> values{1, 2};
    EXPECT_EQ(Extensions::EmptyIfNull(&values).size(), 2U);
    EXPECT_TRUE(Extensions::EmptyIfNull(static_cast<const std::vector<int>*>(nullptr)).empty());
    EXPECT_TRUE(Extensions::EmptyIfNull(std::optional<std::vector<int>>()).empty());
}

}  // namespace
}  // namespace qzr::shared
