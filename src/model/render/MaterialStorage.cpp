#include "model/render/MaterialStorage.h"

#include "engine/render/Material.h"

namespace qzr::model {

MaterialStorage::MaterialStorage()
    : _opaque(std::make_shared<engine::Material>("Custom/SpecularWithoutCulling")),
      _transparent(std::make_shared<engine::Material>("Custom/SpecularTransparentWithoutCulling")) {
    _opaque->SetInt("UseMaterialColor", 1);
    _transparent->SetInt("UseMaterialColor", 1);
}

std::shared_ptr<engine::Material> MaterialStorage::GetMaterialByColor(const math::types::Color& color) const {
    return color.a == 1.0F ? _opaque : _transparent;
}

}  // namespace qzr::model
