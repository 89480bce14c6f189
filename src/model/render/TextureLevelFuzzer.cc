// libFuzzer target for a texture level's file as the registry reads it: the zipped frames, checked
// against the size the package's index claims for the level and decoded. The first five bytes give the
// claimed width and height (16 bits each, little-endian) and the kind (odd: a cube); the rest is the
// file. Any input must end in decoded pixels of the claimed size or an error of ours, never allocate
// beyond the claim.

#include <cstdint>
#include <span>
#include <vector>

#include "base/Errors.h"
#include "model/files/ZipUtils.h"
#include "model/render/TextureLevelData.h"
#include "shared/images/ImageCodec.h"
#include "testing/fuzz/FuzzSeeds.h"

namespace {

namespace SM = qzr::model::SerializationModel;

std::vector<std::uint8_t> Seed(int width, int height, bool cube) {
    SM::TextureFrameCollection frames;
    qzr::shared::Image image;
    image.width = width;
    image.height = height;
    image.rgba.assign(static_cast<std::size_t>(width) * height * 4, 77);
    const int count = cube ? 6 : 2;
    for (int i = 0; i < count; ++i) {
        frames.Frames.push_back({i % 2 == 0 ? qzr::shared::ImageCodec::EncodePng(image)
                                            : qzr::shared::ImageCodec::EncodeJpeg(image, 90),
                                 cube ? static_cast<SM::CubemapFace>(i + 1) : SM::CubemapFace::Undefined});
    }
    std::vector<std::uint8_t> bytes = {
        static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(width >> 8),
        static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(height >> 8),
        static_cast<std::uint8_t>(cube ? 1 : 0)};
    const auto file = qzr::model::ZipUtils::Zip(qzr::model::ZipUtils::Serialize(frames));
    bytes.insert(bytes.end(), file.begin(), file.end());
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        qzr::testing::WriteSeed(*folder, "flat.bin", Seed(16, 8, false));
        qzr::testing::WriteSeed(*folder, "cube.bin", Seed(8, 8, true));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) {
        return 0;
    }
    SM::TextureLodInfo level;
    level.Width = data[0] | (data[1] << 8);
    level.Height = data[2] | (data[3] << 8);
    level.FrameCount = 1;
    const SM::TextureType type = (data[4] & 1) != 0 ? SM::TextureType::Cube : SM::TextureType::TwoD;
    try {
        const auto frames =
            qzr::model::ZipUtils::Extract<SM::TextureFrameCollection>(std::span(data + 5, size - 5));
        const auto decoded = qzr::model::render::DecodeTextureLevel(frames, level, type, {1024, true});
        const std::size_t pixels = static_cast<std::size_t>(decoded.Width) * decoded.Height;
        if (decoded.Width != level.Width ||
            (type == SM::TextureType::TwoD && decoded.Pixels.size() != pixels)) {
            __builtin_trap();
        }
        for (const auto& face : decoded.Faces) {
            if (!face.empty() && face.size() != pixels) {
                __builtin_trap();
            }
        }
    } catch (const qzr::base::Error&) {
    }
    return 0;
}
