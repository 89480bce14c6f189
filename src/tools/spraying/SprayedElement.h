#pragma once

// One spraying: the model triangles the user painted, drawn in one colour over the model, held in an
// ordered list of spray meshes, with a map from each painted triangle to the spray mesh that holds it.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/ids/Guid.h"
#include "core/messages/Event.h"
#include "core/messages/Lifetime.h"
#include "math/types/Bounds.h"
#include "math/types/Color32.h"
#include "model/elements/SceneElementStorages.h"
#include "model/ids/ElementIdentifier.h"
#include "tools/spraying/SprayMeshWrapper.h"
#include "tools/spraying/TriangleIdentifier.h"

namespace qzr::tools::spraying {

class SprayedElement : public model::elements::ISprayedElement {
public:
    static constexpr math::types::Color32 DefaultColor{0, 255, 255, 255};

    SprayedElement();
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
    // Recolours every spray mesh.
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
    virtual void RefreshAttributes() {}
    void Dispose();

protected:
    std::vector<std::unique_ptr<SprayMeshWrapper>> _meshWrappers;
    core::Guid _uid;
    math::types::Color32 _color = DefaultColor;
    bool _shown = true;
    core::Lifetime _lifetime;
};

}  // namespace qzr::tools::spraying
