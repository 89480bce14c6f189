#include "engine/resources/Cameras.h"

#include <memory>
#include <utility>

#include "base/Errors.h"
#include "core/services/InstanceLocator.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/IMaterialStorage.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "math/types/Color.h"

namespace qzr::engine {

SceneObject* Cameras::CreateCursorSphere(SceneObject* parentTransform, const math::types::Color32& color,
                                         std::string sphereName) const {
    const IMaterialStorage* storage = core::InstanceLocator::Resolve<IMaterialStorage>();
    if (storage == nullptr) {
        throw base::InvalidOperationError(
            "A cursor sphere needs the material storage, but none is registered.");
    }
    if (DefaultSphere.empty()) {
        throw base::InvalidOperationError(
            "A cursor sphere needs the default sphere template, but none is set.");
    }
    const math::types::Color drawn(color);
    std::shared_ptr<Material> material = storage->GetMaterialByColor(drawn);

    SceneObject* sphere = Templates::Instantiate(DefaultSphere, parentTransform);
    auto* renderer = sphere->GetComponentInChildren<MeshRenderer>(true);
    if (renderer == nullptr) {
        DestroyImmediate(sphere);
        throw base::InvalidOperationError("The default sphere template \"" + DefaultSphere +
                                          "\" has no mesh renderer.");
    }
    sphere->setName(std::move(sphereName));
    // The material is shared by every model mesh of its kind: the colour goes to this renderer only.
    renderer->setSharedMaterial(std::move(material));
    MaterialPropertyBlock properties;
    renderer->GetPropertyBlock(properties);
    properties.SetColor(kMaterialColorProperty, drawn);
    renderer->SetPropertyBlock(properties);
    return sphere;
}

}  // namespace qzr::engine
