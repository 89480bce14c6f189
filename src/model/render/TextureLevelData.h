#pragma once

// The pixels of one level of detail of a texture, decoded from its frames off the main thread, and the
// checks that come before any of it is allocated.

#include <array>
#include <cstdint>
#include <vector>

#include "math/types/Color32.h"
#include "model/schema/TextureMessages.h"

namespace qzr::model::render {

// What the device the texture is made for can hold.
struct TextureDeviceLimits {
    // The largest width and height of a texture (of a cube face).
    std::int32_t MaxTextureSize = 16384;
    // Sides that are no power of two are sampled fully; without it the budget counts such a level as if
    // rounded up to powers of two.
    bool AnySizeSupported = true;

    // The limits of the current graphics device (the defaults without one).
    static TextureDeviceLimits OfCurrentDevice();
};

struct DecodedTextureLevel {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    // A 2D level: the pixels of its last frame, bottom row first, and the levels of its mipmap chain
    // below the first.
    std::vector<math::types::Color32> Pixels;
    std::vector<std::vector<math::types::Color32>> MipLevels;
    // A cube level: the faces in the device's layer order (engine::CubeFace), bottom row first, each
    // Width × Width; a face no frame gave is empty.
    std::array<std::vector<math::types::Color32>, 6> Faces;
};

// Checks the frames against the level they belong to before decoding anything: its claimed size lies
// within the device's limit, each frame brings image data whose header gives that size (a cube face is
// Width by Width) and whose face number is one of the six; then decodes them (a 2D level keeps its last
// frame and gets its mipmap chain). Any fault is a base::FormatError naming the level's file and the
// cause; nothing beyond the claimed size is allocated.
DecodedTextureLevel DecodeTextureLevel(const SerializationModel::TextureFrameCollection& frames,
                                       const SerializationModel::TextureLodInfo& level,
                                       SerializationModel::TextureType type,
                                       const TextureDeviceLimits& limits);

}  // namespace qzr::model::render
