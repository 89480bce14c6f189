/*
 * Writes a mapping with the general schema serializer and reads the bytes back through
 * ReadMappingFile, so the flat lists are held to what the schema writes. The same bytes are then
 * extended with a repeated object, which both readers have to refuse.
 */
#include "pid/repositories/MappingFiles.h"

#include "model/files/ZipUtils.h"

#include <gtest/gtest.h>

#include <vector>

namespace qzr::pid {
namespace {

using model::SerializationModel::DrawingObjectMapping;

// Copies what Find yields into a vector, which EXPECT_EQ can compare and print.
std::vector<std::int32_t> Found(const GuidLinkList<std::int32_t>& list, const core::Guid& key) {
    const auto values = list.Find(key);
    return {values.begin(), values.end()};
}

TEST(MappingFilesTest, TheFlatReadKeepsTheFilesOrderFindsEachObjectAndRefusesAnObjectListedTwice) {
    const core::Guid a = core::Guid::NewGuid();
    const core::Guid b = core::Guid::NewGuid();
    const core::Guid c = core::Guid::NewGuid();
    DrawingObjectMapping written;
    written.Drawings.push_back(std::make_shared<model::SerializationModel::DrawingElement>());
    written.Mapping.insert({b, {2, 0}});
    // An object without drawings is still an entry: the size below is 3 and Key(1) is a, although
    // Find yields nothing for it, just as for an unknown GUID.
    written.Mapping.insert({a, {}});
    written.Mapping.insert({c, {1}});
    std::vector<std::uint8_t> plain = model::ZipUtils::Serialize(written);

    const auto file = ReadMappingFile(plain, &DrawingMappingFile::Mapping, 2);
    EXPECT_EQ(file.Drawings.size(), 1U);
    ASSERT_EQ(file.Mapping.size(), 3U);
    // The keys come back as inserted, b, a, c, whatever order the random GUIDs would sort in.
    EXPECT_EQ(file.Mapping.Key(0), b);
    EXPECT_EQ(file.Mapping.Key(1), a);
    EXPECT_EQ(file.Mapping.Key(2), c);
    EXPECT_EQ(Found(file.Mapping, b), (std::vector<std::int32_t>{2, 0}));
    EXPECT_TRUE(Found(file.Mapping, a).empty());
    EXPECT_EQ(Found(file.Mapping, c), (std::vector<std::int32_t>{1}));
    EXPECT_TRUE(Found(file.Mapping, core::Guid::NewGuid()).empty());

    // Messages appended to one another read as one: the second lists c again.
    DrawingObjectMapping again;
    again.Mapping.insert({c, {0}});
    const std::vector<std::uint8_t> extra = model::ZipUtils::Serialize(again);
    plain.insert(plain.end(), extra.begin(), extra.end());
    EXPECT_ANY_THROW(model::ZipUtils::Extract<DrawingObjectMapping>(model::ZipUtils::Zip(plain)));
    EXPECT_ANY_THROW(ReadMappingFile(plain, &DrawingMappingFile::Mapping, 2));
}

}  // namespace
}  // namespace qzr::pid
