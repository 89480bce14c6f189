#pragma once

// A cube-map texture: six square RGBA faces with 8 bits a channel and an optional mipmap chain, sampled by
// direction. Like Texture2D, the pixels live on the CPU until Apply marks them for upload; the device copy
// is made or refreshed the next time a shader samples the texture. Each face's pixel (0, 0) is its
// bottom-left one.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/device/GraphicsDevice.h"
#include "engine/render/Texture.h"
#include "math/types/Color32.h"

namespace qzr::engine {

// The faces in the device's layer order.
enum class CubeFace : std::int32_t {
    PositiveX = 0,
    NegativeX = 1,
    PositiveY = 2,
    NegativeY = 3,
    PositiveZ = 4,
    NegativeZ = 5
};

class Cubemap final : public Texture {
public:
    // Faces of size by size pixels; sizes below 1 or above 16384 are an out-of-range error. All pixels
    // start transparent black.
    explicit Cubemap(std::int32_t size, bool mipChain = true);
    ~Cubemap() override;

    std::int32_t mipmapCount() const { return _mipCount; }
    bool isReadable() const { return _readable; }

    // Bottom row first, size × size colours.
    const std::vector<math::types::Color32>& GetPixels32(CubeFace face) const;
    // The array must hold size × size colours, bottom row first.
    void SetPixels32(std::span<const math::types::Color32> colors, CubeFace face);

    // Marks the faces for upload; with makeNoLongerReadable the CPU copy is dropped after the upload.
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);

    TextureBinding Bind(GraphicsDevice& device) override;

private:
    void RequireReadable() const;

    std::array<std::vector<math::types::Color32>, 6> _faces;
    std::int32_t _mipCount = 1;
    bool _readable = true;
    bool _dropAfterUpload = false;
    bool _uploadPending = true;
    bool _updateMipmaps = true;
    DeviceObject<TextureHandle> _texture;
};

}  // namespace qzr::engine
