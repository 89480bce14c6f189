#pragma once

// Holds the mesh that the object's MeshRenderer draws.

#include <memory>

#include "engine/scene/Component.h"

namespace qzr::engine {

class Mesh;

class MeshFilter : public Component {
public:
    const std::shared_ptr<Mesh>& sharedMesh() const { return _mesh; }
    void setSharedMesh(std::shared_ptr<Mesh> mesh) { _mesh = std::move(mesh); }

private:
    std::shared_ptr<Mesh> _mesh;
};

}  // namespace qzr::engine
