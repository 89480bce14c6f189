#pragma once

// What a shader can sample: a 2D image or the colour of a render texture.

#include <cstdint>

#include "engine/device/GraphicsDevice.h"
#include "engine/device/GraphicsTypes.h"

namespace qzr::engine {

class Texture {
public:
    virtual ~Texture() = default;

    std::int32_t width() const { return _width; }
    std::int32_t height() const { return _height; }
    FilterMode filterMode() const { return _filterMode; }
    void setFilterMode(FilterMode mode) {
        _filterMode = mode;
        _samplerDirty = true;
    }
    // Samples of anisotropic filtering (1: none), as far as the device offers them.
    std::int32_t anisoLevel() const { return _anisoLevel; }
    void setAnisoLevel(std::int32_t level) {
        _anisoLevel = level;
        _samplerDirty = true;
    }
    TextureWrapMode wrapMode() const { return _wrapMode; }
    void setWrapMode(TextureWrapMode mode) {
        _wrapMode = mode;
        _samplerDirty = true;
    }

    // The device texture to sample, made or brought up to date on that device first.
    virtual TextureBinding Bind(GraphicsDevice& device) = 0;

protected:
    Texture() = default;
    Texture(std::int32_t width, std::int32_t height) : _width(width), _height(height) {}

    // Makes `texture` on the device when it was not made there yet (marking an upload) and brings its
    // sampler up to date. False when it is not made and nothing is left to upload from (`readable` false).
    bool PrepareDeviceTexture(GraphicsDevice& device, DeviceObject<TextureHandle>& texture,
                              TextureDescription description, bool readable, bool& uploadPending);

    std::int32_t _width = 0;
    std::int32_t _height = 0;
    FilterMode _filterMode = FilterMode::Bilinear;
    TextureWrapMode _wrapMode = TextureWrapMode::Repeat;
    std::int32_t _anisoLevel = 1;
    bool _samplerDirty = true;
};

}  // namespace qzr::engine
