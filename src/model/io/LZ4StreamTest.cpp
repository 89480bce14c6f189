#include "model/io/LZ4Stream.h"

#include <gtest/gtest.h>

#include <lz4.h>

#include <numeric>
#include <random>

#include "base/Errors.h"
#include "model/files/ZipUtils.h"
#include "shared/io/ChunkedStream.h"
#include "testing/model/PackageWriter.h"

namespace qzr::model {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Unzipped(Bytes container) {
    return ZipUtils::Unzip(std::move(container))->ReadToEnd();
}

Bytes Random(std::size_t n, unsigned seed = 7) {
    std::mt19937 random(seed);
    Bytes bytes(n);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

// The container in blocks of the given size.
shared::ChunkedData Downloaded(const Bytes& container, std::size_t blockSize) {
    return testing::PackageWriter::InBlocks(container, blockSize);
}

Bytes DecodedAll(const Bytes& container, unsigned threads, std::size_t blockSize = 1 << 16) {
    const auto plain = LZ4Container::DecodeAll(Downloaded(container, blockSize), threads);
    return Bytes(plain.Span().begin(), plain.Span().end());
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

TEST(LZ4ContainerVarint, EncodesFewestBytesAndReadsGroupsLowFirst) {
    EXPECT_EQ(LZ4Container::EncodeVarint(0), Bytes({0x00}));
    EXPECT_EQ(LZ4Container::EncodeVarint(127), Bytes({0x7F}));
    EXPECT_EQ(LZ4Container::EncodeVarint(128), Bytes({0x80, 0x01}));
    EXPECT_EQ(LZ4Container::EncodeVarint(300), Bytes({0xAC, 0x02}));
    shared::MemoryStream stream(Bytes{0xAC, 0x02});
    EXPECT_EQ(LZ4Container::ReadVarint(stream), 300u);
    EXPECT_EQ(LZ4Container::ReadVarint(stream), std::nullopt);
    shared::MemoryStream cut(Bytes{0xAC});
    EXPECT_THROW(LZ4Container::ReadVarint(cut), base::IOError);
    // Never more than 10 bytes, even when every byte says that another follows.
    shared::MemoryStream endless(Bytes(20, 0xFF));
    LZ4Container::ReadVarint(endless);
    EXPECT_EQ(endless.Position(), 10);
}

TEST(LZ4Container, EmptyInputIsAnEmptyContainer) {
    EXPECT_TRUE(ZipUtils::Zip({}).empty());
    EXPECT_TRUE(Unzipped({}).empty());
}

TEST(LZ4Container, OneMebibyteIsOneChunkAndOneByteMoreIsAStoredSecondChunk) {
    Bytes plain(1 << 20, 'a');
    auto one = ZipUtils::Zip(plain);
    EXPECT_EQ(one[0], 3);  // compressed, high compression
    EXPECT_EQ(Unzipped(one), plain);

    plain.push_back('b');
    const auto two = ZipUtils::Zip(plain);
    // The second chunk is the stored byte: flags 2, plain length 1, the byte itself.
    ASSERT_GE(two.size(), 3u);
    EXPECT_EQ(Bytes(two.end() - 3, two.end()), Bytes({0x02, 0x01, 'b'}));
    EXPECT_EQ(Bytes(two.begin(), two.end() - 3).size(), one.size());
    EXPECT_EQ(Unzipped(two), plain);
}

TEST(LZ4Container, IncompressibleDataIsStoredAsIs) {
    const auto plain = Random(1000);
    const auto zipped = ZipUtils::Zip(plain);
    EXPECT_EQ(zipped, Cat({{0x02}, LZ4Container::EncodeVarint(1000), plain}));
    EXPECT_EQ(Unzipped(zipped), plain);
}

TEST(LZ4Container, RoundTripsManyChunksWithNormalAndHighCompression) {
    Bytes plain;
    for (int i = 0; i < 300000; ++i) {
        plain.push_back(static_cast<std::uint8_t>(i % 251 < 100 ? i % 7 : i));
    }
    for (const auto flags : {LZ4StreamFlags::None, LZ4StreamFlags::HighCompression}) {
        auto target = std::make_shared<shared::MemoryStream>();
        {
            LZ4EncoderStream writer(target, flags | LZ4StreamFlags::IsolateInnerStream, 4096);
            writer.Write(std::span(plain).subspan(0, 5000));
            writer.Write(std::span(plain).subspan(5000));
        }
        EXPECT_FALSE(target->IsClosed());
        EXPECT_EQ(target->Bytes()[0], flags == LZ4StreamFlags::None ? 1 : 3);
        EXPECT_EQ(Unzipped(target->Bytes()), plain);
    }
}

TEST(LZ4Container, ClosingTheReaderClosesTheStreamBelowUnlessIsolated) {
    auto inner = std::make_shared<shared::MemoryStream>();
    ZipUtils::Unzip(inner)->Close();
    EXPECT_TRUE(inner->IsClosed());
    auto kept = std::make_shared<shared::MemoryStream>();
    LZ4DecoderStream(kept, LZ4StreamFlags::IsolateInnerStream).Close();
    EXPECT_FALSE(kept->IsClosed());
}

TEST(LZ4Container, ZeroLengthChunksAreSkippedAndStoredChunksMayCarryPassBits) {
    // A stored chunk with flags 4 is read normally: the pass count matters only for compressed data.
    const Bytes container = Cat({{0x00, 0x00}, {0x04, 0x03, 'a', 'b', 'c'}, {0x02, 0x00}, {0x00, 0x01, 'd'}});
    EXPECT_EQ(Unzipped(container), Bytes({'a', 'b', 'c', 'd'}));
}

TEST(LZ4Container, CompressedChunksOfNoPlainBytesAreSkippedToo) {
    // Flags 1 (compressed) and 3 (compressed, high compression), plain length 0, compressed length 0.
    const Bytes container =
        Cat({{0x01, 0x00, 0x00}, {0x00, 0x02, 'a', 'b'}, {0x03, 0x00, 0x00}, {0x00, 0x01, 'c'}});
    EXPECT_EQ(Unzipped(container), Bytes({'a', 'b', 'c'}));
    EXPECT_TRUE(Unzipped(Bytes{0x01, 0x00, 0x00}).empty());
    // Read straight into a caller's buffer as well as through the reader's own.
    LZ4DecoderStream reader(std::make_shared<shared::MemoryStream>(container));
    Bytes buffer(1);
    EXPECT_EQ(reader.Read(buffer), 1u);
    EXPECT_EQ(reader.Read(buffer), 1u);
    EXPECT_EQ(reader.Read(buffer), 1u);
    EXPECT_EQ(buffer[0], 'c');
    EXPECT_EQ(reader.Read(buffer), 0u);
}

// A few bytes that claim the largest chunk allowed: the reader's buffers grow with the bytes that really
// arrive instead of taking the claimed size up front.
TEST(LZ4Container, TheRemainingPlainLengthComesFromTheHeadersOnlyWhenTheirBytesAreThere) {
    Bytes plain;
    for (int i = 0; i < 300000; ++i) {
        plain.push_back(static_cast<std::uint8_t>(i % 251 < 100 ? i % 7 : i));
    }
    auto target = std::make_shared<shared::MemoryStream>();
    {
        LZ4EncoderStream writer(target, LZ4StreamFlags::None, 4096);
        writer.Write(plain);
    }
    const Bytes container = target->ToArray();
    {
        LZ4DecoderStream reader(std::make_shared<shared::MemoryStream>(container));
        EXPECT_EQ(reader.RemainingLengthHint(), plain.size());
        Bytes first(1000);
        ASSERT_EQ(reader.Read(first), first.size());
        // What is left, the rest of the chunk being read included; the input stays where it was.
        EXPECT_EQ(reader.RemainingLengthHint(), plain.size() - first.size());
        Bytes rest = reader.ReadToEnd();
        first.insert(first.end(), rest.begin(), rest.end());
        EXPECT_EQ(first, plain);
    }
    // A cut container, a claim far beyond what its bytes could hold, and an input that cannot seek.
    const std::uint64_t claim = LZ4Container::MaxChunkLength;
    for (const auto& damaged :
         {Bytes(container.begin(), container.end() - 10),
          Cat({{0x01}, LZ4Container::EncodeVarint(claim), LZ4Container::EncodeVarint(3), {0xF0, 1, 0}})}) {
        LZ4DecoderStream reader(std::make_shared<shared::MemoryStream>(damaged));
        EXPECT_EQ(reader.RemainingLengthHint(), std::nullopt);
    }
    LZ4DecoderStream outer(
        std::make_shared<LZ4DecoderStream>(std::make_shared<shared::MemoryStream>(container)));
    EXPECT_EQ(outer.RemainingLengthHint(), std::nullopt);
    EXPECT_EQ(Unzipped(container), plain);
}

TEST(LZ4Container, AChunkThatClaimsMoreThanTheStreamHoldsCostsOnlyWhatArrives) {
    const std::uint64_t claim = LZ4Container::MaxChunkLength;
    struct Case {
        const char* name;
        Bytes container;
        std::string message;
    };
    const std::vector<Case> cases = {
        // 9 bytes: a stored chunk of 64 MiB with 4 bytes of it present.
        {"stored", Cat({{0x00}, LZ4Container::EncodeVarint(claim), {'a', 'b', 'c', 'd'}}),
         "Unexpected end of stream"},
        // A compressed chunk whose compressed length is as large as its plain length, 3 bytes present.
        {"compressed, cut",
         Cat({{0x01}, LZ4Container::EncodeVarint(claim), LZ4Container::EncodeVarint(claim), {1, 2, 3}}),
         "Unexpected end of stream"},
        // Complete, but 64 MiB can never come out of 3 bytes of LZ4 data.
        {"compressed, too small to decode to its claim",
         Cat({{0x01}, LZ4Container::EncodeVarint(claim), LZ4Container::EncodeVarint(3), {0xF0, 1, 0}}),
         "LZ4 block is corrupted, or invalid length has been given."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LZ4DecoderStream reader(std::make_shared<shared::MemoryStream>(c.container));
        Bytes buffer(4096);
        try {
            reader.Read(buffer);
            ADD_FAILURE() << "no error";
        } catch (const base::Error& error) {
            EXPECT_EQ(error.what(), c.message);
        }
        EXPECT_LE(reader.BufferCapacity(), 64u * 1024);
    }
    // The most compressible chunk of the largest size still reads: LZ4's own output stays within the
    // bound the reader checks against.
    for (const auto flags : {LZ4StreamFlags::None, LZ4StreamFlags::HighCompression}) {
        auto target = std::make_shared<shared::MemoryStream>();
        {
            LZ4EncoderStream writer(target, flags, static_cast<int>(claim));
            writer.Write(Bytes(claim, 0));
        }
        EXPECT_LT(target->Length(), 300'000);
        LZ4DecoderStream reader(std::make_shared<shared::MemoryStream>(target->ToArray()));
        Bytes first(10, 1);
        ASSERT_EQ(reader.Read(first), 10u);
        EXPECT_EQ(first, Bytes(10, 0));
    }
}

TEST(LZ4Container, InteractiveReadReturnsAfterTheFirstChunkItTouches) {
    const Bytes container = Cat({{0x00, 0x02, 'a', 'b'}, {0x00, 0x02, 'c', 'd'}});
    LZ4DecoderStream reader(std::make_shared<shared::MemoryStream>(container),
                            LZ4StreamFlags::InteractiveRead);
    Bytes buffer(10);
    EXPECT_EQ(reader.Read(buffer), 2u);
    EXPECT_EQ(reader.Read(buffer), 2u);
    EXPECT_EQ(reader.Read(buffer), 0u);
}

// Each corrupt container and the error it must end with; none may crash or allocate its claimed size.
TEST(LZ4Container, CorruptContainersEndWithTheirError) {
    const auto block = [] {
        Bytes plain(100, 'x');
        Bytes out(LZ4_compressBound(100));
        out.resize(LZ4_compress_default(reinterpret_cast<const char*>(plain.data()),
                                        reinterpret_cast<char*>(out.data()), 100,
                                        static_cast<int>(out.size())));
        return out;
    }();
    const auto compressed = [&](std::uint64_t flags, std::uint64_t plain, const Bytes& data) {
        return Cat({LZ4Container::EncodeVarint(flags), LZ4Container::EncodeVarint(plain),
                    LZ4Container::EncodeVarint(data.size()), data});
    };
    Bytes corruptBlock = block;
    corruptBlock[0] = 0xFF;
    struct Case {
        const char* name;
        Bytes container;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"cut inside the flags", {0x81}, "Unexpected end of stream"},
        {"cut before the plain length", {0x00}, "Unexpected end of stream"},
        {"cut before the compressed length", {0x01, 0x05}, "Unexpected end of stream"},
        {"cut inside the data", {0x00, 0x05, 'a', 'b'}, "Unexpected end of stream"},
        {"compressed longer than plain", {0x01, 0x02, 0x03, 1, 2, 3}, "Unexpected end of stream"},
        {"multiple passes", compressed(5, 100, block), "Chunks with multiple passes are not supported."},
        {"wrong plain length", compressed(1, 99, block),
         "LZ4 block is corrupted, or invalid length has been given."},
        {"corrupt block", compressed(1, 100, corruptBlock),
         "LZ4 block is corrupted, or invalid length has been given."},
        // Its data would start past the input's last byte.
        {"compressed chunk of no bytes at the end", compressed(1, 100, {}),
         "LZ4 block is corrupted, or invalid length has been given."},
        {"huge plain length", Cat({{0x00}, LZ4Container::EncodeVarint(1ull << 40)}),
         "Chunk of 1099511627776 bytes exceeds the limit of 67108864 bytes"},
        {"huge compressed chunk",
         Cat({{0x01}, LZ4Container::EncodeVarint(1ull << 62), LZ4Container::EncodeVarint(1ull << 61)}),
         "Chunk of 4611686018427387904 bytes exceeds the limit of 67108864 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Unzipped(c.container);
            ADD_FAILURE() << "no error";
        } catch (const base::Error& error) {
            EXPECT_EQ(error.what(), c.message);
        }
        // Decoded whole on several threads, after good chunks or alone, in download blocks or in one, the
        // same error comes.
        for (const auto& good : {ZipUtils::Zip(Bytes(3'000'000, 'g')), ZipUtils::Zip(Random(1'200'000))}) {
            for (const auto& container : {c.container, Cat({good, c.container})}) {
                for (const std::size_t blockSize : {std::size_t{1} << 16, container.size()}) {
                    try {
                        DecodedAll(container, 4, blockSize);
                        ADD_FAILURE() << "no error decoding the whole container";
                    } catch (const base::Error& error) {
                        EXPECT_EQ(error.what(), c.message);
                    }
                }
            }
        }
    }
}

// A whole container decoded chunk by chunk on several threads is what the streaming decoder reads,
// whatever its chunks (compressed, stored, empty, larger than a download block or spread over two) and
// however many threads decode it.
TEST(LZ4Container, TheWholeContainerDecodedOnSeveralThreadsIsWhatTheStreamReads) {
    Bytes text;
    for (int i = 0; i < 5'500'000; ++i) {
        text.push_back(static_cast<std::uint8_t>('a' + (i * 7) % 13 + (i / 1000) % 5));
    }
    const Bytes empty = {0x00, 0x00};
    struct Case {
        const char* name;
        Bytes container;
    };
    const std::vector<Case> cases = {
        {"compressed chunks", ZipUtils::Zip(text)},
        {"compressed, stored and empty chunks",
         Cat({ZipUtils::Zip(text), empty, ZipUtils::Zip(Random(2'500'000)), empty, ZipUtils::Zip(text)})},
        {"one chunk", ZipUtils::Zip(Bytes(1000, 'z'))},
        {"nothing", {}},
    };
    for (const auto& c : cases) {
        const auto expected = Unzipped(c.container);
        for (const unsigned threads : {1u, 2u, 4u, 16u}) {
            for (const std::size_t block : {std::size_t{1000}, std::size_t{1} << 16, std::size_t{1} << 24}) {
                SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(threads) + " threads, blocks of " +
                             std::to_string(block));
                EXPECT_EQ(DecodedAll(c.container, threads, block), expected);
            }
        }
    }
}

TEST(LZ4Container, DecodesStraightFromDownloadBlocks) {
    Bytes plain(3'000'000);
    std::iota(plain.begin(), plain.end(), 0);
    const auto zipped = ZipUtils::Zip(plain);
    auto data = std::make_shared<shared::ChunkedStream::Data>();
    shared::ChunkedStream download(data);
    for (std::size_t at = 0; at < zipped.size(); at += 65536) {
        download.AddChunk(Bytes(zipped.begin() + at, zipped.begin() + std::min(zipped.size(), at + 65536)));
    }
    EXPECT_EQ(ZipUtils::Unzip(download.ToStream())->ReadToEnd(), plain);
}

// A download of 64 KiB pieces holds blocks of a mebibyte: the compressed blocks of a container lie
// mostly whole in one, and those across the boundaries are gathered from both sides, each piece in its
// place (runs of text whose pattern shifts every 8 KiB between runs of noise, so that a piece out of place
// decodes to other bytes).
TEST(LZ4Container, DecodesBlocksAcrossTheBoundariesOfTheBlocksADownloadGathers) {
    Bytes plain = Random(6'000'000, 11);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if ((i / 4096) % 2 == 0) {
            plain[i] = static_cast<std::uint8_t>('a' + (i % 61 + i / 4096) % 26);
        }
    }
    const auto zipped = ZipUtils::Zip(plain);
    shared::ChunkedStream download;
    for (std::size_t at = 0; at < zipped.size(); at += 65536) {
        download.AddChunk(Bytes(zipped.begin() + at, zipped.begin() + std::min(zipped.size(), at + 65536)));
    }
    const auto data = download.GetData();
    ASSERT_GT(data->Chunks.size(), 1u);
    ASSERT_EQ(data->Chunks[0].size(), std::size_t{1} << 20);
    // Some compressed block lies across the first boundary.
    std::uint64_t at = 0;
    bool across = false;
    shared::MemoryStream headers(zipped);
    while (const auto flags = LZ4Container::ReadVarint(headers)) {
        LZ4Container::ReadVarint(headers);
        const auto length =
            (*flags & LZ4Container::CompressedFlag) != 0 ? *LZ4Container::ReadVarint(headers) : 0;
        at = static_cast<std::uint64_t>(headers.Position());
        across = across || (at < (1u << 20) && at + length > (1u << 20));
        headers.Seek(static_cast<std::int64_t>(length), shared::SeekOrigin::Current);
    }
    ASSERT_TRUE(across);
    EXPECT_EQ(ZipUtils::Unzip(download.ToStream())->ReadToEnd(), plain);
    for (const unsigned threads : {1u, 3u}) {
        const auto all = LZ4Container::DecodeAll(data, threads);
        EXPECT_EQ(Bytes(all.Span().begin(), all.Span().end()), plain);
    }
    // Cut short inside a block across a boundary, the stream ends with its error.
    auto cut = std::make_shared<shared::ChunkedStream::Data>(*data);
    cut->Chunks.resize(1);
    cut->Length = static_cast<std::int64_t>(cut->Chunks[0].size());
    EXPECT_THROW(
        ZipUtils::Unzip(std::make_shared<shared::ChunkedStream>(shared::ChunkedData(cut)))->ReadToEnd(),
        base::IOError);
}

// Compressed blocks that lie whole in a download block are decoded where they lie, the others from a copy
// of their pieces: with small download blocks most blocks straddle two or more, with large ones few do.
TEST(LZ4Container, DecodesBlocksThatLieWholeInADownloadBlockAndThoseThatStraddle) {
    Bytes plain(2'500'000);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // Half compressible runs, half noise, so that compressed blocks are of many sizes.
        plain[i] = (i / 4096) % 2 == 0 ? static_cast<std::uint8_t>(i / 64)
                                       : static_cast<std::uint8_t>(i * 2654435761u >> 13);
    }
    const auto zipped = ZipUtils::Zip(plain);
    for (const std::size_t blockSize : {std::size_t{1000}, std::size_t{65536}, std::size_t{4} << 20}) {
        SCOPED_TRACE(blockSize);
        EXPECT_EQ(
            ZipUtils::Unzip(shared::ChunkedStream(Downloaded(zipped, blockSize)).ToStream())->ReadToEnd(),
            plain);
    }
}

}  // namespace
}  // namespace qzr::model
