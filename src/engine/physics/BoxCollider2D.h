#pragma once

#include "engine/physics/Collider2D.h"

namespace qzr::engine {

// A rectangle of `size` centred on the offset.
class BoxCollider2D final : public Collider2D {
public:
    math::types::Vector2 size = math::types::Vector2::one;

protected:
    std::vector<math::types::Vector2> localOutline() const override;
};

}  // namespace qzr::engine
