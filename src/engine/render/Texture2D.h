#pragma once

// An RGBA image with 8 bits a channel and an optional mipmap chain. The pixels live on the CPU until Apply
// marks them for upload; the device copy is made or refreshed the next time a shader samples the texture.
// Pixel (0, 0) is the bottom-left one, as the device and the screen count.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/device/GraphicsDevice.h"
#include "engine/render/Texture.h"
#include "math/types/Color.h"
#include "math/types/Color32.h"
#include "math/types/Rect.h"
#include "shared/images/ImageCodec.h"

namespace qzr::engine {

class Texture2D final : public Texture {
public:
    // Sizes below 1 or above 16384 are an out-of-range error. All pixels start transparent black.
    Texture2D(std::int32_t width, std::int32_t height, bool mipChain = true);
    // Takes over pixels (width × height, bottom row first) and the levels of their mipmap chain below
    // the first, as MakeMipChain gives them (none for a texture without mipmaps); the pixels are dropped
    // from the CPU after their upload. For images decoded on a worker: the main thread copies nothing.
    // Wrong sizes are an argument error.
    Texture2D(std::int32_t width, std::int32_t height, std::vector<math::types::Color32> pixels,
              std::vector<std::vector<math::types::Color32>> mipLevels);
    ~Texture2D() override;

    std::int32_t mipmapCount() const { return _mipCount; }
    bool isReadable() const { return _readable; }

    math::types::Color32 GetPixel32(std::int32_t x, std::int32_t y) const;
    math::types::Color GetPixel(std::int32_t x, std::int32_t y) const { return GetPixel32(x, y); }
    void SetPixel(std::int32_t x, std::int32_t y, const math::types::Color32& color);
    const std::vector<math::types::Color32>& GetPixels32() const;
    // The array must hold width × height colours, bottom row first.
    void SetPixels32(std::span<const math::types::Color32> colors);
    // Raw RGBA bytes, bottom row first.
    std::span<const std::uint8_t> GetRawTextureData() const;

    // Copies a rectangle of the active render target (the screen when none) into the pixels at (destX,
    // destY). Parts of the rectangle outside the texture are left out.
    void ReadPixels(const math::types::Rect& source, std::int32_t destX, std::int32_t destY);

    // Marks the pixels for upload; with makeNoLongerReadable the CPU copy is dropped after the upload.
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
    // The largest picture a model texture may be: 8192 pixels a side (what graphics cards draw from at
    // the least), 256 MB of pixels.
    static constexpr shared::ImageLimits TextureLimits{8192, std::int64_t{1} << 26};

    // Replaces size and pixels with a PNG or JPEG image; returns false (and keeps the texture) when the
    // bytes are no such image or one beyond the limits.
    bool LoadImage(std::span<const std::uint8_t> bytes, bool markNonReadable = false,
                   const shared::ImageLimits& limits = TextureLimits);
    // The pixels as a PNG file.
    std::vector<std::uint8_t> EncodeToPNG() const;

    TextureBinding Bind(GraphicsDevice& device) override;

    // The next smaller level of a mipmap chain: half the size in each direction (at least 1), each pixel
    // the rounded mean of the two-by-two block it covers (of the row or column where a side is 1). The
    // chain is made here rather than by the device: a software renderer builds it with a shader of its
    // own, compiled at the first upload and costing a frame far more than the pixels take.
    // Every level of the chain below the first, each halved from the one before.
    static std::vector<std::vector<math::types::Color32>> MakeMipChain(
        std::span<const math::types::Color32> pixels, std::int32_t width, std::int32_t height);
    static std::vector<math::types::Color32> HalveForMipmap(std::span<const math::types::Color32> pixels,
                                                            std::int32_t width, std::int32_t height);

private:
    void RequireReadable() const;
    void Resize(std::int32_t width, std::int32_t height);

    std::vector<math::types::Color32> _pixels;
    // A chain made before the upload (see the constructor that takes pixels); empty once uploaded.
    std::vector<std::vector<math::types::Color32>> _madeMipLevels;
    std::int32_t _mipCount = 1;
    bool _mipChain = true;
    bool _readable = true;
    bool _dropAfterUpload = false;
    bool _uploadPending = true;
    bool _updateMipmaps = true;
    DeviceObject<TextureHandle> _texture;
};

}  // namespace qzr::engine
