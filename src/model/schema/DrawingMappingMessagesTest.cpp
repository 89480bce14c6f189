#include "model/schema/DrawingMappingMessages.h"

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "model/schema/DocumentMessages.h"
#include "model/schema/DocumentTestBytes.h"
#include "model/schema/LinkMessages.h"

namespace qzr::model {
namespace {

namespace SM = SerializationModel;
using testbytes::Read;
using testbytes::Written;

TEST(DrawingMappingMessages, DrawingElementFieldsComeInNumberOrder) {
    SM::DrawingElement element;
    element.FileName = "a";
    element.OriginalFileName = "o";
    element.DrawingFolder = "f";
    element.DisplayName = "d";
    EXPECT_EQ(Written(element), "0a 01 61 12 01 66 1a 01 64 2a 01 6f");
    element.HideInTree = true;
    EXPECT_EQ(Written(element), "0a 01 61 12 01 66 1a 01 64 20 01 2a 01 6f");

    const auto read = Read<SM::DrawingElement>("0a 01 61 12 01 66 1a 01 64 20 01 2a 01 6f");
    EXPECT_EQ(read.OriginalFileName, "o");
    EXPECT_TRUE(read.HideInTree);
}

TEST(DrawingMappingMessages, LinkSourceAndColourAreWrittenOnlyWhenSet) {
    SM::LinkData link;
    link.Source = SM::LinkSource::UserConfig;
    EXPECT_EQ(Written(link), "20 01");
    EXPECT_FALSE(Read<SM::LinkData>("20 01").Color);

    link.Color = SM::MaterialColor{};
    EXPECT_EQ(Written(link), "20 01 2a 00");
    EXPECT_TRUE(Read<SM::LinkData>("20 01 2a 00").Color);
}

TEST(DrawingMappingMessages, PidMappingsRoundTripAndEmptyElementListsReadAsNone) {
    SM::SorviPidDrawingObjectMapping mapping;
    auto sheet = std::make_shared<SM::DrawingElement>();
    sheet->FileName = "P-1.svg";
    mapping.Drawings.push_back(sheet);
    const auto pid = core::Guid::Parse("00000001-0000-0000-0000-000000000000");
    mapping.PidElementToDrawingIndex.insert({pid, {0}});
    mapping.ThreeDElementToPidElement.insert({core::Guid(), {}});
    mapping.ThreeDElementToPidElement.insert({pid, {pid, core::Guid()}});

    const auto bytes = MeshSerializer::SerializeToBytes(mapping);
    EXPECT_NE(testbytes::Hex(bytes).find("1a 02 0a 00"), std::string::npos) << "an entry with only its key";
    const auto read = MeshSerializer::Deserialize<SM::SorviPidDrawingObjectMapping>(bytes);
    ASSERT_EQ(read.Drawings.size(), 1U);
    EXPECT_EQ(*read.Drawings[0], *sheet);
    EXPECT_EQ(read.PidElementToDrawingIndex.at(pid), (std::vector<std::int32_t>{0}));
    EXPECT_TRUE(read.ThreeDElementToPidElement.at(core::Guid()).empty());
    EXPECT_EQ(read.ThreeDElementToPidElement.at(pid), (std::vector<core::Guid>{pid, core::Guid()}));
}

TEST(DrawingMappingMessages, AGuidKeyGivenTwiceFailsTheRead) {
    EXPECT_THROW(Read<SM::DrawingObjectMapping>("12 02 0a 00 12 04 0a 00 10 01"), base::FormatError);
    EXPECT_THROW(Read<SM::LinkMapping>("12 02 0a 00 12 02 0a 00"), base::FormatError);
    EXPECT_THROW(Read<SM::PidGraphicObjectMapping>("12 02 0a 00 12 02 0a 00"), base::FormatError);
}

TEST(DrawingMappingMessages, NullDrawingCannotBeWritten) {
    SM::DrawingObjectMapping mapping;
    mapping.Drawings.push_back(nullptr);
    EXPECT_THROW(MeshSerializer::SerializeToBytes(mapping), base::ArgumentNullError);
}

TEST(DrawingMappingMessages, SearchIndexAndGraphicNamesRoundTrip) {
    SM::DocumentSearchIndex index;
    index.Drawings.push_back({std::string("a.pdf"), std::string(""), std::nullopt});
    EXPECT_EQ(Written(index), "0a 09 0a 05 61 2e 70 64 66 12 00");
    const auto read = Read<SM::DocumentSearchIndex>("0a 09 0a 05 61 2e 70 64 66 12 00");
    EXPECT_EQ(read.Drawings[0].TextContent, "");
    EXPECT_FALSE(read.Drawings[0].Folder);

    SM::PidGraphicObjectMapping graphics;
    graphics.PidNameMappings.insert({core::Guid(), std::nullopt});
    EXPECT_EQ(Written(graphics), "12 02 0a 00");
    EXPECT_FALSE(Read<SM::PidGraphicObjectMapping>("12 02 0a 00").PidNameMappings.at(core::Guid()));
}

}  // namespace
}  // namespace qzr::model
