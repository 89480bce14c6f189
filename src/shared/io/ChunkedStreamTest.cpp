/*
 * Checks how pieces are accepted, how they are gathered into blocks, and how streams read them
 * back. Small pieces given to AddChunk end up together in one block, so tests that need several
 * small blocks fill a Data by hand and open it as complete. The gathering test uses pieces large
 * enough to fill real blocks, and compares addresses and capacities to show what is moved and what
 * is copied. ErrorOf turns an expected error into its message for comparison.
 */
#include "shared/io/ChunkedStream.h"

#include <gtest/gtest.h>

#include "base/Errors.h"

namespace qzr::shared {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Only base::Error is turned into text; another exception leaves the function and fails the test.
// The fixed "no error" makes a call that wrongly succeeds visible in the comparison.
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
    // The ten bytes lie in one block, so the end is known from the short third piece and not from
    // the sizes of blocks.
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
    // Still accepted after the two refusals above, which therefore left the buffer open and its
    // length at 6.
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
    // This second owner keeps the old buffer alive when the stream lets go of it.
    const ChunkedData result = stream.GetData();
    stream.Dispose();
    EXPECT_EQ(stream.Length(), 0);
    EXPECT_EQ(result->ToArray(), Bytes({1, 2, 3}));
    // Three bytes would be too large for the old buffer, whose pieces were 2 long and already
    // ended; the new one takes its piece size afresh.
    stream.AddChunk({4, 5, 6});
    EXPECT_EQ(stream.Length(), 3);
}

TEST(ChunkedStream, ReadsAcrossBlocksAndSeeks) {
    ChunkedStream stream;
    stream.AddChunk({0, 1, 2, 3});
    stream.AddChunk({4, 5, 6, 7});
    stream.AddChunk({8, 9});
    Bytes buffer(7);
    // From position 2, seven bytes reach up to the 8, which leaves just the 9 for the next read.
    stream.SetPosition(2);
    EXPECT_EQ(stream.Read(buffer), 7u);
    EXPECT_EQ(buffer, Bytes({2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(stream.Read(buffer), 1u);
    EXPECT_EQ(stream.ReadByte(), -1);
    // Three before the end of ten is 7. ReadByte then moves to 8, so one further from there is 9.
    EXPECT_EQ(stream.Seek(-3, SeekOrigin::End), 7);
    EXPECT_EQ(stream.ReadByte(), 7);
    EXPECT_EQ(stream.Seek(1, SeekOrigin::Current), 9);
    // A position past the end is allowed; reading there gives nothing instead of failing.
    EXPECT_EQ(stream.Seek(100, SeekOrigin::Begin), 100);
    EXPECT_EQ(stream.Read(buffer), 0u);
    EXPECT_EQ(ErrorOf([&] { stream.Seek(-1, SeekOrigin::Begin); }),
              "offset: Cannot seek before the beginning");
    // A value outside the enumeration is refused by name rather than taken as one of the origins.
    EXPECT_EQ(ErrorOf([&] { stream.Seek(0, static_cast<SeekOrigin>(7)); }), "origin");
}

TEST(ChunkedStream, ReadsInPlaceUpToTheEndOfTheBlockItIsIn) {
    auto data = std::make_shared<ChunkedStream::Data>();
    // Set by hand because AddChunk would join these blocks into one.
    data->Chunks = {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9}};
    data->Length = 10;
    ChunkedStream stream{std::shared_ptr<const ChunkedStream::Data>(data)};
    auto bytes = stream.ReadInPlace(3);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), Bytes({0, 1, 2}));
    // Position 3 is the last byte of the first block, so one byte comes back although three were
    // asked for.
    bytes = stream.ReadInPlace(3);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), Bytes({3}));
    EXPECT_EQ(stream.Position(), 4);
    stream.SetPosition(6);
    bytes = stream.ReadInPlace(100);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), Bytes({6, 7}));
    // The read before stopped at 8, the start of the last block, so the step from block to block
    // needs no seek.
    EXPECT_EQ(stream.ReadByte(), 8);
    bytes = stream.ReadInPlace(100);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), Bytes({9}));
    EXPECT_TRUE(stream.ReadInPlace(1).empty());
    EXPECT_EQ(stream.Position(), 10);
}

// Received pieces fill blocks of about 1 MiB: the first piece is kept as it came, the first block grows
// with its pieces, every later block has its room from its first piece on, and pieces of 1 MiB or more
// stay blocks of their own. The bytes read back are those received, wherever the blocks end.
TEST(ChunkedStream, GathersReceivedPiecesIntoBlocksOfAboutAMebibyte) {
    // Three such pieces make 900 KiB and a fourth would pass 1 MiB, so blocks are smaller than the
    // limit and the rounding down is tested.
    constexpr std::size_t kPiece = 300 * 1024;
    EXPECT_EQ(ChunkedStream::BlockSizeFor(kPiece), 3 * static_cast<std::int64_t>(kPiece));
    EXPECT_EQ(ChunkedStream::BlockSizeFor(65536), 1 << 20);
    EXPECT_EQ(ChunkedStream::BlockSizeFor(3 << 20), 3 << 20);

    Bytes all(7 * kPiece + 1000);
    for (std::size_t i = 0; i < all.size(); ++i) {
        // The bytes vary with their position, so that a lost or swapped piece shows in the
        // comparisons below.
        all[i] = static_cast<std::uint8_t>(i * 2654435761u >> 11);
    }
    ChunkedStream stream;
    // Pieces 0 to 6 are full; piece 7 is cut at the end and holds the last 1000 bytes.
    const auto piece = [&](std::size_t index) {
        const auto at = index * kPiece;
        return Bytes(all.begin() + at, all.begin() + std::min(all.size(), at + kPiece));
    };
    Bytes first = piece(0);
    // Taken before the move: the same address afterwards proves that the first piece was not
    // copied.
    const auto* firstBytes = first.data();
    stream.AddChunk(std::move(first));
    EXPECT_EQ(stream.GetData()->Chunks[0].data(), firstBytes);
    for (std::size_t i = 1; i < 8; ++i) {
        stream.AddChunk(piece(i));
        // Pieces 0 to 2 fill the first block, so piece 3 opens the second.
        if (i == 3) {
            // The second block's room is there as soon as its first piece is.
            EXPECT_GE(stream.GetData()->Chunks[1].capacity(), 3 * kPiece);
        }
    }
    const auto& data = *stream.GetData();
    ASSERT_EQ(data.Chunks.size(), 3u);
    EXPECT_EQ(data.Chunks[0].size(), 3 * kPiece);
    EXPECT_EQ(data.Chunks[1].size(), 3 * kPiece);
    EXPECT_EQ(data.Chunks[2].size(), kPiece + 1000);
    // The first block's room went from 300 to 600 KiB, and the next doubling to 1200 was held at
    // the block size of 900.
    EXPECT_EQ(data.Chunks[0].capacity(), 3 * kPiece);
    // The last block lets go of the room its last piece left unused.
    EXPECT_EQ(data.Chunks[2].capacity(), kPiece + 1000);
    EXPECT_EQ(data.PieceSize, static_cast<std::int64_t>(kPiece));
    EXPECT_TRUE(ChunkedStream::LastChunkReceived(data));
    EXPECT_EQ(ErrorOf([&] { stream.AddChunk({1}); }), "No more chunks can be added after the last one");
    EXPECT_EQ(data.ToArray(), all);

    auto reader = stream.ToStream();
    // Ten bytes before the end of the first block, so a request for 100 gets those ten.
    reader->SetPosition(3 * kPiece - 10);
    auto bytes = reader->ReadInPlace(100);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()),
              Bytes(all.begin() + 3 * kPiece - 10, all.begin() + 3 * kPiece));
    Bytes across(100);
    // The second block ends at 6 * kPiece, so the copying read takes 50 bytes from either side of
    // it.
    reader->SetPosition(6 * kPiece - 50);
    EXPECT_EQ(reader->Read(across), 100u);
    EXPECT_EQ(across, Bytes(all.begin() + 6 * kPiece - 50, all.begin() + 6 * kPiece + 50));

    // Pieces of a mebibyte are blocks as they came, the last shorter one too.
    ChunkedStream large;
    std::vector<const std::uint8_t*> received;
    // The last block is full when the 7 bytes arrive, so they become a block of their own without
    // a copy.
    for (const std::size_t size : {std::size_t{1} << 20, std::size_t{1} << 20, std::size_t{7}}) {
        Bytes bytes(size, 9);
        received.push_back(bytes.data());
        large.AddChunk(std::move(bytes));
    }
    ASSERT_EQ(large.GetData()->Chunks.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(large.GetData()->Chunks[i].data(), received[i]);
    }
}

TEST(ChunkedStream, StreamsOfOneBufferReadIndependently) {
    ChunkedStream stream;
    stream.AddChunk({1, 2, 3});
    stream.AddChunk({4, 5});
    auto a = stream.ToStream();
    auto b = stream.ToStream();
    EXPECT_EQ(a->ReadByte(), 1);
    EXPECT_EQ(a->ReadByte(), 2);
    // Reading b to its end leaves a at position 2, from where it goes on in the next line.
    EXPECT_EQ(b->ReadToEnd(), Bytes({1, 2, 3, 4, 5}));
    EXPECT_EQ(a->ReadToEnd(), Bytes({3, 4, 5}));
    EXPECT_EQ(stream.GetData()->ToArray(), Bytes({1, 2, 3, 4, 5}));
}

TEST(ChunkedStream, ABufferWhoseLengthOverstatesItsBlocksReadsOnlyWhatIsThere) {
    auto data = std::make_shared<ChunkedStream::Data>();
    data->Chunks = {{1, 2}, {3}};
    data->Length = 10;
    ChunkedStream stream{std::shared_ptr<const ChunkedStream::Data>(data)};
    // At position 3 the second block has no more bytes, so reading stops there instead of running
    // on to the stated 10.
    EXPECT_EQ(stream.ReadToEnd(), Bytes({1, 2, 3}));
}

}  // namespace
}  // namespace qzr::shared
