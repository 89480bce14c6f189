// libFuzzer target for pictures: PNG through libpng and JPEG through libjpeg-turbo, both their size
// probe and the full decode. Any input must end in pixels or an error of ours.

#include <cstdint>
#include <span>

#include "base/Errors.h"
#include "shared/images/TextureConverter.h"
#include "testing/fuzz/FuzzSeeds.h"

namespace Texture = qzr::shared::Texture;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        std::vector<Texture::Color32> pixels;
        for (int i = 0; i < 6 * 4; ++i) {
            pixels.emplace_back(static_cast<std::uint8_t>(i * 10), 128, static_cast<std::uint8_t>(255 - i),
                                200);
        }
        const auto grid = Texture::TextureConverter::OneToTwoDimensionalArray(pixels, 6, 4);
        qzr::testing::WriteSeed(*folder, "small.png",
                                Texture::TextureConverter::GetImage(grid, Texture::ImageFileFormat::Png));
        qzr::testing::WriteSeed(*folder, "small.jpg",
                                Texture::TextureConverter::GetImage(grid, Texture::ImageFileFormat::Jpeg));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    try {
        std::int32_t width = 0;
        std::int32_t height = 0;
        Texture::TextureConverter::GetWidthHeight(bytes, width, height);
    } catch (const qzr::base::Error&) {
    }
    try {
        Texture::TextureConverter::GetImageContent(bytes);
    } catch (const qzr::base::Error&) {
    }
    return 0;
}
