#pragma once

// A 2D drawable that shows a texture over its whole rectangle, tinted by its colour.

#include <memory>

#include "engine/ui2d/MeshGraphic.h"

namespace qzr::engine {

class Texture2D;

class RawImage final : public MeshGraphic {
public:
    RawImage();

    const std::shared_ptr<Texture2D>& texture() const { return _texture; }
    void setTexture(std::shared_ptr<Texture2D> texture);

protected:
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    std::shared_ptr<Texture2D> _texture;
};

}  // namespace qzr::engine
