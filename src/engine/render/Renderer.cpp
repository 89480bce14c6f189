#include "engine/render/Renderer.h"

#include <algorithm>
#include <utility>

#include "engine/render/Material.h"

namespace qzr::engine {

namespace {

std::vector<Renderer*>& Registry() {
    static std::vector<Renderer*> renderers;
    return renderers;
}

}  // namespace

Renderer::Renderer() {
    Registry().push_back(this);
}

Renderer::~Renderer() {
    auto& renderers = Registry();
    renderers.erase(std::remove(renderers.begin(), renderers.end(), this), renderers.end());
}

const std::vector<Renderer*>& Renderer::all() {
    return Registry();
}

bool Renderer::GetCombinablePart(CombinablePart&) {
    return false;
}

void Renderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    _materials = std::move(materials);
    _ownMaterials = false;
}

void Renderer::setSharedMaterial(std::shared_ptr<Material> material) {
    if (_materials.empty()) {
        _materials.push_back(std::move(material));
    } else {
        _materials.front() = std::move(material);
    }
    _ownMaterials = false;
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
    if (!_ownMaterials) {
        for (auto& material : _materials) {
            if (material) {
                material = std::make_shared<Material>(*material);
                material->setName(material->name() + " (Instance)");
            }
        }
        _ownMaterials = true;
    }
    return _materials;
}

std::shared_ptr<Material> Renderer::material() {
    const auto& own = materials();
    return own.empty() ? nullptr : own.front();
}

}  // namespace qzr::engine
