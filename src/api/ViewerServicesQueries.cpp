// What ViewerServices reads of the model for the object queries: names, identifiers, bounds, colours,
// attribute values and the snapping geometry of the parts.

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "api/ViewerServices.h"
#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "attributes/keys_and_sets/AttributeLookupGroupLoader.h"
#include "core/jobs/CancellationToken.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "interaction/picking/MeshColliderRepository.h"
#include "interaction/picking/RaycastColliders.h"
#include "interaction/selection/Selection.h"
#include "model/elements/MasterElementStorage.h"
#include "model/meshes/AspectController.h"
#include "model/meshes/MeshRepository.h"
#include "model/render/MeshController.h"

namespace qzr::api {

namespace {

model::elements::MasterElementStorage& Storage(const ViewerModelServices& model) {
    return Required(model.Elements, "No model is loaded");
}

}  // namespace

std::optional<std::vector<std::string>> ViewerServices::AttributeNames(model::AttributeSource source) const {
    auto* keys = Current(_model.AttributeKeys);
    if (keys == nullptr) {
        return std::nullopt;
    }
    attributes::KeyList names;
    try {
        names = (*keys)[source].AllAttributeKeysList();
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
    if (names == nullptr) {
        return std::nullopt;
    }
    return *names;
}

std::optional<std::vector<std::string>> ViewerServices::AspectNames() const {
    const auto* switches = Current(_model.Aspects);
    if (switches == nullptr) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const std::int32_t number : switches->GetAllAspects()) {
        names.push_back(switches->GetAspectName(number));
    }
    return names;
}

std::vector<core::Guid> ViewerServices::SelectedObjects() const {
    const auto* storage = Current(_model.Elements);
    std::vector<core::Guid> uids;
    if (storage == nullptr) {
        return uids;
    }
    // Only model objects; the selection keeps no order, so they come in identifier order.
    for (const ElementIdentifier& id : _selection.SelectedObjectIds()) {
        if (id.Source == model::elements::ElementSource::ThreeD) {
            uids.push_back(storage->GetUid(id));
        }
    }
    std::sort(uids.begin(), uids.end());
    return uids;
}

std::vector<core::Guid> ViewerServices::Uids(const std::vector<ElementIdentifier>& elements) const {
    const model::elements::MasterElementStorage& storage = Storage(_model);
    std::vector<core::Guid> uids;
    uids.reserve(elements.size());
    for (const ElementIdentifier& id : elements) {
        uids.push_back(storage.GetUid(id));
    }
    return uids;
}

std::vector<math::types::Bounds> ViewerServices::BoundsOf(
    const std::vector<ElementIdentifier>& elements) const {
    const model::elements::MasterElementStorage& storage = Storage(_model);
    std::vector<math::types::Bounds> bounds;
    bounds.reserve(elements.size());
    for (const ElementIdentifier& id : elements) {
        bounds.push_back(storage.GetBounds(id));
    }
    return bounds;
}

std::vector<IViewerCommands::ObjectColors> ViewerServices::Colors(
    const std::vector<ElementIdentifier>& elements) const {
    model::elements::MasterElementStorage& storage = Storage(_model);
    const auto& switches = Required(_model.Aspects, "The model has no aspects yet");
    std::vector<ObjectColors> colors;
    for (const ElementIdentifier& id : elements) {
        if (id.Source != model::elements::ElementSource::ThreeD) {
            continue;
        }
        const model::elements::ElementProperties properties =
            storage.GetThreeDElementStorage().GetElementProperties(id);
        ObjectColors object{storage.GetUid(id), {}, properties.GetFilledColor()};
        for (std::int32_t part = 0; part < properties.PartsCount(); ++part) {
            object.PartColors.emplace_back(switches.GetAspectName(properties.GetPartAspect(part)),
                                           properties.GetDefaultPartColor(part));
        }
        colors.push_back(std::move(object));
    }
    return colors;
}

core::Routine ViewerServices::LoadAttributes(
    std::vector<ElementIdentifier> elements, model::AttributeSource source,
    std::function<void(std::vector<std::pair<core::Guid, AttributeValues>>)> onLoaded) {
    auto* jobs = Current(_model.Executor);
    if (jobs == nullptr) {
        throw std::runtime_error("Attributes cannot be loaded now");
    }
    auto result = std::make_shared<attributes::LookupResult>();
    auto loader = std::make_shared<attributes::AttributeLookupGroupLoader>(
        [result](attributes::LookupResult values) { *result = std::move(values); }, std::move(elements),
        source, true, false);
    jobs->EnqueueJob(loader);
    // A plain pointer: g++ 12 destroys the temporaries of a co_yield operand twice.
    co_yield core::WaitUntil{[job = loader.get()] { return job->IsFinished(); }};
    const model::elements::MasterElementStorage& storage = Storage(_model);
    std::vector<std::pair<core::Guid, AttributeValues>> loaded;
    loaded.reserve(result->size());
    for (const auto& [element, table] : *result) {
        AttributeValues values;
        for (const auto& [name, value] : table) {
            values.emplace_back(name, value);
        }
        loaded.emplace_back(storage.GetUid(element), std::move(values));
    }
    onLoaded(std::move(loaded));
}

core::Routine ViewerServices::CollectSnapGeometry(
    std::vector<ElementIdentifier> elements, std::function<void(std::vector<SnapGeometry>)> onCollected) {
    model::elements::MasterElementStorage& storage = Storage(_model);
    auto& meshes = Required(_model.Meshes, "The model's meshes are not there yet");
    auto& colliders = Required(_model.Colliders, "The model cannot be picked yet");
    const std::shared_ptr<model::meshes::MeshRepository> repository = meshes.MeshRepository();
    if (repository == nullptr) {
        throw std::runtime_error("The model's meshes are not there yet");
    }
    // Every part of every object at full detail, asked for at once so that shared node files load once.
    auto requests = std::make_shared<model::streaming::MeshIdentifierSet>();
    std::vector<SnapGeometry> geometry;
    std::unordered_map<ElementIdentifier, std::size_t> slots;
    for (const ElementIdentifier& id : elements) {
        if (id.Source != model::elements::ElementSource::ThreeD || slots.contains(id)) {
            continue;
        }
        const model::elements::ElementProperties properties =
            storage.GetThreeDElementStorage().GetElementProperties(id);
        for (std::int32_t part = 0; part < properties.PartsCount(); ++part) {
            requests->Add(model::streaming::MeshIdentifier(properties.GetPartInfo(part).PartIdentifier(), 0));
        }
        slots.emplace(id, geometry.size());
        geometry.push_back(SnapGeometry{storage.GetUid(id), {}, {}, {}});
    }
    auto cancellation = std::make_shared<core::CancellationToken>();
    auto results = repository->RequestMeshes(requests, cancellation);
    for (const std::optional<model::streaming::MeshRequestResult>& result : results) {
        if (!result) {
            // Not there yet: ask again in the next frame.
            co_yield nullptr;
            continue;
        }
        const auto slot = slots.find(result->MeshIdentifier.PartIdentifier.ElementIdentifier);
        if (slot == slots.end() || result->MeshGroup == nullptr) {
            continue;
        }
        SnapGeometry& target = geometry[slot->second];
        std::optional<std::vector<model::streaming::ShapeWithTransform>> shapes;
        if (result->ShapeDefinitions != nullptr) {
            shapes = model::streaming::ShapeList::Shapes(result->ShapeDefinitions);
        }
        for (const std::shared_ptr<interaction::IRaycastCollider>& collider :
             colliders.GetPartColliders(interaction::ObjectInfo(result->MeshIdentifier.PartIdentifier),
                                        interaction::RaycastMeshData(result->MeshGroup, std::move(shapes)), 0,
                                        interaction::ColliderFilter::All)) {
            if (const auto* point = dynamic_cast<const interaction::PointRaycastCollider*>(collider.get())) {
                target.Points.push_back(point->Position);
            } else if (const auto* edge =
                           dynamic_cast<const interaction::EdgeRaycastCollider*>(collider.get())) {
                target.Edges.push_back(edge->Points);
            } else if (const auto* circle =
                           dynamic_cast<const interaction::CircleRaycastCollider*>(collider.get())) {
                target.Circles.push_back(SnapCircle{circle->Center, circle->Normal, circle->Radius});
            }
        }
    }
    onCollected(std::move(geometry));
}

}  // namespace qzr::api
