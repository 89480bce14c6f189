#pragma once

// Where the model's textures go: the package's texture records become uses of textures on the parts of
// model elements (by the model's own texture coordinates), its panoramas uses projected from their
// position, onto the element each names. A use is enabled exactly while its element's geometry is in
// the scene, and every change reaches the texture registry. The mesh controller asks both when it builds
// a part's mesh (the part's own texture first, then its element's panorama).

#include <memory>
#include <unordered_map>
#include <vector>

#include "core/messages/Event.h"
#include "core/messages/Lifetime.h"
#include "engine/scene/Component.h"
#include "model/ids/ElementIdentifier.h"
#include "model/ids/PartIdentifier.h"
#include "model/render/TextureState.h"
#include "model/schema/PanoramaMessages.h"
#include "model/schema/TextureMessages.h"

namespace qzr::model::elements {
class ElementStorage;
}

namespace qzr::model::render {

class TextureController;

// What both sources share: they wait for the registry, map their uses once it is there and follow the
// 3D view's creation and deletion of element geometry.
class TextureSource : public engine::Component {
public:
    ~TextureSource() override;

    // Makes the uses and registers the source; called once the registry is there.
    void Initialize(TextureController& textureController);
    bool IsInitialized() const { return _textureController != nullptr; }

protected:
    explicit TextureSource(std::shared_ptr<elements::ElementStorage> elementStorage)
        : _elementStorage(std::move(elementStorage)) {}

    void Start() override;
    void OnDestroy() override;

    virtual void MapUses(TextureController& textureController) = 0;
    virtual void Register() = 0;
    // The element's geometry came into the scene (true) or went.
    virtual void SetGeometryState(bool state, const elements::ElementIdentifier& id) = 0;
    // The registry the source was initialised with, while it is still there (it may go first when the
    // scene is taken down).
    TextureController* Registry() const;

    std::shared_ptr<elements::ElementStorage> _elementStorage;

private:
    TextureController* _textureController = nullptr;
    core::Lifetime _lifetime;
    core::ScopedSubscription<elements::ElementIdentifier> _created;
    core::ScopedSubscription<elements::ElementIdentifier> _deleted;
};

// Textures mapped onto single parts of model elements.
class ModelTextureController : public TextureSource {
public:
    // `collection`: the package's texture records (null when it has none).
    ModelTextureController(std::shared_ptr<elements::ElementStorage> elementStorage,
                           std::shared_ptr<const SerializationModel::TextureCollection> collection);
    ~ModelTextureController() override;

    const TextureIdentifier* GetObjectTextureIdentifier(
        const streaming::PartIdentifier& partIdentifier) const;
    // Switches the uses of every mapped part of the element and reports them.
    void SetTextureIdentifierState(bool state, const elements::ElementIdentifier& id);

protected:
    // Maps each listed part of each known element to a use of its texture at the centre of the part.
    void MapUses(TextureController& textureController) override;
    void Register() override;
    void SetGeometryState(bool state, const elements::ElementIdentifier& id) override {
        SetTextureIdentifierState(state, id);
    }

private:
    std::shared_ptr<const SerializationModel::TextureCollection> _collection;
    std::unordered_map<streaming::PartIdentifier, std::unique_ptr<TextureIdentifier>>
        _partToTextureIdentifierMapping;
};

// 360-degree panoramas, each projected onto the element it names.
class PanoramaProjectionController : public TextureSource {
public:
    // `collection`: the package's panoramas (null when it has none).
    PanoramaProjectionController(std::shared_ptr<elements::ElementStorage> elementStorage,
                                 std::shared_ptr<const SerializationModel::PanoramaCollection> collection);
    ~PanoramaProjectionController() override;

    // The panoramas that can be shown, in file order.
    const std::vector<SerializationModel::Panorama>& Panoramas() const { return _panoramas; }
    const TextureIdentifier* GetObjectTextureIdentifier(const elements::ElementIdentifier& id) const;

protected:
    void MapUses(TextureController& textureController) override;
    void Register() override;
    void SetGeometryState(bool state, const elements::ElementIdentifier& id) override;

private:
    std::shared_ptr<const SerializationModel::PanoramaCollection> _collection;
    std::unordered_map<elements::ElementIdentifier, TextureIdentifier*> _objectToTextureIdentifierMapping;
    // Every use made, also those of a panorama a later one replaced on its element.
    std::vector<std::unique_ptr<TextureIdentifier>> _identifiers;
    std::vector<SerializationModel::Panorama> _panoramas;
};

}  // namespace qzr::model::render
