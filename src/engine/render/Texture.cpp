#include "engine/render/Texture.h"

namespace qzr::engine {

bool Texture::PrepareDeviceTexture(GraphicsDevice& device, DeviceObject<TextureHandle>& texture,
                                   TextureDescription description, bool readable, bool& uploadPending) {
    if (!texture.MadeOn(device)) {
        if (!readable) {
            // The pixels went away after an upload to another device; nothing left to show.
            return false;
        }
        description.width = _width;
        description.height = _height;
        description.filter = _filterMode;
        description.wrap = _wrapMode;
        description.anisoLevel = _anisoLevel;
        texture.Set(device, device.CreateTexture(description));
        uploadPending = true;
        _samplerDirty = false;
    }
    if (_samplerDirty) {
        device.SetSampler(texture.handle(), _filterMode, _wrapMode, _anisoLevel);
        _samplerDirty = false;
    }
    return true;
}

}  // namespace qzr::engine
