/*
 * Holds one spraying as an ordered list of spray meshes plus a map from painted triangle to mesh,
 * and converts it to and from a descriptor that bundles triangle indices by source mesh. Attribute
 * edits reach the element through change subscriptions that call its setters, and Refresh carries
 * the element's values back silently. Serialize takes the triangles from the kept descriptor until
 * meshes have been built or painted, and from the spray meshes afterwards. Deserialize goes the
 * other way as a coroutine that gives up frames while meshes load, so it checks the element's
 * lifetime token after each wait. Triangles it cannot place are set aside and appended by the next
 * Serialize.
 */
#include "tools/spraying/SprayedElement.h"

#include <algorithm>
#include <exception>
#include <map>
#include <unordered_map>

#include "attributes/changeable/ChangeableAttributeRepository.h"
#include "attributes/changeable/ElementAttributeStore.h"
#include "attributes/custom/CodeList.h"
#include "attributes/custom/CustomAttributeStore.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Extensions.h"
#include "engine/render/Material.h"
#include "engine/scene/SceneObject.h"
#include "interaction/camera/ViewRaycast.h"
#include "tools/spraying/Spraying.h"

namespace qzr::tools::spraying {

using model::streaming::MeshIdentifier;
using model::streaming::MeshRequestResult;
using model::streaming::PartIdentifier;

// ---------------------------------------------------------------------------------------------------------
// The attributes

SprayingAttributes::SprayingAttributes(SprayedElement& element) : _element(element) {
    attributes::ElementAttributeStore& store = *element.AttributeStore();
    _triangleCount = &store.CreateAttribute(TriangleCountKey);
    // The definition is edited as a local copy, so the changes count only once SetDefinition hands
    // them back.
    attributes::CustomAttributeDefinition count = _triangleCount->Definition();
    count.Mode = attributes::CustomAttributeDataType::Numeric;
    count.ReadOnly = true;
    _triangleCount->SetDefinition(count);
    _triangleCount->SetDeletable(false);
    // Serialize leaves out attributes marked this way: the count is derived from the spray meshes
    // and Refresh can work it out again at any time.
    _triangleCount->SetSerializeDisabled(true);

    _name = &store.CreateAttribute(NameKey);
    // A cleared value arrives as nullopt and becomes an empty name. SetDisplayName rejects that as
    // blank but still refreshes, which puts the kept name back into the attribute.
    _name->ValueChanged().Subscribe([this](const std::optional<std::string>& value) {
        _element.SetDisplayName(value.value_or(std::string()));
    });

    _clipping = &store.CreateAttribute(ClippingKey);
    auto modes = std::make_shared<attributes::CodeList>(ClippingKey);
    for (const std::string& name : LaserscanClippingModeNames()) {
        modes->Add(name)->Key = name;
    }
    attributes::CustomAttributeDefinition clipping = _clipping->Definition();
    clipping.Mode = attributes::CustomAttributeDataType::CodeList;
    clipping.CodeList = modes;
    _clipping->SetDefinition(clipping);
    _clipping->SetDeletable(false);
    _clipping->ValueChanged().Subscribe([this](const std::optional<std::string>& value) {
        // Text that names no mode leaves the element's mode as it was.
        if (const auto mode = ParseLaserscanClippingMode(value.value_or(std::string()))) {
            _element.SetLaserscanClippingMode(*mode);
        }
    });
    // Has to come last, because Refresh writes through all three provider pointers.
    Refresh();
}

// The silent setter matters here: SetDisplayName ends in this method, so a write that raised
// ValueChanged would re-enter SetDisplayName through the name subscription.
void SprayingAttributes::Refresh() {
    _triangleCount->SetValueSilently(std::to_string(_element.TriangleCount()));
    _name->SetValueSilently(_element.DisplayName());
    _clipping->SetValueSilently(ToString(_element.LaserscanClippingMode()));
}

// ---------------------------------------------------------------------------------------------------------
// The element

SprayedElement::SprayedElement() : _uid(core::Guid::NewGuid()), _version(core::Guid::NewGuid()) {}

SprayedElement::SprayedElement(const core::Guid& uid, const core::Guid& version,
                               tools::spraying::LaserscanClippingMode clippingMode, bool forceNewVersion)
    : _uid(uid), _version(version), _clippingMode(clippingMode) {
    // An empty version in the data is replaced even when no new one was asked for, so an element
    // made here starts with a fresh version in that case.
    if (forceNewVersion || _version.IsEmpty()) {
        UpdateVersion();
    }
}

// The repository is held as a raw pointer, so it must outlive the element unless
// ReleaseAttributeStore was called earlier.
SprayedElement::~SprayedElement() {
    Dispose();
    ReleaseAttributeStore();
}

// May be called again: the former store is unregistered and dropped first. Id has to be set
// beforehand because the new store is made with it.
void SprayedElement::InitializeAttributes(attributes::ChangeableAttributeRepository& repository,
                                          const std::string& displayName) {
    ReleaseAttributeStore();
    _attributeRepository = &repository;
    _attributeStore = std::make_unique<attributes::ElementAttributeStore>(repository, Id);
    _attributeStore->RegisterToRepository();
    // The store must already be in place, since the SprayingAttributes constructor dereferences
    // AttributeStore().
    _attributes = std::make_unique<SprayingAttributes>(*this);
    SetDisplayName(displayName);
    _attributeStore->RegisterToRepository();
    // No model is passed, so triangles already in spray meshes would be bundled under an empty
    // GUID; call this before painting. An element with a descriptor but no built meshes simply
    // carries its saved bundles over.
    _descriptor = Serialize(nullptr);
}

// The order matters: SprayingAttributes holds raw pointers obtained from the store, so it goes
// first, and the repository must be told while the store still exists. A second call finds null
// pointers and does nothing.
void SprayedElement::ReleaseAttributeStore() {
    _attributes.reset();
    if (_attributeStore && _attributeRepository != nullptr) {
        _attributeRepository->Unregister(*_attributeStore);
    }
    _attributeStore.reset();
    _attributeRepository = nullptr;
}

void SprayedElement::RefreshAttributes() {
    if (_attributes) {
        _attributes->Refresh();
    }
}

void SprayedElement::SetDisplayName(const std::string& name) {
    if (!core::Extensions::IsNullOrWhiteSpace(std::string_view(name)) && name != _name) {
        // Name and version are both new by the time the OnNameChanged listeners run.
        _name = name;
        UpdateVersion();
        OnNameChanged.Invoke(name);
    }
    RefreshAttributes();
}

void SprayedElement::SetLaserscanClippingMode(tools::spraying::LaserscanClippingMode mode) {
    if (mode != _clippingMode) {
        _clippingMode = mode;
        UpdateVersion();
    }
}

// The list owns wrappers through unique_ptr, so the returned reference and the raw pointers in
// IdentifierMapping stay valid when the vector grows. A new mesh takes over the current
// visibility, so painting into a hidden element shows nothing.
SprayMeshWrapper& SprayedElement::AddMeshWrapper(std::unique_ptr<SprayMeshWrapper> wrapper) {
    if (engine::SceneObject* go = wrapper->Go()) {
        go->SetActive(_shown);
    }
    // From here on Serialize reads the triangles from the wrappers instead of the descriptor.
    _meshesBuilt = true;
    _meshWrappers.push_back(std::move(wrapper));
    return *_meshWrappers.back();
}

// `kept` is only compared, not spared: on true the caller holds a dangling pointer and must drop
// it. With wrappers A (empty), B (empty) and C (filled) and `kept` = B, only C remains and the
// result is true. IdentifierMapping is not touched, so entries of freed triangles must be erased
// by the caller.
bool SprayedElement::RemoveEmptyWrappers(const SprayMeshWrapper* kept) {
    bool removedKept = false;
    std::erase_if(_meshWrappers, [&](const std::unique_ptr<SprayMeshWrapper>& wrapper) {
        if (!wrapper->IsEmpty()) {
            return false;
        }
        removedKept = removedKept || wrapper.get() == kept;
        wrapper->Dispose();
        return true;
    });
    return removedKept;
}

std::size_t SprayedElement::TriangleCount() const {
    std::size_t count = 0;
    for (const auto& wrapper : _meshWrappers) {
        count += wrapper->TriangleCount();
    }
    return count;
}

// The version is renewed even if the colour is the same; Spraying::SetColor filters out equal
// colours before it calls this.
void SprayedElement::SetColor(const math::types::Color32& color) {
    _color = color;
    for (const auto& wrapper : _meshWrappers) {
        wrapper->ChangeColor(color);
    }
    interaction::RequestResponsiveScreenUpdate();
    UpdateVersion();
}

void SprayedElement::SetActive(bool active) {
    // Remembered so that AddMeshWrapper can give the same state to meshes added later.
    _shown = active;
    for (const auto& wrapper : _meshWrappers) {
        if (engine::SceneObject* go = wrapper->Go()) {
            go->SetActive(active);
        }
    }
}

math::types::Bounds SprayedElement::GetBounds() const {
    if (_meshWrappers.empty()) {
        return math::types::Bounds();
    }
    // The union starts from the first real box, because starting from the zero box would pull the
    // origin in: a lone box from 10 to 12 would come out as 0 to 12.
    math::types::Bounds bounds = _meshWrappers.front()->CalculateBounds();
    for (std::size_t i = 1; i < _meshWrappers.size(); ++i) {
        bounds.Encapsulate(_meshWrappers[i]->CalculateBounds());
    }
    return bounds;
}

std::vector<TriangleIdentifier> SprayedElement::GetIdentifiers() const {
    std::vector<TriangleIdentifier> result;
    for (const auto& wrapper : _meshWrappers) {
        const auto identifiers = wrapper->Identifiers();
        result.insert(result.end(), identifiers.begin(), identifiers.end());
    }
    return result;
}

// The map holds raw pointers into the list, so both are emptied together. _meshesBuilt stays as it
// is: after this alone, an element that had been built serializes no painted triangles besides the
// unresolved ones.
void SprayedElement::Dispose() {
    for (const auto& wrapper : _meshWrappers) {
        wrapper->Dispose();
    }
    _meshWrappers.clear();
    IdentifierMapping.clear();
}

void SprayedElement::DropRebuiltMeshes() {
    Dispose();
    // These bundles were set aside from the descriptor, which supplies the saved triangles again
    // once the flag below is false.
    _unresolvedBundles.clear();
    _meshesBuilt = false;
}

namespace {
// Yields the empty GUID without a model, for an element that is not ThreeD, and for an id outside
// 0 to ElementsCount() - 1. Callers therefore group all such triangles under one empty GUID.
core::Guid UidOf(const model::elements::ElementStorage* model, const model::elements::ElementIdentifier& id) {
    if (model == nullptr || id.Source != model::elements::ElementSource::ThreeD || id.Id() < 0 ||
        id.Id() >= model->ElementsCount()) {
        return core::Guid();
    }
    return model->GetUid(id.Id());
}
}  // namespace

std::vector<std::pair<core::Guid, std::vector<TriangleIdentifier>>> SprayedElement::GetGuidMapping(
    const model::elements::ElementStorage& model) const {
    std::vector<std::pair<core::Guid, std::vector<TriangleIdentifier>>> mapping;
    // Maps each GUID to its slot in `mapping`, which keeps the order of first appearance.
    // Triangles of elements A, B, A give A slot 0 and B slot 1, and the third triangle joins the
    // first in slot 0.
    std::map<core::Guid, std::size_t> at;
    for (const TriangleIdentifier& id : GetIdentifiers()) {
        const core::Guid uid = UidOf(&model, id.Request.PartIdentifier.ElementIdentifier);
        const auto [it, added] = at.emplace(uid, mapping.size());
        if (added) {
            mapping.emplace_back(uid, std::vector<TriangleIdentifier>{});
        }
        mapping[it->second].second.push_back(id);
    }
    return mapping;
}

// Runs lazily, so the element and `model` must stay alive and unchanged while the sequence is
// being walked.
base::Generator<SprayingExportObject> SprayedElement::ExportMeshes(
    const model::elements::ElementStorage* model) const {
    if (model == nullptr) {
        co_return;
    }
    for (auto& [uid, triangles] : GetGuidMapping(*model)) {
        std::vector<math::Vector3D> vertices;
        std::vector<math::Vector3D> normals;
        std::vector<std::int32_t> indices;
        std::vector<math::types::Color32> colors;
        vertices.reserve(triangles.size() * 3);
        normals.reserve(triangles.size() * 3);
        indices.reserve(triangles.size() * 3);
        colors.reserve(triangles.size() * 3);
        for (const TriangleIdentifier& id : triangles) {
            const auto wrapper = IdentifierMapping.find(id);
            if (wrapper == IdentifierMapping.end() || wrapper->second == nullptr) {
                continue;
            }
            const SprayingTriangle triangle = wrapper->second->ExportTriangle(id);
            for (const auto& [vertex, normal] : {std::pair{triangle.VertexA, triangle.NormalA},
                                                 std::pair{triangle.VertexB, triangle.NormalB},
                                                 std::pair{triangle.VertexC, triangle.NormalC}}) {
                // The index is taken before the vertex is pushed and so equals its position: the
                // second triangle gets 3, 4 and 5. No vertices are shared between triangles, which
                // lets each corner keep its own normal and colour.
                indices.push_back(static_cast<std::int32_t>(vertices.size()));
                vertices.push_back(vertex);
                normals.push_back(normal);
                colors.push_back(triangle.Color);
            }
        }
        // Yielded from a named object: the compiler destroyed a braced temporary of the yield expression
        // twice, releasing the mesh once too often.
        SprayingExportObject exported{
            uid, std::make_shared<const math::PseudoMesh>(std::move(vertices), std::move(indices),
                                                          std::move(normals), std::move(colors))};
        co_yield std::move(exported);
    }
}

SprayingDescriptor SprayedElement::Serialize(const model::elements::ElementStorage* model) {
    std::vector<BundledSprayingData> bundles;
    if (!_meshesBuilt && _descriptor) {
        // Never built: the saved triangles are still those read.
        bundles = _descriptor->BundledData;
    } else {
        // One bundle per source mesh, in order of first appearance. Triangles 0 and 6 of mesh M
        // and 3 of mesh N give a bundle for M with 0 and 6 and one for N with 3.
        std::unordered_map<MeshIdentifier, std::size_t> at;
        for (const TriangleIdentifier& id : GetIdentifiers()) {
            const auto [it, added] = at.emplace(id.Request, bundles.size());
            if (added) {
                bundles.push_back(
                    BundledSprayingData{UidOf(model, id.Request.PartIdentifier.ElementIdentifier),
                                        id.Request.Lod,
                                        id.Request.PartIdentifier.PartId,
                                        {}});
            }
            bundles[it->second].Indices.push_back(id.TriangleIndex);
        }
        // Appended as separate bundles, so a source mesh can occur twice in the result: once with
        // its drawn triangles and once with those set aside.
        bundles.insert(bundles.end(), _unresolvedBundles.begin(), _unresolvedBundles.end());
    }
    std::vector<std::pair<std::string, std::string>> attributes;
    if (_attributeStore) {
        for (const auto& [key, provider] : _attributeStore->Attributes()) {
            if (provider && !provider->SerializeDisabled()) {
                // An attribute without a value is saved as an empty string.
                attributes.emplace_back(key, provider->Value().value_or(std::string()));
            }
        }
    }
    SprayingDescriptor descriptor{
        _version, _uid, _name, _color, _clippingMode, std::move(attributes), std::move(bundles)};
    // The kept copy is what Deserialize reads, and what Serialize falls back on after
    // DropRebuiltMeshes.
    _descriptor = descriptor;
    return descriptor;
}

// Works in four steps: turn saved GUIDs into element ids, collect meshes already loaded, request
// the others and wait, then place the triangles. What fails in the first or last step goes to
// _unresolvedBundles.
core::Routine SprayedElement::Deserialize(engine::SceneObject* parent,
                                          std::shared_ptr<engine::Material> material,
                                          const SprayingServices& given, std::function<void(bool)> callback) {
    // The body runs from the first step on: keep what it needs.
    const SprayingServices services = given;
    const engine::Ref<engine::SceneObject> parentRef = parent;
    const core::OwnerToken alive = LifetimeToken();
    bool success = false;
    if (services.ShowLoading) {
        services.ShowLoading("Load spraying...");
    }
    try {
        co_yield nullptr;
        // The element may have been destroyed while the routine was suspended, so no member may be
        // touched before this check.
        if (alive.expired()) {
            co_return;
        }
        Dispose();
        _unresolvedBundles.clear();
        // A copy, so a SetDescriptor or Serialize during the waits below does not change what is
        // being rebuilt.
        const SprayingDescriptor descriptor = _descriptor.value_or(SprayingDescriptor{});
        std::vector<TriangleIdentifier> toLoad;
        for (const BundledSprayingData& bundle : descriptor.BundledData) {
            model::elements::ElementIdentifier element;
            if (!services.ElementStorage ||
                !services.ElementStorage->TryGetElementStorageIdentifier(bundle.Uid, element)) {
                _unresolvedBundles.push_back(bundle);
                continue;
            }
            const MeshIdentifier mesh(PartIdentifier(element, bundle.PartId), bundle.Lod);
            for (const std::int32_t index : bundle.Indices) {
                toLoad.emplace_back(mesh, index);
            }
        }
        auto wanted = std::make_shared<model::streaming::MeshIdentifierSet>();
        std::unordered_map<MeshIdentifier, MeshRequestResult> loaded;
        for (const TriangleIdentifier& id : toLoad) {
            // `toLoad` has an entry per triangle; this check makes triangles of the same mesh
            // share one lookup and one request.
            if (loaded.contains(id.Request) || wanted->Contains(id.Request)) {
                continue;
            }
            if (auto mesh = services.LoadedMesh ? services.LoadedMesh(id.Request) : std::nullopt) {
                loaded.emplace(id.Request, std::move(*mesh));
            } else {
                wanted->Add(id.Request);
            }
        }
        // Fixed before any answer arrives. With 2 meshes loaded and 3 wanted it is 5; the progress
        // is reported before each answer is stored, so it runs 0.4, 0.6, 0.8.
        const std::size_t expected = loaded.size() + wanted->Count();
        if (!wanted->Empty() && services.RequestMeshes) {
            auto answers = services.RequestMeshes(wanted, std::make_shared<core::CancellationToken>());
            for (auto it = answers.begin(); it != answers.end(); ++it) {
                // An empty answer means nothing has arrived yet: give up one frame, then ask
                // again.
                if (!*it) {
                    co_yield nullptr;
                    if (alive.expired()) {
                        co_return;
                    }
                    continue;
                }
                if (services.LoadingProgress && expected > 0) {
                    services.LoadingProgress(static_cast<float>(loaded.size()) /
                                             static_cast<float>(expected));
                }
                loaded.emplace((*it)->MeshIdentifier, **it);
            }
        }
        // Finds the bundle for a skipped triangle by GUID, Lod and part. Slots count from the
        // current size, so with two bundles already set aside the first skipped mesh gets slot 2.
        // Slots stay valid because the list only grows from here.
        std::map<std::pair<core::Guid, std::pair<std::int32_t, std::int32_t>>, std::size_t> skipped;
        const auto skip = [&](const TriangleIdentifier& id) {
            const core::Guid uid =
                UidOf(services.ElementStorage.get(), id.Request.PartIdentifier.ElementIdentifier);
            const auto key =
                std::make_pair(uid, std::make_pair(id.Request.Lod, id.Request.PartIdentifier.PartId));
            const auto [at, added] = skipped.emplace(key, _unresolvedBundles.size());
            if (added) {
                _unresolvedBundles.push_back(
                    BundledSprayingData{uid, id.Request.Lod, id.Request.PartIdentifier.PartId, {}});
            }
            _unresolvedBundles[at->second].Indices.push_back(id.TriangleIndex);
        };
        SprayMeshWrapper* current = nullptr;
        for (const TriangleIdentifier& id : toLoad) {
            const auto found = loaded.find(id.Request);
            const auto* group = found != loaded.end() ? found->second.MeshGroup.get() : nullptr;
            const auto* mesh =
                group != nullptr && !group->Meshes().empty() ? group->Meshes()[0].get() : nullptr;
            // A mesh that did not come, or a bad file naming triangles its mesh lacks: the triangles are
            // kept for the next save, not drawn.
            if (mesh == nullptr || id.TriangleIndex < 0 || id.TriangleIndex % 3 != 0 ||
                id.TriangleIndex + 2 >= mesh->Indices()->Count() || IdentifierMapping.contains(id)) {
                // For a mesh with 9 indices, 0, 3 and 6 pass. Index 7 is no multiple of 3, and 9
                // would need index 11. A triangle listed twice is drawn once, and its repeat lands
                // here.
                skip(id);
                continue;
            }
            if (current == nullptr || !current->HasFreeVertices()) {
                current = &AddMeshWrapper(std::make_unique<SprayMeshWrapper>(parentRef.Get(), material));
            }
            current->AddTriangle(*mesh, id, _color);
            IdentifierMapping[id] = current;
        }
        // Needed even if no wrapper was made: when every triangle was skipped, Serialize must take
        // them from _unresolvedBundles.
        _meshesBuilt = true;
        // Done once per mesh after all triangles are in, rather than after each one.
        for (const auto& wrapper : _meshWrappers) {
            wrapper->Recalculate();
        }
        success = true;
    } catch (const std::exception& e) {
        core::Logger().LogError(std::string("The spraying could not be rebuilt: ") + e.what());
    }
    // Reached after success and after a caught exception alike, so the callback hears false when
    // the rebuild threw.
    if (services.HideLoading) {
        services.HideLoading();
    }
    if (callback) {
        callback(success);
    }
}

}  // namespace qzr::tools::spraying
