#pragma once

// A 2D drawable that builds its own triangle mesh: subclasses fill the vertices and triangles when the mesh
// is asked for, in their current colour, and mark the mesh dirty when what it shows changes. It draws with
// its material (a vertex-colour unlit one unless set) through whichever camera sees its layer, usually
// the orthographic camera of a 2D view.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/VertexHelper.h"
#include "math/types/Color.h"
#include "math/types/Color32.h"
#include "math/types/Vector2.h"

namespace qzr::engine {

class MeshGraphic : public Renderer {
public:
    MeshGraphic();

    const math::types::Color& color() const { return _color; }
    // A new colour rebuilds the mesh (vertex colours carry it).
    void setColor(const math::types::Color& value);

    // The mesh as it stands now, rebuilt first when dirty.
    Mesh& GetMesh();
    void SetVerticesDirty() { _dirty = true; }
    bool isDirty() const { return _dirty; }

    math::types::Bounds bounds() const override;
    void CollectItems(const Camera& camera, std::vector<RenderItem>& items) override;
    // Its vertices, when it has one material and no overrides and its vertices lie in one xy plane; each
    // rebuild of the mesh gives a new version.
    bool GetCombinablePart(CombinablePart& part) override;

protected:
    virtual void OnPopulateMesh(VertexHelper& vh) = 0;

private:
    math::types::Color _color = math::types::Color::white;
    std::shared_ptr<Mesh> _mesh = std::make_shared<Mesh>("MeshGraphic");
    VertexHelper _helper;
    bool _dirty = true;
    std::uint64_t _version = 0;
};

}  // namespace qzr::engine
