#include "shared/io/ChunkedStream.h"

#include <gtest/gtest.h>

#include "base/Errors.h"

namespace qzr::shared {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const base::Error& error) {
        return error.what();
    }
    return "no error";
}

TEST(ChunkedStream, BlocksAfterTheFirstMayNotBeLargerAndNoneFollowAShorterOne) {
    ChunkedStream stream;
    stream.AddChunk({1, 2, 3, 4});
    stream.AddChunk({5, 6, 7, 8});
    stream.AddChunk({9, 10});
    EXPECT_EQ(stream.Length(), 10);
    EXPECT_TRUE(ChunkedStream::LastChunkReceived(*stream.GetData()));
    EXPECT_EQ(ErrorOf([&] { stream.AddChunk({1}); }), "No more chunks can be added after the last one");

    ChunkedStream other;
    other.AddChunk({1, 2, 3, 4});
    EXPECT_EQ(ErrorOf([&] {
                  other.AddChunk({1, 2, 3, 4, 5});
              }),
              "chunk: Chunks may not be larger than the first one");
    EXPECT_EQ(ErrorOf([&] { other.AddChunk({}); }), "chunk: Only non empty chunks may be added");
    EXPECT_THROW(other.Write(Bytes{1}), base::NotSupportedError);
    EXPECT_THROW(other.SetLength(1), base::NotSupportedError);
}

TEST(ChunkedStream, AcceptsEqualChunksEndedByOneShorter) {
    ChunkedStream stream;
    stream.AddChunk({1, 2, 3});
    stream.AddChunk({4, 5, 6});
    EXPECT_THROW(stream.AddChunk({}), base::ArgumentError);
    EXPECT_THROW(stream.AddChunk({1, 2, 3, 4}), base::ArgumentError);
    stream.AddChunk({7});
    // The download buffer and the model files' stream were once two classes; the one that stays
    // raises the not-supported error for a block after the last.
    EXPECT_THROW(stream.AddChunk({8}), base::NotSupportedError);
    EXPECT_EQ(stream.Length(), 7);
    EXPECT_EQ(stream.GetData()->ToArray(), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7}));
}

TEST(ChunkedStream, DisposeLetsGoOfABufferThatReadersStillShare) {
    ChunkedStream stream;
    stream.AddChunk({1, 2});
    stream.AddChunk({3});
    const ChunkedData result = stream.GetData();
    stream.Dispose();
    EXPECT_EQ(stream.Length(), 0);
    EXPECT_EQ(result->ToArray(), Bytes({1, 2, 3}));
    stream.AddChunk({4, 5, 6});
    EXPECT_EQ(stream.Length(), 3);
}

TEST(ChunkedStream, ReadsAcrossBlocksAndSeeks) {
    ChunkedStream stream;
    stream.AddChunk({0, 1, 2, 3});
    stream.AddChunk({4, 5, 6, 7});
    stream.AddChunk({8, 9});
    Bytes buffer(7);
    stream.SetPosition(2);
    EXPECT_EQ(stream.Read(buffer), 7u);
    EXPECT_EQ(buffer, Bytes({2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(stream.Read(buffer), 1u);
    EXPECT_EQ(stream.ReadByte(), -1);
    EXPECT_EQ(stream.Seek(-3, SeekOrigin::End), 7);
    EXPECT_EQ(stream.ReadByte(), 7);
    EXPECT_EQ(stream.Seek(1, SeekOrigin::Current), 9);
    EXPECT_EQ(stream.Seek(100, SeekOrigin::Begin), 100);
    EXPECT_EQ(stream.Read(buffer), 0u);
    EXPECT_EQ(ErrorOf([&] { stream.Seek(-1, SeekOrigin::Begin); }),
              "offset: Cannot seek before the beginning");
    EXPECT_EQ(ErrorOf([&] { stream.Seek(0, static_cast<SeekOrigin>(7)); }), "origin");
}

TEST(ChunkedStream, ReadsInPlaceUpToTheEndOfTheBlockItIsIn) {
    ChunkedStream stream;
    stream.AddChunk({0, 1, 2, 3});
    stream.AddChunk({4, 5, 6, 7});
    stream.AddChunk({8, 9});
    auto bytes = stream.ReadInPlace(3);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), Bytes({0, 1, 2}));
    bytes = stream.ReadInPlace(3);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), Bytes({3}));
    EXPECT_EQ(stream.Position(), 4);
    stream.SetPosition(6);
    bytes = stream.ReadInPlace(100);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), Bytes({6, 7}));
    EXPECT_EQ(stream.ReadByte(), 8);
    bytes = stream.ReadInPlace(100);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), Bytes({9}));
    EXPECT_TRUE(stream.ReadInPlace(1).empty());
    EXPECT_EQ(stream.Position(), 10);
}

TEST(ChunkedStream, StreamsOfOneBufferReadIndependently) {
    ChunkedStream stream;
    stream.AddChunk({1, 2, 3});
    stream.AddChunk({4, 5});
    auto a = stream.ToStream();
    auto b = stream.ToStream();
    EXPECT_EQ(a->ReadByte(), 1);
    EXPECT_EQ(a->ReadByte(), 2);
    EXPECT_EQ(b->ReadToEnd(), Bytes({1, 2, 3, 4, 5}));
    EXPECT_EQ(a->ReadToEnd(), Bytes({3, 4, 5}));
    EXPECT_EQ(stream.GetData()->ToArray(), Bytes({1, 2, 3, 4, 5}));
}

TEST(ChunkedStream, ABufferWhoseLengthOverstatesItsBlocksReadsOnlyWhatIsThere) {
    auto data = std::make_shared<ChunkedStream::Data>();
    data->Chunks = {{1, 2}, {3}};
    data->Length = 10;
    ChunkedStream stream{std::shared_ptr<const ChunkedStream::Data>(data)};
    EXPECT_EQ(stream.ReadToEnd(), Bytes({1, 2, 3}));
}

}  // namespace
}  // namespace qzr::shared
