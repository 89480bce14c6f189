#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>

#include "core/messages/Event.h"
#include "model/schema/TextureMessages.h"

namespace qzr::engine {
class Texture;
}

namespace qzr::model::render {

class TextureIdentifier;

// One texture of the registry: what it is (its levels of detail) and what to draw now, which is always
// something: the loaded level or a plain white stand-in of the texture's kind.
class TextureState {
public:
    TextureState(SerializationModel::TextureInfo textureInfo, std::shared_ptr<engine::Texture> dummyTexture);
    TextureState(const TextureState&) = delete;
    TextureState& operator=(const TextureState&) = delete;

    // Raised when ActiveTexture changes.
    core::Event<> OnTextureUpdated;

    const SerializationModel::TextureInfo& TextureInfo() const { return _textureInfo; }
    // The enabled uses of this texture.
    std::unordered_set<TextureIdentifier*>& Usages() { return _usages; }
    const std::shared_ptr<engine::Texture>& ActiveTexture() const { return _activeTexture; }
    // Index into the levels of the one held now.
    const std::optional<std::int32_t>& LoadedLodLevel() const { return _loadedLodLevel; }

    // Holds `loadedTexture` (destroying the one held before when it differs) and shows `activeTexture`.
    void UpdateTexture(std::shared_ptr<engine::Texture> loadedTexture,
                       std::shared_ptr<engine::Texture> activeTexture,
                       std::optional<std::int32_t> loadedLodLevel);

private:
    SerializationModel::TextureInfo _textureInfo;
    std::unordered_set<TextureIdentifier*> _usages;
    std::shared_ptr<engine::Texture> _activeTexture;
    std::shared_ptr<engine::Texture> _loadedTexture;
    std::optional<std::int32_t> _loadedLodLevel;
};

}  // namespace qzr::model::render
