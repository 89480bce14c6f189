#include "engine/render/Cubemap.h"

#include <algorithm>
#include <bit>
#include <string>

#include "base/Errors.h"

namespace qzr::engine {

namespace {

constexpr std::int32_t kMaxSide = 16384;

}  // namespace

Cubemap::Cubemap(std::int32_t size, bool mipChain) : Texture(size, size) {
    if (size < 1 || size > kMaxSide) {
        throw base::ArgumentOutOfRangeError("Cube map size " + std::to_string(size) + " is out of range.");
    }
    _mipCount = mipChain ? static_cast<std::int32_t>(std::bit_width(static_cast<std::uint32_t>(size))) : 1;
    _wrapMode = TextureWrapMode::Clamp;
    for (auto& face : _faces) {
        face.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), math::types::Color32());
    }
}

Cubemap::~Cubemap() {
    _texture.Release();
}

void Cubemap::RequireReadable() const {
    if (!_readable) {
        throw base::InvalidOperationError("Texture is not readable.");
    }
}

const std::vector<math::types::Color32>& Cubemap::GetPixels32(CubeFace face) const {
    RequireReadable();
    return _faces.at(static_cast<std::size_t>(face));
}

void Cubemap::SetPixels32(std::span<const math::types::Color32> colors, CubeFace face) {
    RequireReadable();
    auto& pixels = _faces.at(static_cast<std::size_t>(face));
    if (colors.size() != pixels.size()) {
        throw base::ArgumentError("Cubemap.SetPixels32: the colours do not match the face size.");
    }
    std::copy(colors.begin(), colors.end(), pixels.begin());
}

void Cubemap::Apply(bool updateMipmaps, bool makeNoLongerReadable) {
    RequireReadable();
    _uploadPending = true;
    _updateMipmaps = updateMipmaps;
    _dropAfterUpload = makeNoLongerReadable;
}

TextureBinding Cubemap::Bind(GraphicsDevice& device) {
    TextureDescription description;
    description.mipCount = _mipCount;
    description.cube = true;
    if (!PrepareDeviceTexture(device, _texture, description, _readable, _uploadPending)) {
        return {};
    }
    const TextureHandle handle = _texture.handle();
    if (_uploadPending && _readable) {
        for (std::size_t face = 0; face < _faces.size(); ++face) {
            device.WriteTextureLayer(handle, static_cast<std::int32_t>(face), 0,
                                     IntRect{0, 0, _width, _height},
                                     reinterpret_cast<const std::uint8_t*>(_faces[face].data()));
        }
        if (_mipCount > 1 && _updateMipmaps) {
            device.GenerateMipmaps(handle);
        }
        _uploadPending = false;
        if (_dropAfterUpload) {
            _readable = false;
            for (auto& face : _faces) {
                face.clear();
                face.shrink_to_fit();
            }
        }
    }
    return TextureBinding{handle, false};
}

}  // namespace qzr::engine
