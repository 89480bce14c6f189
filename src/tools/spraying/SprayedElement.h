#pragma once

// One spraying: the model triangles the user painted, drawn in one colour over the model, held in an
// ordered list of spray meshes, with a map from each painted triangle to the spray mesh that holds it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Generator.h"
#include "core/ids/Guid.h"
#include "core/jobs/Routine.h"
#include "core/messages/Event.h"
#include "core/messages/Lifetime.h"
#include "math/mesh/PseudoMesh.h"
#include "math/types/Bounds.h"
#include "math/types/Color32.h"
#include "model/elements/ElementStorage.h"
#include "model/elements/SceneElementStorages.h"
#include "model/ids/ElementIdentifier.h"
#include "tools/spraying/SprayMeshWrapper.h"
#include "tools/spraying/SprayingPersistence.h"
#include "tools/spraying/TriangleIdentifier.h"

namespace qzr::attributes {
class ChangeableAttributeRepository;
class ElementAttributeStore;
class IAttributeValueProvider;
}  // namespace qzr::attributes
namespace qzr::engine {
class Material;
class SceneObject;
}  // namespace qzr::engine

namespace qzr::tools::spraying {

class SprayedElement;
struct SprayingServices;

// The painted triangles of one model element, for the exchange file: the element's GUID in the model and
// a mesh of its triangles in engineering coordinates (three vertices of its own per triangle).
struct SprayingExportObject {
    core::Guid LaserScanGuid;
    std::shared_ptr<const math::PseudoMesh> Mesh;
};

// The three built-in attributes of a spraying in its element's store.
class SprayingAttributes {
public:
    static constexpr const char* TriangleCountKey = "TriangleCount";
    static constexpr const char* NameKey = "Name";
    static constexpr const char* ClippingKey = "LaserscanClippingMode";

    explicit SprayingAttributes(SprayedElement& element);
    // The element's triangle count, name and clipping mode into the values (the mode silently).
    void Refresh();

private:
    attributes::IAttributeValueProvider* _triangleCount = nullptr;
    attributes::IAttributeValueProvider* _name = nullptr;
    attributes::IAttributeValueProvider* _clipping = nullptr;
    SprayedElement& _element;
};

class SprayedElement : public model::elements::ISprayedElement {
public:
    static constexpr math::types::Color32 DefaultColor{0, 255, 255, 255};

    SprayedElement();
    // From saved data; `forceNewVersion` renews the version at once.
    SprayedElement(const core::Guid& uid, const core::Guid& version, LaserscanClippingMode clippingMode,
                   bool forceNewVersion);
    ~SprayedElement() override;
    SprayedElement(const SprayedElement&) = delete;
    SprayedElement& operator=(const SprayedElement&) = delete;

    model::elements::ElementIdentifier Id;
    std::unordered_map<TriangleIdentifier, SprayMeshWrapper*> IdentifierMapping;

    const std::vector<std::unique_ptr<SprayMeshWrapper>>& MeshWrappers() const { return _meshWrappers; }
    SprayMeshWrapper& AddMeshWrapper(std::unique_ptr<SprayMeshWrapper> wrapper);
    // Disposes and drops the wrappers that hold no triangle; true when `kept` was among them.
    bool RemoveEmptyWrappers(const SprayMeshWrapper* kept);

    const core::Guid& Uid() const { return _uid; }
    std::size_t TriangleCount() const;
    bool IsEmpty() const { return _meshWrappers.empty(); }

    math::types::Color32 Color() const override { return _color; }
    // Recolours every spray mesh and renews the version.
    void SetColor(const math::types::Color32& color) override;
    // Shows or hides every spray mesh.
    void SetActive(bool active);
    bool IsShown() const { return _shown; }
    // The union of the spray meshes' boxes; the zero box without spray meshes.
    math::types::Bounds GetBounds() const;
    math::types::Bounds Bounds() const override { return GetBounds(); }
    core::OwnerToken LifetimeToken() const override { return _lifetime.Token(); }
    // All painted triangles, spray mesh after spray mesh.
    std::vector<TriangleIdentifier> GetIdentifiers() const;
    // Shows the element's current values in its attributes (after a stroke, on selection).
    void RefreshAttributes();
    void Dispose();

    const core::Guid& Version() const { return _version; }
    void UpdateVersion() { _version = core::Guid::NewGuid(); }
    const std::string& DisplayName() const { return _name; }
    // A blank name or the current one changes nothing (the attributes are refreshed in every case).
    void SetDisplayName(const std::string& name);
    tools::spraying::LaserscanClippingMode LaserscanClippingMode() const { return _clippingMode; }
    void SetLaserscanClippingMode(tools::spraying::LaserscanClippingMode mode);
    core::Event<std::string> OnNameChanged;

    // The store of the element's own attributes, made on `repository` for `Id` and registered with it;
    // then the built-in attributes, the name and a first descriptor.
    void InitializeAttributes(attributes::ChangeableAttributeRepository& repository,
                              const std::string& displayName);
    attributes::ElementAttributeStore* AttributeStore() const { return _attributeStore.get(); }
    // Takes the store out of its repository (before the element goes).
    void ReleaseAttributeStore();

    // The descriptor of the spraying as it is; the element keeps it.
    SprayingDescriptor Serialize(const model::elements::ElementStorage* model);
    const std::optional<SprayingDescriptor>& Descriptor() const { return _descriptor; }
    void SetDescriptor(SprayingDescriptor descriptor) { _descriptor = std::move(descriptor); }
    // Rebuilds the spray meshes from the descriptor, one step a frame while meshes load; `callback` hears
    // whether it worked. Triangles of model elements the model lacks, or beyond their mesh, are skipped but
    // kept in the descriptor, so that a save does not lose them.
    core::Routine Deserialize(engine::SceneObject* parent, std::shared_ptr<engine::Material> material,
                              const SprayingServices& services, std::function<void(bool)> callback);
    // Drops spray meshes built only for a moment (an export of a closed spraying): the element is again as
    // read, its saved triangles those of the descriptor.
    void DropRebuiltMeshes();
    // Each painted model element's triangles, by its GUID in the model (walking order).
    std::vector<std::pair<core::Guid, std::vector<TriangleIdentifier>>> GetGuidMapping(
        const model::elements::ElementStorage& model) const;
    // One mesh per painted model element, made when the sequence reaches it (none without a model).
    base::Generator<SprayingExportObject> ExportMeshes(const model::elements::ElementStorage* model) const;

protected:
    std::vector<std::unique_ptr<SprayMeshWrapper>> _meshWrappers;
    core::Guid _uid;
    core::Guid _version;
    std::string _name;
    tools::spraying::LaserscanClippingMode _clippingMode = LaserscanClippingMode::Ignore;
    std::optional<SprayingDescriptor> _descriptor;
    // Saved triangles that could not be rebuilt: written again as they were.
    std::vector<BundledSprayingData> _unresolvedBundles;
    // False until the meshes were built or painted: until then the saved triangles are those of the
    // descriptor.
    bool _meshesBuilt = false;
    attributes::ChangeableAttributeRepository* _attributeRepository = nullptr;
    std::unique_ptr<attributes::ElementAttributeStore> _attributeStore;
    std::unique_ptr<SprayingAttributes> _attributes;
    math::types::Color32 _color = DefaultColor;
    bool _shown = true;
    core::Lifetime _lifetime;
};

}  // namespace qzr::tools::spraying
