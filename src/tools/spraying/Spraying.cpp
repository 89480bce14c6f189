/*
 * Paints and erases on the active spraying. AddRange pulls from a chain of generators: candidate
 * parts near the point, then their meshes, then the triangles within the radius. An empty item
 * anywhere in that chain means a mesh is still loading and makes AddRange give up a frame. The
 * search puts a triangle into the current spray mesh and AddRange enters it in the element's map,
 * which later searches use to skip painted triangles, so the two must stay in step. Initialize has
 * to run first, as it supplies the services and the octree cache.
 */
#include "tools/spraying/Spraying.h"

#include <exception>

#include "core/logging/IDebugLogger.h"
#include "interaction/camera/ViewRaycast.h"
#include "tools/spraying/SprayCan.h"

namespace qzr::tools::spraying {

using math::types::Bounds;
using math::types::Vector3;
using model::streaming::MeshIdentifier;
using model::streaming::MeshRequestResult;
using model::streaming::PartIdentifier;

namespace {
// The limit applies to the squared length, so a box counts as empty when its diagonal is below
// about 0.00001.
bool IsZeroSize(const Bounds& bounds) {
    return bounds.size().sqrMagnitude() < 1e-10F;
}

// Throws for a missing group, an empty one or a null first entry. The reference lives only as long
// as the mesh group, which the search coroutines keep alive by taking `meshData` by value.
const model::streaming::MeshStorage::Mesh& FirstMesh(const MeshRequestResult& meshData) {
    if (!meshData.MeshGroup || meshData.MeshGroup->Meshes().empty() || !meshData.MeshGroup->Meshes()[0]) {
        throw base::ArgumentOutOfRangeError(
            "Index was out of range. Must be non-negative and less than the size of the collection. "
            "(Parameter 'index')");
    }
    return *meshData.MeshGroup->Meshes()[0];
}
}  // namespace

void Spraying::Initialize(SprayCan* can, std::shared_ptr<engine::Material> material,
                          SprayingServices services) {
    _can = can;
    _sprayingMaterial = std::move(material);
    _services = std::move(services);
    _octreeCache = std::make_unique<TriangleOctreeCache>();
}

void Spraying::OnDestroy() {
    _haltHandle.reset();
    _currentMesh = nullptr;
    _activeElement = nullptr;
}

void Spraying::SetColor(const math::types::Color32& color) {
    // An equal colour returns early, so the element is neither recoloured nor given a new version,
    // and listeners hear nothing.
    if (color == _currentColor) {
        return;
    }
    if (SprayedElement* element = ActiveElement()) {
        element->SetColor(color);
    }
    _currentColor = color;
    OnColorChanged.Invoke(color);
}

// Switching from A to B deselects A, announces null, then selects and announces B, so listeners
// always see an empty state between two elements. Passing null stops after the first half and
// hides every stored spraying.
void Spraying::SetActiveElement(SprayedElement* element) {
    if (_can != nullptr) {
        _can->SetActiveMode(SprayMode::None);
    }
    _haltHandle.reset();
    _currentMesh = nullptr;
    // The former element may already be destroyed; its Id may only be read while its token is
    // alive.
    if (SprayedElement* previous = _activeElement; previous != nullptr && !_activeElementLifetime.expired()) {
        if (_services.Select) {
            _services.Select(previous->Id, false);
        }
    }
    _activeElement = nullptr;
    _activeElementLifetime.reset();
    OnActiveElementChanged.Invoke(nullptr);
    if (element != nullptr) {
        _activeElement = element;
        _activeElementLifetime = element->LifetimeToken();
        // Painting continues in the first mesh with room. If none has any, _currentMesh stays null
        // and the next AddRange makes a new one.
        for (const auto& wrapper : element->MeshWrappers()) {
            if (wrapper->HasFreeVertices()) {
                _currentMesh = wrapper.get();
                break;
            }
        }
        if (_services.HaltSelection) {
            _haltHandle = _services.HaltSelection();
        }
        if (_services.Select) {
            _services.Select(element->Id, true);
        }
        OnActiveElementChanged.Invoke(element);
        element->SetActive(true);
    }
    if (_services.SprayingStorage != nullptr) {
        for (const auto& id : _services.SprayingStorage->Ids()) {
            if (auto* other = dynamic_cast<SprayedElement*>(_services.SprayingStorage->GetElement(id.Id()))) {
                other->SetActive(other == element);
            }
        }
    }
    UpdateVolumeClipping(_activeElement != nullptr);
    interaction::RequestResponsiveScreenUpdate();
}

void Spraying::UpdateVolumeClipping(bool active) {
    const bool switchOn = _services.AutomaticClipping && _services.AutomaticClipping();
    if (!switchOn) {
        // _lastUpdatedBounds doubles as the record that a clipping box was set, so with the option
        // off the clipping is switched off once and not on each call.
        if (!IsZeroSize(_lastUpdatedBounds)) {
            DisableClipping();
        }
        return;
    }
    if (!active) {
        DisableClipping();
        return;
    }
    try {
        SprayedElement* element = ActiveElement();
        if (element == nullptr) {
            return;
        }
        Bounds bounds = element->GetBounds();
        if (IsZeroSize(bounds)) {
            return;
        }
        bounds.Expand(5.0F);
        // The stored box is the expanded one, so the comparison must come after Expand. An
        // unchanged box is not sent again.
        if (bounds.center.Equals(_lastUpdatedBounds.center) &&
            bounds.extents.Equals(_lastUpdatedBounds.extents)) {
            return;
        }
        if (_services.ClipToVolume) {
            _services.ClipToVolume(bounds);
        }
        // Recorded after the call, so if ClipToVolume throws, the old box remains and the next
        // update tries again.
        _lastUpdatedBounds = bounds;
    } catch (const std::exception& e) {
        core::Logger().LogError(std::string("Automatic clipping of the spraying failed: ") + e.what());
    }
}

void Spraying::SetAutomaticClipping(bool on) {
    // Replaces the function given to Initialize with a constant answer, which UpdateVolumeClipping
    // then reads.
    _services.AutomaticClipping = [on] { return on; };
    UpdateVolumeClipping(on);
}

void Spraying::DisableClipping() {
    _lastUpdatedBounds = Bounds();
    if (_services.SwitchClippingOff) {
        _services.SwitchClippingOff();
    }
}

// The radius is half the edge: radius 2 gives an edge of 4, from -2 to +2 around the centre. The
// corners lie farther away than the radius, which is why the triangle searches also measure the
// distance.
Bounds Spraying::GetBounds(const Vector3& center, float radius) {
    return Bounds(center, Vector3(radius, radius, radius) * 2.0F);
}

// Yields nothing without an octree, a storage or a laserscan aspect, so nothing can be painted
// then. The point is taken by value because the coroutine outlives the call.
base::Generator<PartIdentifier> Spraying::GetPossiblePartIdentifiers(Vector3 point, float radius) {
    const auto* octree = _services.PartOctree ? _services.PartOctree() : nullptr;
    model::elements::ElementStorage* storage = _services.ElementStorage.get();
    if (octree == nullptr || storage == nullptr || !storage->LaserscanAspect()) {
        co_return;
    }
    const std::int32_t laserscan = *storage->LaserscanAspect();
    const Bounds box = GetBounds(point, radius);
    for (const PartIdentifier& part : octree->FindPossibleItemsIntersectingBounds(box)) {
        // The octree answers with possible hits only. The id range is checked before the element's
        // properties are read, and the part's own box is tested again.
        const auto& element = part.ElementIdentifier;
        if (element.Source != model::elements::ElementSource::ThreeD || element.Id() < 0 ||
            element.Id() >= storage->ElementsCount()) {
            continue;
        }
        const auto properties = storage->GetElementProperties(element);
        if (properties.GetPartAspect(part.PartId) == laserscan && properties.IsInScene() &&
            properties.GetPartBounds(part.PartId).Intersects(box)) {
            co_yield part;
        }
    }
}

// Meshes at hand are yielded at once, so their triangles are painted before any waiting starts.
// The others are gathered into a single request.
base::Generator<std::optional<MeshRequestResult>> Spraying::GetMesh(std::vector<PartIdentifier> parts) {
    auto pending = std::make_shared<model::streaming::MeshIdentifierSet>();
    for (const PartIdentifier& part : parts) {
        const MeshIdentifier mesh(part, 0);
        std::optional<MeshRequestResult> loaded =
            _services.LoadedMesh ? _services.LoadedMesh(mesh) : std::nullopt;
        if (loaded) {
            co_yield std::move(loaded);
        } else {
            pending->Add(mesh);
        }
    }
    if (pending->Empty() || !_services.RequestMeshes) {
        co_return;
    }
    auto answers = _services.RequestMeshes(pending, std::make_shared<core::CancellationToken>());
    for (auto& answer : answers) {
        if (answer) {
            co_yield MeshRequestResult(answer->MeshIdentifier, answer->MeshGroup, answer->ShapeDefinitions);
        } else {
            // Passes the "still loading" signal on to AddRange.
            co_yield std::nullopt;
        }
    }
}

base::Generator<std::optional<TriangleIdentifier>> Spraying::FindNearByTriangles(Vector3 point,
                                                                                 float radius) {
    std::vector<PartIdentifier> parts;
    for (const PartIdentifier& part : GetPossiblePartIdentifiers(point, radius)) {
        parts.push_back(part);
    }
    for (auto& meshData : GetMesh(std::move(parts))) {
        if (!meshData) {
            co_yield std::nullopt;
            continue;
        }
        // As long as the cache has no octree for the part, every triangle of the mesh is tested;
        // SearchMesh hands the mesh to the cache on the way.
        auto octree = _octreeCache->GetOctree(meshData->MeshIdentifier.PartIdentifier);
        if (octree) {
            for (const auto& item : SearchOctree(octree, point, radius, *meshData)) {
                co_yield item;
            }
        } else {
            for (const auto& item : SearchMesh(point, *meshData, radius)) {
                co_yield item;
            }
        }
    }
}

base::Generator<std::optional<TriangleIdentifier>> Spraying::SearchMesh(Vector3 point,
                                                                        MeshRequestResult meshData,
                                                                        float radius) {
    const auto& mesh = FirstMesh(meshData);
    // Comes before the check for an active element, so the cache receives the mesh even when
    // nothing can be painted.
    _octreeCache->AddEntry(meshData.MeshIdentifier.PartIdentifier, meshData.MeshGroup->Meshes()[0]);
    SprayedElement* element = ActiveElement();
    if (element == nullptr || _currentMesh == nullptr) {
        co_return;
    }
    const SourceViews source(mesh);
    const int count = source.Indices.Count();
    // `t` is the position of a triangle's first index and also its identifier. With 9 indices it
    // takes 0, 3 and 6; an incomplete triangle at the end is ignored.
    for (int t = 0; t + 2 < count; t += 3) {
        // Written as a negation so that a distance that is not a number is skipped as well.
        if (!(source.Distance(t, point) < radius)) {
            continue;
        }
        const TriangleIdentifier identifier(meshData.MeshIdentifier, t);
        if (element->IdentifierMapping.contains(identifier)) {
            continue;
        }
        // The triangle is in the mesh before it is yielded, so the consumer must enter it in
        // IdentifierMapping, or the next stroke would add it again.
        _currentMesh->AddTriangle(identifier, source, _currentColor);
        co_yield identifier;
    }
}

base::Generator<std::optional<TriangleIdentifier>> Spraying::SearchOctree(
    std::shared_ptr<const TriangleOctree> octree, Vector3 point, float radius, MeshRequestResult meshData) {
    const auto& mesh = FirstMesh(meshData);
    SprayedElement* element = ActiveElement();
    if (element == nullptr || _currentMesh == nullptr) {
        co_return;
    }
    // One set of views for the whole search: the items come from this mesh only.
    const SourceViews source(mesh);
    // The items are first-index positions, as in SearchMesh. Painted triangles are dropped before
    // their distance is worked out.
    for (const std::int32_t t : octree->FindPossibleItemsIntersectingBounds(GetBounds(point, radius))) {
        const TriangleIdentifier identifier(meshData.MeshIdentifier, t);
        if (element->IdentifierMapping.contains(identifier)) {
            continue;
        }
        if (source.Distance(t, point) > radius) {
            continue;
        }
        _currentMesh->AddTriangle(identifier, source, _currentColor);
        co_yield identifier;
    }
}

core::Routine Spraying::AddRange(Vector3 point, float radius) {
    SprayedElement* element = ActiveElement();
    if (element == nullptr) {
        co_return;
    }
    if (_currentMesh == nullptr || !_currentMesh->HasFreeVertices()) {
        AddNewMesh();
    }
    // The whole stroke goes into this one mesh, and every map entry it makes names this mesh.
    SprayMeshWrapper* target = _currentMesh;
    const core::OwnerToken alive = lifetimeToken();
    {
        auto found = FindNearByTriangles(point, radius);
        for (auto it = found.begin(); it != found.end(); ++it) {
            if (!*it) {
                co_yield nullptr;
                // During the wait this object may have gone, the element may have been switched or
                // the mesh replaced, and each of these ends the stroke. The token is tested first
                // because the other two tests read members. `element` is compared, not
                // dereferenced.
                if (alive.expired() || ActiveElement() != element || _currentMesh != target) {
                    co_return;
                }
                continue;
            }
            element->IdentifierMapping[**it] = target;
        }
    }
    // Once per stroke, after the search generators have been destroyed with the scope above.
    if (_currentMesh != nullptr) {
        _currentMesh->Recalculate();
    }
}

void Spraying::RemoveRange(const Vector3& point, float radius) {
    SprayedElement* element = ActiveElement();
    if (element == nullptr) {
        return;
    }
    // All wrappers are searched, because neighbouring triangles may lie in different meshes.
    // Erasing the freed identifiers lets those triangles be painted again.
    for (const auto& wrapper : element->MeshWrappers()) {
        for (const TriangleIdentifier& freed : wrapper->RemoveRange(point, radius)) {
            element->IdentifierMapping.erase(freed);
        }
    }
    // Must wait until the loop is over, since it removes wrappers from the list being walked.
    Cleanup();
}

void Spraying::Cleanup() {
    if (SprayedElement* element = ActiveElement()) {
        if (element->RemoveEmptyWrappers(_currentMesh)) {
            // The wrapper has just been destroyed; with null here the next AddRange creates a new
            // mesh.
            _currentMesh = nullptr;
        }
    }
}

void Spraying::AddNewMesh() {
    SprayedElement* element = ActiveElement();
    if (element == nullptr) {
        return;
    }
    // The element owns the wrapper and _currentMesh only borrows it, so it must be cleared
    // whenever that wrapper is removed.
    _currentMesh =
        &element->AddMeshWrapper(std::make_unique<SprayMeshWrapper>(&sceneObject(), _sprayingMaterial));
}

}  // namespace qzr::tools::spraying
