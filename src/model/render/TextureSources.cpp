/*
 * Ties textures and panoramas to model elements and switches their uses as element geometry comes
 * and goes. Start waits for a TextureController; Initialize then subscribes to the mesh events,
 * has the subclass map its uses and registers it for others to find. After that, an event leads to
 * SetGeometryState, which sets Enabled on the uses it finds in the subclass's map and reports them
 * to the controller. The controller is not owned here, so Registry is asked for it before such a
 * report.
 */
#include "model/render/TextureSources.h"

#include <string>
#include <utility>

#include "core/logging/IDebugLogger.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "model/elements/ElementStorage.h"
#include "model/render/MeshController.h"
#include "model/render/TextureController.h"

namespace qzr::model::render {

namespace SM = SerializationModel;

// The callback given to Observe holds this object and is tied to the lifetime's token, so the
// lifetime is ended here too, in case OnDestroy did not run.
TextureSource::~TextureSource() {
    _lifetime.End();
}

void TextureSource::Start() {
    core::InitializationObserver::Observe<TextureController>(
        [this](TextureController* registry) { Initialize(*registry); }, _lifetime.Token());
}

void TextureSource::OnDestroy() {
    _lifetime.End();
    _created.Reset();
    _deleted.Reset();
}

void TextureSource::Initialize(TextureController& textureController) {
    _textureController = &textureController;
    _created = core::ScopedSubscription<elements::ElementIdentifier>(
        MeshController::OnSceneObjectCreated(),
        [this](const elements::ElementIdentifier& id) { SetGeometryState(true, id); });
    _deleted = core::ScopedSubscription<elements::ElementIdentifier>(
        MeshController::OnSceneObjectDeleted(),
        [this](const elements::ElementIdentifier& id) { SetGeometryState(false, id); });
    // Mapping comes before registration, so whoever finds the source through the locator finds its
    // uses in place.
    MapUses(textureController);
    Register();
}

TextureController* TextureSource::Registry() const {
    // The stored pointer is only compared, not followed, so the test also works after the
    // controller is destroyed. If the locator now holds a different controller the answer is null
    // as well, because the uses were made by the first one.
    return _textureController != nullptr &&
                   core::InstanceLocator::Resolve<TextureController>() == _textureController
               ? _textureController
               : nullptr;
}

ModelTextureController::ModelTextureController(std::shared_ptr<elements::ElementStorage> elementStorage,
                                               std::shared_ptr<const SM::TextureCollection> collection)
    : TextureSource(std::move(elementStorage)), _collection(std::move(collection)) {}

ModelTextureController::~ModelTextureController() {
    core::InstanceLocator::UnregisterInstance(this);
}

void ModelTextureController::Register() {
    core::InstanceLocator::RegisterInstance<ModelTextureController>(this, true);
}

void ModelTextureController::MapUses(TextureController& textureController) {
    if (_collection && _elementStorage) {
        for (const SM::Texture& texture : _collection->Textures) {
            for (const auto& [guid, parts] : texture.Mapping) {
                elements::ElementIdentifier element;
                if (!_elementStorage->TryGetElementStorageIdentifier(guid, element)) {
                    continue;
                }
                const elements::ElementProperties properties = _elementStorage->GetElementProperties(element);
                for (const std::int32_t part : parts) {
                    // A part the element does not have gets no texture.
                    if (part < 0 || part >= properties.PartsCount()) {
                        continue;
                    }
                    const streaming::PartIdentifier key(element, part);
                    // The first texture to claim a part keeps it: if two textures list part 2 of
                    // one element, the second is logged and dropped. Testing before the use is
                    // created avoids making one that would be thrown away.
                    if (_partToTextureIdentifierMapping.contains(key)) {
                        core::Logger().LogWarning("PartIdentifier " + std::to_string(part) + " with GUID " +
                                                  guid.ToString() +
                                                  " is already in the part to texture mapping!");
                        continue;
                    }
                    // A null result leaves no entry, so the map holds no null uses and
                    // SetTextureIdentifierState can follow what it finds unchecked. The part also
                    // stays free for a later texture.
                    if (auto use = textureController.CreateTextureIdentifier(
                            texture.TextureId, properties.GetPartBounds(part).center)) {
                        _partToTextureIdentifierMapping.emplace(key, std::move(use));
                    }
                }
            }
        }
    }
}

const TextureIdentifier* ModelTextureController::GetObjectTextureIdentifier(
    const streaming::PartIdentifier& partIdentifier) const {
    const auto found = _partToTextureIdentifierMapping.find(partIdentifier);
    // The map keeps ownership; the pointer is valid as long as this source, since entries are not
    // removed.
    return found == _partToTextureIdentifierMapping.end() ? nullptr : found->second.get();
}

void ModelTextureController::SetTextureIdentifierState(bool state, const elements::ElementIdentifier& id) {
    TextureController* registry = Registry();
    if (registry == nullptr || !_elementStorage || _partToTextureIdentifierMapping.empty()) {
        return;
    }
    const std::int32_t parts = _elementStorage->GetElementProperties(id).PartsCount();
    // The map is keyed by element and part together, so each part number is tried: for an element
    // of four parts with only part 2 mapped, that is four lookups and one update.
    for (std::int32_t i = 0; i < parts; ++i) {
        const auto found = _partToTextureIdentifierMapping.find(streaming::PartIdentifier(id, i));
        if (found != _partToTextureIdentifierMapping.end()) {
            found->second->Enabled = state;
            registry->UpdateTextureUsage(*found->second);
        }
    }
}

PanoramaProjectionController::PanoramaProjectionController(
    std::shared_ptr<elements::ElementStorage> elementStorage,
    std::shared_ptr<const SM::PanoramaCollection> collection)
    : TextureSource(std::move(elementStorage)), _collection(std::move(collection)) {}

PanoramaProjectionController::~PanoramaProjectionController() {
    core::InstanceLocator::UnregisterInstance(this);
}

void PanoramaProjectionController::Register() {
    core::InstanceLocator::RegisterInstance<PanoramaProjectionController>(this, true);
}

void PanoramaProjectionController::MapUses(TextureController& textureController) {
    if (_collection) {
        for (const SM::Panorama& view : _collection->Panoramas) {
            std::unique_ptr<TextureIdentifier> use;
            try {
                use = textureController.CreateTextureIdentifier(view, false);
            } catch (const std::exception& error) {
                // A picture of its own that cannot be read: the panorama is left out.
                core::Logger().LogError("Panorama \"" + view.Name.value_or("") +
                                        "\" could not be read: " + error.what());
            }
            // Reached with null both after an exception and when no use was made. Skipping here
            // keeps _identifiers and _panoramas in step, entry for entry.
            if (!use) {
                continue;
            }
            elements::ElementIdentifier element;
            if (view.ObjectUid && _elementStorage &&
                _elementStorage->TryGetElementStorageIdentifier(*view.ObjectUid, element)) {
                // Assignment lets a later panorama replace an earlier one on the same element,
                // whereas for part textures the first stays. The raw pointer remains valid because
                // _identifiers takes over the use just below, and growth of that vector moves the
                // owning pointers, not the uses. A panorama without a known element skips this but
                // is still listed.
                _objectToTextureIdentifierMapping[element] = use.get();
            }
            _identifiers.push_back(std::move(use));
            _panoramas.push_back(view);
        }
    }
}

const TextureIdentifier* PanoramaProjectionController::GetObjectTextureIdentifier(
    const elements::ElementIdentifier& id) const {
    const auto found = _objectToTextureIdentifierMapping.find(id);
    return found == _objectToTextureIdentifierMapping.end() ? nullptr : found->second;
}

// The map gives an element at most one panorama use, so a single lookup replaces the loop over
// parts.
void PanoramaProjectionController::SetGeometryState(bool state, const elements::ElementIdentifier& id) {
    const auto found = _objectToTextureIdentifierMapping.find(id);
    TextureController* registry = Registry();
    if (registry != nullptr && found != _objectToTextureIdentifierMapping.end()) {
        found->second->Enabled = state;
        registry->UpdateTextureUsage(*found->second);
    }
}

}  // namespace qzr::model::render
