#include "tools/spraying/SprayedElement.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"
#include "interaction/camera/ViewRaycast.h"

namespace qzr::tools::spraying {

SprayedElement::SprayedElement() : _uid(core::Guid::NewGuid()) {}

SprayedElement::~SprayedElement() {
    Dispose();
}

SprayMeshWrapper& SprayedElement::AddMeshWrapper(std::unique_ptr<SprayMeshWrapper> wrapper) {
    if (engine::SceneObject* go = wrapper->Go()) {
        go->SetActive(_shown);
    }
    _meshWrappers.push_back(std::move(wrapper));
    return *_meshWrappers.back();
}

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

void SprayedElement::SetColor(const math::types::Color32& color) {
    _color = color;
    for (const auto& wrapper : _meshWrappers) {
        wrapper->ChangeColor(color);
    }
    interaction::RequestResponsiveScreenUpdate();
}

void SprayedElement::SetActive(bool active) {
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

void SprayedElement::Dispose() {
    for (const auto& wrapper : _meshWrappers) {
        wrapper->Dispose();
    }
    _meshWrappers.clear();
    IdentifierMapping.clear();
}

}  // namespace qzr::tools::spraying
