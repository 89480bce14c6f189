#pragma once

// Paints the triangles of the model's laser-scan meshes. A spray adds every model triangle within a
// radius of a point to the active sprayed element, copying it into the element's current spray mesh; an
// erase frees every painted triangle within a radius. Candidate parts come from the model's part octree
// (laser-scan parts in the scene whose box meets the spray's box); a part's mesh is scanned triangle by
// triangle the first time, while its triangle octree is built for the next sprays. The component also
// holds the paint colour and keeps the automatic clipping box around the active element.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/Generator.h"
#include "core/jobs/CancellationToken.h"
#include "core/jobs/Routine.h"
#include "core/messages/Event.h"
#include "engine/scene/Component.h"
#include "interaction/camera/LockCounter.h"
#include "math/types/Bounds.h"
#include "math/types/Color32.h"
#include "model/elements/ElementStorage.h"
#include "model/ids/PartIdentifier.h"
#include "model/streaming/MeshIdentifierSet.h"
#include "model/streaming/MeshRequestResult.h"
#include "shared/collections/Octree.h"
#include "tools/spraying/SprayedElement.h"
#include "tools/spraying/TriangleOctreeCache.h"

namespace qzr::engine {
class Material;
}

namespace qzr::tools::spraying {

class SprayCan;

// What the spraying reads of the model and asks of the view; the spray mode's installer fills it from the
// program's services, tests from fakes. Every member may be empty.
struct SprayingServices {
    // The 3D model's elements (its laser-scan aspect, parts and their boxes).
    std::shared_ptr<model::elements::ElementStorage> ElementStorage;
    // The model's octree of parts.
    std::function<const shared::Octree<model::streaming::PartIdentifier>*()> PartOctree;
    // A level the view has loaded (the mesh controller's record), or none.
    std::function<std::optional<model::streaming::MeshRequestResult>(const model::streaming::MeshIdentifier&)>
        LoadedMesh;
    // Loads levels that are not in memory (the mesh repository): an empty item means "not yet".
    std::function<base::Generator<std::optional<model::streaming::MeshRequestResult>>(
        std::shared_ptr<model::streaming::MeshIdentifierSet>, std::shared_ptr<core::CancellationToken>)>
        RequestMeshes;
    // Every sprayed element, to show the active one only.
    model::elements::SprayingElementStorage* SprayingStorage = nullptr;
    // Holds the selection still while an element is being painted.
    std::function<std::unique_ptr<interaction::LockCounter::HaltHandle>()> HaltSelection;
    // Selects the element alone (true) or takes it out of the selection (false).
    std::function<void(const model::elements::ElementIdentifier&, bool)> Select;
    // The panel's automatic clipping switch.
    std::function<bool()> AutomaticClipping;
    std::function<void(const math::types::Bounds&)> ClipToVolume;
    std::function<void()> SwitchClippingOff;
    // The loading screen while a spraying is rebuilt: shown with its text, its progress (0 to 1), hidden.
    std::function<void(const std::string&)> ShowLoading;
    std::function<void(float)> LoadingProgress;
    std::function<void()> HideLoading;
};

class Spraying : public engine::Component {
public:
    static constexpr math::types::Color32 DefaultColor{0, 255, 255, 255};

    core::Event<SprayedElement*> OnActiveElementChanged;
    core::Event<math::types::Color32> OnColorChanged;

    void Initialize(SprayCan* can, std::shared_ptr<engine::Material> material, SprayingServices services);

    // None also once the element has gone.
    SprayedElement* ActiveElement() const {
        return _activeElement != nullptr && !_activeElementLifetime.expired() ? _activeElement : nullptr;
    }
    SprayCan* Can() const { return _can; }
    const std::shared_ptr<engine::Material>& SprayingMaterial() const { return _sprayingMaterial; }
    math::types::Color32 Color() const { return _currentColor; }
    void SetColor(const math::types::Color32& color);
    void SetActiveElement(SprayedElement* element);

    // Paints every model triangle within `radius` of `point`; pauses a frame while meshes load.
    core::Routine AddRange(math::types::Vector3 point, float radius);
    // Unpaints every painted triangle within `radius` of `point`, at once.
    void RemoveRange(const math::types::Vector3& point, float radius);
    void UpdateVolumeClipping(bool active);
    // The panel's automatic clipping switch.
    void SetAutomaticClipping(bool on);
    void DisableClipping();

    // The search pipeline: each triangle added to the current spray mesh; an empty item while meshes load.
    base::Generator<std::optional<TriangleIdentifier>> FindNearByTriangles(math::types::Vector3 point,
                                                                           float radius);
    base::Generator<model::streaming::PartIdentifier> GetPossiblePartIdentifiers(math::types::Vector3 point,
                                                                                 float radius);
    base::Generator<std::optional<model::streaming::MeshRequestResult>> GetMesh(
        std::vector<model::streaming::PartIdentifier> parts);
    base::Generator<std::optional<TriangleIdentifier>> SearchMesh(
        math::types::Vector3 point, model::streaming::MeshRequestResult meshData, float radius);
    base::Generator<std::optional<TriangleIdentifier>> SearchOctree(
        std::shared_ptr<const TriangleOctree> octree, math::types::Vector3 point, float radius,
        model::streaming::MeshRequestResult meshData);
    static math::types::Bounds GetBounds(const math::types::Vector3& center, float radius);
    void Cleanup();
    void AddNewMesh();

    SprayMeshWrapper* CurrentMesh() const { return _currentMesh; }
    TriangleOctreeCache& OctreeCache() { return *_octreeCache; }
    const math::types::Bounds& LastUpdatedBounds() const { return _lastUpdatedBounds; }

protected:
    void OnDestroy() override;

private:
    SprayedElement* _activeElement = nullptr;
    core::OwnerToken _activeElementLifetime;
    SprayCan* _can = nullptr;
    std::shared_ptr<engine::Material> _sprayingMaterial;
    math::types::Color32 _currentColor = DefaultColor;
    SprayingServices _services;
    SprayMeshWrapper* _currentMesh = nullptr;
    std::unique_ptr<TriangleOctreeCache> _octreeCache;
    std::unique_ptr<interaction::LockCounter::HaltHandle> _haltHandle;
    math::types::Bounds _lastUpdatedBounds;
};

}  // namespace qzr::tools::spraying
