/*
 * Feeds FrameReader with hand-built byte streams, whole and in pieces, and checks the items that
 * Drain collects and the bytes still held.
 */
#include "api/server/FrameReader.h"

#include <gtest/gtest.h>

namespace qzr::api {
namespace {

// Four length bytes, highest first, then the text: "ok" becomes 00 00 00 02 6F 6B.
std::string Frame(std::string_view text) {
    const auto size = static_cast<std::uint32_t>(text.size());
    return std::string{static_cast<char>(size >> 24U), static_cast<char>(size >> 16U),
                       static_cast<char>(size >> 8U), static_cast<char>(size)} +
           std::string(text);
}

std::vector<FrameReader::Item> Drain(FrameReader& reader) {
    std::vector<FrameReader::Item> items;
    while (auto item = reader.Next()) {
        items.push_back(std::move(*item));
    }
    return items;
}

TEST(FrameReaderTest, TheIdentifierMayArriveInPieces) {
    FrameReader reader;
    reader.Append("QZR");
    EXPECT_TRUE(Drain(reader).empty());
    EXPECT_FALSE(reader.ReceivedMagicNumber());
    reader.Append("API1\n");
    // The completed identifier sets the flag but gives no item, so the list stays empty.
    EXPECT_TRUE(Drain(reader).empty());
    EXPECT_TRUE(reader.ReceivedMagicNumber());
}

TEST(FrameReaderTest, AWrongIdentifierEndsTheStream) {
    FrameReader reader;
    reader.Append("GET / HTTP/1.1\r\n");
    const auto items = Drain(reader);
    ASSERT_EQ(items.size(), 1U);
    EXPECT_EQ(items[0].Kind, FrameReader::ItemKind::WrongIdentifier);
    // A broken reader ignores what is appended, even a well-formed frame.
    reader.Append(Frame("{}"));
    EXPECT_TRUE(Drain(reader).empty());
}

TEST(FrameReaderTest, FramesInOneReadAndFramesSplitOverReadsComeOutWhole) {
    FrameReader reader;
    const std::string stream = "QZRAPI1\n" + Frame("first") + Frame("second") + Frame("") + Frame("third");
    // Every split of the stream into two reads gives the same frames.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        // The cuts also fall inside the identifier, a length or a text, and at both ends, where
        // one of the two reads is empty.
        FrameReader split;
        split.Append(stream.substr(0, cut));
        auto items = Drain(split);
        split.Append(stream.substr(cut));
        for (auto& item : Drain(split)) {
            items.push_back(std::move(item));
        }
        ASSERT_EQ(items.size(), 4U) << cut;
        EXPECT_EQ(items[0].Text, "first");
        EXPECT_EQ(items[1].Text, "second");
        EXPECT_EQ(items[2].Text, "");
        EXPECT_EQ(items[3].Text, "third");
    }
}

TEST(FrameReaderTest, AFrameAboveTheLimitIsSkippedWithoutBeingHeldAndTheNextOneIsRead) {
    FrameReader reader(100);
    reader.Append("QZRAPI1\n");
    // The 500 bytes are 4 of the length and 496 of the text, so 504 are still to come; they are
    // sent below together with the next frame.
    reader.Append(Frame(std::string(1000, 'x')).substr(0, 500));
    auto items = Drain(reader);
    ASSERT_EQ(items.size(), 1U);
    EXPECT_EQ(items[0].Kind, FrameReader::ItemKind::TooLong);
    EXPECT_EQ(items[0].Length, 1000);
    EXPECT_EQ(reader.Buffered(), 0U);
    reader.Append(std::string(504, 'x') + Frame("after"));
    items = Drain(reader);
    ASSERT_EQ(items.size(), 1U);
    EXPECT_EQ(items[0].Text, "after");
}

TEST(FrameReaderTest, ANegativeLengthEndsTheStream) {
    FrameReader reader;
    // 80 00 00 00 is the smallest signed 32-bit number. The explicit size of 4 keeps the zero
    // bytes, at which a plain C string would end.
    reader.Append("QZRAPI1\n" + Frame("ok") + std::string("\x80\x00\x00\x00", 4) + Frame("never"));
    const auto items = Drain(reader);
    ASSERT_EQ(items.size(), 2U);
    EXPECT_EQ(items[0].Text, "ok");
    EXPECT_EQ(items[1].Kind, FrameReader::ItemKind::NegativeLength);
    EXPECT_EQ(items[1].Length, std::numeric_limits<std::int32_t>::min());
    EXPECT_TRUE(reader.Broken());
}

TEST(FrameReaderTest, AClaimedLengthIsNotBelievedBeforeItsBytesArrive) {
    FrameReader reader;
    // 00 FF FF FF is 16777215, one below the default limit, so the frame is waited for and not
    // refused. Buffered counts just its 4 length bytes.
    reader.Append("QZRAPI1\n" + std::string("\x00\xff\xff\xff", 4));
    EXPECT_TRUE(Drain(reader).empty());
    EXPECT_EQ(reader.Buffered(), 4U);
}

}  // namespace
}  // namespace qzr::api
