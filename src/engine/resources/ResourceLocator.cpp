#include "engine/resources/ResourceLocator.h"

#include "engine/render/Light.h"
#include "engine/render/Material.h"

namespace qzr::engine {

namespace {

// The kept copy, made from the source the first time it is set.
std::shared_ptr<Material> CopyOnFirstUse(std::shared_ptr<Material>& copy,
                                         const std::shared_ptr<Material>& source) {
    if (copy == nullptr && source != nullptr) {
        copy = std::make_shared<Material>(*source);
    }
    return copy;
}

}  // namespace

Light* ResourceLocator::ShapeRendererResources::MainLight() {
    return _mainLight.Get();
}

std::shared_ptr<Material> ResourceLocator::ShapeRendererResources::OpaqueMaterialInstance() {
    return CopyOnFirstUse(_opaqueMaterialInstance, OpaqueMaterial);
}

std::shared_ptr<Material> ResourceLocator::ShapeRendererResources::TransparentMaterialInstance() {
    return CopyOnFirstUse(_transparentMaterialInstance, TransparentMaterial);
}

std::shared_ptr<Material> ResourceLocator::SkyboxResources::SkyboxGPSInstance() {
    return CopyOnFirstUse(_skyboxGPSInstance, SkyboxGPSMaterial);
}

ResourceLocator& ResourceLocator::Instance() {
    static ResourceLocator instance;
    return instance;
}

void ResourceLocator::Clear() {
    *this = ResourceLocator();
}

}  // namespace qzr::engine
