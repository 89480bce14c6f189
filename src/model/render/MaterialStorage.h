#pragma once

#include <memory>

#include "engine/resources/IMaterialStorage.h"
#include "math/types/Color.h"

namespace qzr::engine {
class Material;
}

namespace qzr::model {

// The two materials every model mesh is drawn with. Both take their colour from the mesh's own
// material colour, so one opaque and one transparent material serve the whole model.
class MaterialStorage final : public engine::IMaterialStorage {
public:
    MaterialStorage();

    std::shared_ptr<engine::Material> GetMaterialByColor(const math::types::Color& color) const override;

    const std::shared_ptr<engine::Material>& Opaque() const { return _opaque; }
    const std::shared_ptr<engine::Material>& Transparent() const { return _transparent; }

private:
    std::shared_ptr<engine::Material> _opaque;
    std::shared_ptr<engine::Material> _transparent;
};

}  // namespace qzr::model
