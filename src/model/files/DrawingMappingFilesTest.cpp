/*
 * Checks that drawing mapping messages read into flat GUID lists give back what was serialized,
 * and that malformed ones are refused. Each test fills a mapping, turns it into plain bytes with
 * ZipUtils::Serialize, and reads those bytes whole or as a stream of LZ4 chunks made by
 * InSmallChunks. The whole read is the reference that the streamed read is compared with. Bad
 * input is made by editing the plain bytes: appending a second message or dropping the tail.
 */
#include "model/files/DrawingMappingFiles.h"

#include "model/files/ZipUtils.h"
#include "model/io/LZ4Stream.h"
#include "shared/io/Stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qzr::model {
namespace {

using SerializationModel::DrawingObjectMapping;

// Copies the range that Find returns so it can be compared with a literal vector. An unknown key
// and a key without values both come out empty here, so telling them apart takes size() and Key().
std::vector<std::int32_t> Found(const GuidLinkList<std::int32_t>& list, const core::Guid& key) {
    const auto values = list.Find(key);
    return {values.begin(), values.end()};
}

TEST(DrawingMappingFilesTest, TheFlatReadKeepsTheFilesOrderFindsEachObjectAndRefusesAnObjectListedTwice) {
    const core::Guid a = core::Guid::NewGuid();
    const core::Guid b = core::Guid::NewGuid();
    const core::Guid c = core::Guid::NewGuid();
    DrawingObjectMapping written;
    written.Drawings.push_back(std::make_shared<SerializationModel::DrawingElement>());
    // The lists hold indices 2 and 1 although there is a single drawing: the read is expected to
    // hand indices on without checking them against Drawings. The insertion order b, a, c is what
    // Key(0) to Key(2) must return.
    written.Mapping.insert({b, {2, 0}});
    written.Mapping.insert({a, {}});
    written.Mapping.insert({c, {1}});
    std::vector<std::uint8_t> plain = ZipUtils::Serialize(written);

    const auto file = ReadDrawingMappingFile(plain);
    EXPECT_EQ(file.Drawings.size(), 1U);
    ASSERT_EQ(file.Mapping.size(), 3U);
    EXPECT_EQ(file.Mapping.Key(0), b);
    EXPECT_EQ(file.Mapping.Key(1), a);
    EXPECT_EQ(file.Mapping.Key(2), c);
    EXPECT_EQ(Found(file.Mapping, b), (std::vector<std::int32_t>{2, 0}));
    EXPECT_TRUE(Found(file.Mapping, a).empty());
    EXPECT_EQ(Found(file.Mapping, c), (std::vector<std::int32_t>{1}));
    EXPECT_TRUE(Found(file.Mapping, core::Guid::NewGuid()).empty());

    // Messages appended to one another read as one: the second lists c again.
    DrawingObjectMapping again;
    // The repeat carries {0} where the first message has {1}, so neither merging the lists nor
    // letting the last one win would pass.
    again.Mapping.insert({c, {0}});
    const std::vector<std::uint8_t> extra = ZipUtils::Serialize(again);
    plain.insert(plain.end(), extra.begin(), extra.end());
    // Extract expects a container, so the bytes are zipped first, while the flat reader takes them
    // plain. Both must refuse the same message.
    EXPECT_ANY_THROW(ZipUtils::Extract<DrawingObjectMapping>(ZipUtils::Zip(plain)));
    EXPECT_ANY_THROW(ReadDrawingMappingFile(plain));
}

// The plain bytes as a container of chunks that small, decoded as it is read.
std::shared_ptr<shared::Stream> InSmallChunks(const std::vector<std::uint8_t>& plain, int blockSize) {
    auto target = std::make_shared<shared::MemoryStream>();
    // IsolateInnerStream keeps Close from closing the target, whose bytes are still needed
    // afterwards. Close has to come before ToArray because it writes out the last, partly filled
    // block.
    LZ4EncoderStream writer(target, LZ4StreamFlags::IsolateInnerStream, blockSize);
    writer.Write(plain);
    writer.Close();
    return ZipUtils::Unzip(target->ToArray());
}

TEST(DrawingMappingFilesTest, TheStreamedReadReadsAsTheWholeMessageReadsWhereverTheChunksCutTheEntries) {
    using SerializationModel::DrawingElement;
    using SerializationModel::SorviPidDrawingObjectMapping;
    SorviPidDrawingObjectMapping written;
    for (int i = 0; i < 3; ++i) {
        auto drawing = std::make_shared<DrawingElement>();
        drawing->FileName = "sheet-" + std::to_string(i) + ".svg";
        written.Drawings.push_back(drawing);
    }
    std::vector<core::Guid> objects;
    for (int i = 0; i < 300; ++i) {
        objects.push_back(core::Guid::NewGuid());
        written.PidElementToDrawingIndex.insert_or_assign(core::Guid::NewGuid(),
                                                          std::vector<std::int32_t>{i % 3});
        // The list length cycles through 0, 1, 2 and 3, so empty lists are covered, and one GUID
        // is repeated within a list: entry 7 holds the same GUID three times. Repeats among values
        // are fine; only a repeated key is refused.
        std::vector<core::Guid> pids(static_cast<std::size_t>(i % 4), core::Guid::NewGuid());
        written.ThreeDElementToPidElement.insert_or_assign(objects.back(), pids);
    }
    const std::vector<std::uint8_t> plain = ZipUtils::Serialize(written);
    const auto whole = ReadSorviPidMappingFile(plain);

    // One byte a chunk splits every varint and entry; 7 and 100 cut them at changing places.
    for (const int blockSize : {1, 7, 100, 1 << 20}) {
        SCOPED_TRACE(blockSize);
        const auto stream = InSmallChunks(plain, blockSize);
        const auto streamed = ReadSorviPidMappingFile(*stream, "sorviPidMapping.bytes");
        ASSERT_EQ(streamed.Drawings.size(), whole.Drawings.size());
        for (std::size_t i = 0; i < whole.Drawings.size(); ++i) {
            EXPECT_EQ(streamed.Drawings[i]->FileName, whole.Drawings[i]->FileName);
        }
        ASSERT_EQ(streamed.PidElementToDrawingIndex.size(), written.PidElementToDrawingIndex.size());
        std::size_t at = 0;
        for (const auto& [guid, indices] : written.PidElementToDrawingIndex) {
            EXPECT_EQ(streamed.PidElementToDrawingIndex.Key(at), guid);
            // The increment happens here, after Key(at) was compared, so key and values belong to
            // the same entry.
            const auto values = streamed.PidElementToDrawingIndex.ValuesOf(at++);
            EXPECT_EQ(std::vector<std::int32_t>(values.begin(), values.end()), indices);
        }
        ASSERT_EQ(streamed.ThreeDElementToPidElement.size(), objects.size());
        for (std::size_t i = 0; i < objects.size(); ++i) {
            EXPECT_EQ(streamed.ThreeDElementToPidElement.Key(i), objects[i]);
            const auto expected = whole.ThreeDElementToPidElement.Find(objects[i]);
            const auto found = streamed.ThreeDElementToPidElement.Find(objects[i]);
            // The form with four iterators also compares the lengths, so a list that lost its tail
            // fails instead of being read past its end.
            EXPECT_TRUE(std::equal(found.begin(), found.end(), expected.begin(), expected.end()));
        }
    }

    // A file cut inside an entry, and one that lists an object twice, are refused as the whole read
    // refuses them; the cut one names the file.
    std::vector<std::uint8_t> cut(plain.begin(), plain.end() - 5);
    EXPECT_ANY_THROW(ReadSorviPidMappingFile(cut));
    // The message has to be inspected, hence a catch block rather than EXPECT_ANY_THROW;
    // ADD_FAILURE covers the case where nothing is thrown.
    try {
        const auto stream = InSmallChunks(cut, 7);
        ReadSorviPidMappingFile(*stream, "sorviPidMapping.bytes");
        ADD_FAILURE() << "a cut file was read";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("sorviPidMapping.bytes"), std::string::npos) << error.what();
    }
    std::vector<std::uint8_t> twice = plain;
    SorviPidDrawingObjectMapping again;
    // The first object was written with 0 % 4 = 0 GUIDs, so this entry repeats it exactly. Even an
    // identical repeat must be refused, and here it arrives only after all 300 entries have been
    // streamed.
    again.ThreeDElementToPidElement.insert_or_assign(objects.front(), std::vector<core::Guid>{});
    const std::vector<std::uint8_t> extra = ZipUtils::Serialize(again);
    twice.insert(twice.end(), extra.begin(), extra.end());
    const auto stream = InSmallChunks(twice, 100);
    EXPECT_ANY_THROW(ReadSorviPidMappingFile(*stream, "sorviPidMapping.bytes"));
}

}  // namespace
}  // namespace qzr::model
