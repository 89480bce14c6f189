/*
 * Turns the encoded frames of one texture level into pixel arrays, refusing input that disagrees
 * with the level's record. DecodeTextureLevel checks the claimed size and the frame count, then
 * passes the frames one by one to DecodeFrame, which compares a picture's header with the claim
 * before decoding its pixels. Both report faults through Fail, whose exception ends the whole
 * level, so a caller gets a complete result or none.
 */
#include "model/render/TextureLevelData.h"

#include <cstring>
#include <string>

#include "base/Errors.h"
#include "engine/device/GraphicsDevice.h"
#include "engine/render/Cubemap.h"
#include "engine/render/Texture2D.h"
#include "model/render/TextureController.h"
#include "shared/images/ImageCodec.h"

namespace qzr::model::render {

namespace {

namespace SM = SerializationModel;

[[noreturn]] void Fail(const SM::TextureLodInfo& level, const std::string& cause) {
    throw base::FormatError("Texture level file " + std::to_string(level.FileId) + ": " + cause);
}

std::string Size(std::int32_t width, std::int32_t height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// Decodes one frame that must be width by height pixels, bottom row first.
std::vector<math::types::Color32> DecodeFrame(const SM::TextureLodInfo& level, const SM::TextureFrame& frame,
                                              std::size_t index, std::int32_t width, std::int32_t height) {
    if (!frame.ImageData || frame.ImageData->empty()) {
        Fail(level, "frame " + std::to_string(index) + " holds no image");
    }
    std::int32_t fileWidth = 0;
    std::int32_t fileHeight = 0;
    try {
        // The header is read on its own so that a wrong size is refused before room for the pixels
        // is taken: in a level of 16 by 8, a picture of 4096 by 4096 stops at the comparison
        // below.
        shared::ImageCodec::ReadSize(*frame.ImageData, fileWidth, fileHeight);
    } catch (const base::Error& error) {
        Fail(level, "frame " + std::to_string(index) + " is no picture (" + error.what() + ")");
    }
    if (fileWidth != width || fileHeight != height) {
        Fail(level, "frame " + std::to_string(index) + " is " + Size(fileWidth, fileHeight) + ", not the " +
                        Size(width, height) + " the level claims");
    }
    shared::Image image;
    try {
        image = shared::ImageCodec::Decode(
            *frame.ImageData, shared::ImageLimits{std::max(width, height), std::int64_t{width} * height});
    } catch (const base::Error& error) {
        Fail(level, "frame " + std::to_string(index) + " could not be decoded (" + error.what() + ")");
    }
    // The copy below takes its offsets from width and height, not from the image, so a differing
    // decoded size would make it read the wrong bytes.
    if (image.width != width || image.height != height) {
        Fail(level, "frame " + std::to_string(index) + " decoded to " + Size(image.width, image.height));
    }
    std::vector<math::types::Color32> pixels(static_cast<std::size_t>(width) *
                                             static_cast<std::size_t>(height));
    // Flips the picture: with a height of 8, row 0 lands in row 7 and row 7 in row 0. Whole rows
    // are copied as bytes, which needs Color32 to be four bytes in the image's channel order.
    for (std::int32_t y = 0; y < height; ++y) {
        std::memcpy(&pixels[static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width)],
                    image.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4,
                    static_cast<std::size_t>(width) * 4);
    }
    return pixels;
}

}  // namespace

TextureDeviceLimits TextureDeviceLimits::OfCurrentDevice() {
    TextureDeviceLimits limits;
    if (const auto device = engine::GraphicsDevice::current()) {
        const auto& capabilities = device->capabilities();
        // A reported size of zero or less is ignored and the default stays.
        if (capabilities.maxTextureSize > 0) {
            limits.MaxTextureSize = capabilities.maxTextureSize;
        }
        limits.AnySizeSupported = capabilities.supportsNonPowerOfTwoTextures;
    }
    return limits;
}

DecodedTextureLevel DecodeTextureLevel(const SM::TextureFrameCollection& frames,
                                       const SM::TextureLodInfo& level, SM::TextureType type,
                                       const TextureDeviceLimits& limits) {
    if (type != SM::TextureType::TwoD && type != SM::TextureType::Cube) {
        Fail(level, "the texture is of no known kind");
    }
    const bool cube = type == SM::TextureType::Cube;
    const std::int32_t width = level.Width;
    const std::int32_t height = cube ? level.Width : level.Height;
    // Textures are made no larger than the engine takes either.
    const std::int32_t largest = std::min(limits.MaxTextureSize, 16384);
    // Must come before the frames are decoded: DecodeFrame casts both sides to unsigned sizes,
    // where a negative one would turn into a huge count.
    if (width < 1 || height < 1 || width > largest || height > largest) {
        Fail(level, "its size " + Size(level.Width, level.Height) + " is beyond the device's limit of " +
                        std::to_string(largest));
    }
    if (frames.Frames.empty()) {
        Fail(level, "it holds no frame");
    }
    if (cube && frames.Frames.size() > 6) {
        Fail(level, "a cube level holds " + std::to_string(frames.Frames.size()) + " frames");
    }
    DecodedTextureLevel decoded;
    decoded.Width = width;
    decoded.Height = height;
    for (std::size_t i = 0; i < frames.Frames.size(); ++i) {
        const SM::TextureFrame& frame = frames.Frames[i];
        if (!cube) {
            // Each frame replaces the one before, so of two frames the second remains, yet a fault
            // in the first still refuses the level.
            decoded.Pixels = DecodeFrame(level, frame, i, width, height);
            continue;
        }
        engine::CubeFace face{};
        try {
            face = TextureController::ConvertFaceIndexToFace(frame.CubemapFace);
        } catch (const base::ArgumentError& error) {
            Fail(level, error.what());
        }
        // The face number picks the slot, so the frames may come in any order; if two name the
        // same face, the later one stays.
        decoded.Faces[static_cast<std::size_t>(face)] = DecodeFrame(level, frame, i, width, height);
    }
    if (!cube) {
        decoded.MipLevels = engine::Texture2D::MakeMipChain(decoded.Pixels, width, height);
    }
    return decoded;
}

}  // namespace qzr::model::render
