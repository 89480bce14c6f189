#include "model/render/TextureState.h"

#include <utility>

namespace qzr::model::render {

TextureState::TextureState(SerializationModel::TextureInfo textureInfo,
                           std::shared_ptr<engine::Texture> dummyTexture)
    : _textureInfo(std::move(textureInfo)) {
    UpdateTexture(nullptr, std::move(dummyTexture), std::nullopt);
}

void TextureState::UpdateTexture(std::shared_ptr<engine::Texture> loadedTexture,
                                 std::shared_ptr<engine::Texture> activeTexture,
                                 std::optional<std::int32_t> loadedLodLevel) {
    // The held texture's device objects go with its last owner; dropping our reference destroys it.
    _loadedTexture = std::move(loadedTexture);
    _loadedLodLevel = loadedLodLevel;
    if (activeTexture != _activeTexture) {
        _activeTexture = std::move(activeTexture);
        OnTextureUpdated.Invoke();
    }
}

}  // namespace qzr::model::render
