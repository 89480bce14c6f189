#include "engine/render/Texture2D.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/Errors.h"
#include "engine/render/RenderTexture.h"
#include "shared/images/ImageCodec.h"

namespace qzr::engine {

namespace {

constexpr std::int32_t kMaxSide = 16384;

std::int32_t MipCount(std::int32_t width, std::int32_t height, bool mipChain) {
    if (!mipChain) {
        return 1;
    }
    return static_cast<std::int32_t>(std::bit_width(static_cast<std::uint32_t>(std::max(width, height))));
}

}  // namespace

Texture2D::Texture2D(std::int32_t width, std::int32_t height, bool mipChain) : _mipChain(mipChain) {
    Resize(width, height);
}

Texture2D::Texture2D(std::int32_t width, std::int32_t height, std::vector<math::types::Color32> pixels,
                     std::vector<std::vector<math::types::Color32>> mipLevels)
    : _mipChain(!mipLevels.empty()) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) ||
        (!mipLevels.empty() &&
         static_cast<std::int32_t>(mipLevels.size()) + 1 != MipCount(width, height, true))) {
        throw base::ArgumentError("Texture2D: the pixels or their mipmap chain do not fit " +
                                  std::to_string(width) + "x" + std::to_string(height) + ".");
    }
    _width = width;
    _height = height;
    _mipCount = MipCount(width, height, _mipChain);
    _pixels = std::move(pixels);
    _madeMipLevels = std::move(mipLevels);
    _dropAfterUpload = true;
}

Texture2D::~Texture2D() {
    _texture.Release();
}

void Texture2D::Resize(std::int32_t width, std::int32_t height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        throw base::ArgumentOutOfRangeError("Texture size " + std::to_string(width) + "x" +
                                            std::to_string(height) + " is out of range.");
    }
    _width = width;
    _height = height;
    _mipCount = MipCount(width, height, _mipChain);
    _pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                   math::types::Color32());
    _readable = true;
    _uploadPending = true;
    _madeMipLevels.clear();
    _texture.Release();
}

void Texture2D::RequireReadable() const {
    if (!_readable) {
        throw base::InvalidOperationError("Texture is not readable.");
    }
}

math::types::Color32 Texture2D::GetPixel32(std::int32_t x, std::int32_t y) const {
    RequireReadable();
    x = std::clamp(x, 0, _width - 1);
    y = std::clamp(y, 0, _height - 1);
    return _pixels[static_cast<std::size_t>(y) * _width + x];
}

void Texture2D::SetPixel(std::int32_t x, std::int32_t y, const math::types::Color32& color) {
    RequireReadable();
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        return;
    }
    _pixels[static_cast<std::size_t>(y) * _width + x] = color;
}

const std::vector<math::types::Color32>& Texture2D::GetPixels32() const {
    RequireReadable();
    return _pixels;
}

void Texture2D::SetPixels32(std::span<const math::types::Color32> colors) {
    RequireReadable();
    if (colors.size() != _pixels.size()) {
        throw base::ArgumentError(
            "Texture2D.SetPixels32: size of data to be filled was larger than the texture.");
    }
    std::copy(colors.begin(), colors.end(), _pixels.begin());
}

std::span<const std::uint8_t> Texture2D::GetRawTextureData() const {
    RequireReadable();
    static_assert(sizeof(math::types::Color32) == 4);
    return {reinterpret_cast<const std::uint8_t*>(_pixels.data()), _pixels.size() * 4};
}

void Texture2D::ReadPixels(const math::types::Rect& source, std::int32_t destX, std::int32_t destY) {
    RequireReadable();
    IntRect rect{static_cast<std::int32_t>(source.x), static_cast<std::int32_t>(source.y),
                 static_cast<std::int32_t>(source.width), static_cast<std::int32_t>(source.height)};
    rect.width = std::min(rect.width, _width - destX);
    rect.height = std::min(rect.height, _height - destY);
    if (rect.width <= 0 || rect.height <= 0 || destX < 0 || destY < 0) {
        return;
    }
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(rect.width) * rect.height * 4);
    RenderTexture::ReadActive(rect, rgba.data());
    for (std::int32_t row = 0; row < rect.height; ++row) {
        std::memcpy(&_pixels[static_cast<std::size_t>(destY + row) * _width + destX],
                    rgba.data() + static_cast<std::size_t>(row) * rect.width * 4,
                    static_cast<std::size_t>(rect.width) * 4);
    }
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable) {
    RequireReadable();
    _madeMipLevels.clear();  // the pixels may have changed since the chain was made
    _uploadPending = true;
    _updateMipmaps = updateMipmaps;
    _dropAfterUpload = makeNoLongerReadable;
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> bytes, bool markNonReadable,
                          const shared::ImageLimits& limits) {
    shared::Image image;
    try {
        image = shared::ImageCodec::Decode(bytes, limits);
    } catch (const base::FormatError&) {
        return false;
    }
    Resize(image.width, image.height);
    // Files store the top row first, the texture the bottom row first.
    for (std::int32_t y = 0; y < image.height; ++y) {
        std::memcpy(&_pixels[static_cast<std::size_t>(image.height - 1 - y) * _width],
                    image.rgba.data() + static_cast<std::size_t>(y) * image.width * 4,
                    static_cast<std::size_t>(image.width) * 4);
    }
    Apply(true, markNonReadable);
    return true;
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
    RequireReadable();
    shared::Image image;
    image.width = _width;
    image.height = _height;
    image.rgba.resize(_pixels.size() * 4);
    for (std::int32_t y = 0; y < _height; ++y) {
        std::memcpy(image.rgba.data() + static_cast<std::size_t>(y) * _width * 4,
                    &_pixels[static_cast<std::size_t>(_height - 1 - y) * _width],
                    static_cast<std::size_t>(_width) * 4);
    }
    return shared::ImageCodec::EncodePng(image);
}

std::vector<std::vector<math::types::Color32>> Texture2D::MakeMipChain(
    std::span<const math::types::Color32> pixels, std::int32_t width, std::int32_t height) {
    std::vector<std::vector<math::types::Color32>> chain;
    const std::int32_t count = MipCount(width, height, true);
    for (std::int32_t mip = 1; mip < count; ++mip) {
        chain.push_back(HalveForMipmap(
            mip == 1 ? pixels : std::span<const math::types::Color32>(chain.back()), width, height));
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    }
    return chain;
}

std::vector<math::types::Color32> Texture2D::HalveForMipmap(std::span<const math::types::Color32> pixels,
                                                            std::int32_t width, std::int32_t height) {
    const std::int32_t halfWidth = std::max(1, width / 2);
    const std::int32_t halfHeight = std::max(1, height / 2);
    // A side of 1 stays 1: the block is the two neighbours along the other side.
    const std::int32_t stepX = width > 1 ? 1 : 0;
    const std::int32_t stepY = height > 1 ? 1 : 0;
    std::vector<math::types::Color32> half(static_cast<std::size_t>(halfWidth) * halfHeight);
    auto at = [&](std::int32_t x, std::int32_t y) -> const math::types::Color32& {
        return pixels[static_cast<std::size_t>(y) * width + x];
    };
    auto mean = [](int a, int b, int c, int d) { return static_cast<std::uint8_t>((a + b + c + d + 2) / 4); };
    for (std::int32_t y = 0; y < halfHeight; ++y) {
        const std::int32_t y0 = y * 2 * stepY;
        const std::int32_t y1 = y0 + stepY;
        for (std::int32_t x = 0; x < halfWidth; ++x) {
            const std::int32_t x0 = x * 2 * stepX;
            const std::int32_t x1 = x0 + stepX;
            const auto& a = at(x0, y0);
            const auto& b = at(x1, y0);
            const auto& c = at(x0, y1);
            const auto& d = at(x1, y1);
            half[static_cast<std::size_t>(y) * halfWidth + x] =
                math::types::Color32(mean(a.r, b.r, c.r, d.r), mean(a.g, b.g, c.g, d.g),
                                     mean(a.b, b.b, c.b, d.b), mean(a.a, b.a, c.a, d.a));
        }
    }
    return half;
}

TextureBinding Texture2D::Bind(GraphicsDevice& device) {
    TextureDescription description;
    description.mipCount = _mipCount;
    if (!PrepareDeviceTexture(device, _texture, description, _readable, _uploadPending)) {
        return {};
    }
    const TextureHandle handle = _texture.handle();
    if (_uploadPending && _readable) {
        device.WriteTexture(handle, 0, IntRect{0, 0, _width, _height},
                            reinterpret_cast<const std::uint8_t*>(_pixels.data()));
        if (!_madeMipLevels.empty()) {
            std::int32_t width = _width;
            std::int32_t height = _height;
            for (std::size_t mip = 0; mip < _madeMipLevels.size(); ++mip) {
                width = std::max(1, width / 2);
                height = std::max(1, height / 2);
                device.WriteTexture(handle, static_cast<std::int32_t>(mip) + 1, IntRect{0, 0, width, height},
                                    reinterpret_cast<const std::uint8_t*>(_madeMipLevels[mip].data()));
            }
            _madeMipLevels.clear();
            _madeMipLevels.shrink_to_fit();
        } else if (_mipCount > 1 && _updateMipmaps) {
            std::vector<math::types::Color32> level;
            std::int32_t width = _width;
            std::int32_t height = _height;
            for (std::int32_t mip = 1; mip < _mipCount; ++mip) {
                level = HalveForMipmap(mip == 1 ? std::span<const math::types::Color32>(_pixels) : level,
                                       width, height);
                width = std::max(1, width / 2);
                height = std::max(1, height / 2);
                device.WriteTexture(handle, mip, IntRect{0, 0, width, height},
                                    reinterpret_cast<const std::uint8_t*>(level.data()));
            }
        }
        _uploadPending = false;
        if (_dropAfterUpload) {
            _readable = false;
            _pixels.clear();
            _pixels.shrink_to_fit();
        }
    }
    return TextureBinding{handle, false};
}

}  // namespace qzr::engine
