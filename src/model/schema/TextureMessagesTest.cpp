#include "model/schema/TextureMessages.h"

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "model/schema/DocumentTestBytes.h"
#include "model/schema/PanoramaMessages.h"
#include "model/schema/PictureMessages.h"

namespace qzr::model {
namespace {

namespace SM = SerializationModel;
using testbytes::Read;
using testbytes::Written;

TEST(TextureMessages, TextureIdentifiersDefaultToMinusOne) {
    EXPECT_EQ(Written(SM::Picture{}), "");
    EXPECT_EQ(Read<SM::Picture>("").TextureId, -1);
    EXPECT_EQ(Read<SM::Panorama>("").TextureId, -1);

    SM::Picture picture;
    picture.TextureId = 0;
    EXPECT_EQ(Written(picture), "18 00");
    EXPECT_EQ(Read<SM::Picture>("18 00").TextureId, 0);

    SM::Panorama panorama;
    panorama.TextureId = 0;
    EXPECT_EQ(Written(panorama), "12 00 1a 00 20 00");
}

TEST(TextureMessages, PanoramaObjectIsWrittenWhenItHasAValueEvenZero) {
    SM::Panorama panorama;
    EXPECT_EQ(Written(panorama), "12 00 1a 00");
    EXPECT_FALSE(Read<SM::Panorama>("12 00 1a 00").ObjectUid);

    panorama.ObjectUid = core::Guid();
    EXPECT_EQ(Written(panorama), "0a 00 12 00 1a 00");
    const auto read = Read<SM::Panorama>("0a 00 12 00 1a 00");
    ASSERT_TRUE(read.ObjectUid);
    EXPECT_TRUE(read.ObjectUid->IsEmpty());
}

TEST(TextureMessages, NullLevelsAreLeftOutAndZeroLevelFieldsAreNotWritten) {
    SM::TextureInfo info;
    info.Id = 3;
    info.TextureType = SM::TextureType::Cube;
    info.LodInfos = {nullptr, std::make_shared<SM::TextureLodInfo>(), nullptr};
    auto level = std::make_shared<SM::TextureLodInfo>();
    level->Width = 16;
    level->FileFormat = SM::ImageFileFormat::Jpeg;
    info.LodInfos.push_back(level);
    EXPECT_EQ(Written(info), "08 03 10 02 1a 00 1a 04 18 10 30 02");

    const auto read = Read<SM::TextureInfo>("08 03 10 02 1a 00 1a 04 18 10 30 02");
    ASSERT_EQ(read.LodInfos.size(), 2U);
    EXPECT_EQ(read.LodInfos[1]->Width, 16);
    EXPECT_EQ(read.LodInfos[1]->FileFormat, SM::ImageFileFormat::Jpeg);
}

TEST(TextureMessages, ImageBytesConcatenateAndEnumerationsAreKeptAsRead) {
    const auto frame = Read<SM::TextureFrame>("0a 02 01 02 10 09 0a 01 03");
    ASSERT_TRUE(frame.ImageData);
    EXPECT_EQ(*frame.ImageData, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(static_cast<int>(frame.CubemapFace), 9);

    const auto panorama = Read<SM::Panorama>("42 01 aa 42 01 bb");
    EXPECT_EQ(*panorama.PictureFileData, (std::vector<std::uint8_t>{0xaa, 0xbb}));
}

TEST(TextureMessages, TextureMappingRefusesAnObjectTwice) {
    SM::Texture texture;
    texture.TextureId = 2;
    texture.Mapping.insert({core::Guid(), {0, 1}});
    EXPECT_EQ(Written(texture), "08 02 22 06 0a 00 10 00 10 01");
    EXPECT_EQ(Read<SM::Texture>("08 02 22 06 0a 00 10 00 10 01").Mapping.at(core::Guid()),
              (std::vector<std::int32_t>{0, 1}));
    EXPECT_THROW(Read<SM::Texture>("22 02 0a 00 22 04 0a 00 10 01"), base::FormatError);
}

TEST(TextureMessages, PicturesKeepTheirCameraData) {
    SM::PicturesCollection pictures;
    auto& picture = pictures.Pictures.emplace_back();
    picture.Name = "P1";
    picture.ExifData = std::make_shared<SM::ExifData>();
    picture.ExifData->Width = 640;
    picture.ExifData->Model = "";
    const auto read =
        MeshSerializer::Deserialize<SM::PicturesCollection>(MeshSerializer::SerializeToBytes(pictures));
    ASSERT_EQ(read.Pictures.size(), 1U);
    EXPECT_EQ(read.Pictures[0].Name, "P1");
    ASSERT_TRUE(read.Pictures[0].ExifData);
    EXPECT_EQ(read.Pictures[0].ExifData->Width, 640);
    EXPECT_EQ(read.Pictures[0].ExifData->Model, "");
}

}  // namespace
}  // namespace qzr::model
