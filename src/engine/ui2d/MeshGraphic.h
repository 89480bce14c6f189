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
#include "math/types/Color.h"
#include "math/types/Color32.h"
#include "math/types/Vector2.h"

namespace qzr::engine {

// Vertices and triangles collected while a drawable builds its mesh.
struct VertexHelper {
    std::vector<math::types::Vector3> Positions;
    std::vector<math::types::Color32> Colors;
    // Texture coordinates, either none or one per vertex.
    std::vector<math::types::Vector2> UVs;
    std::vector<std::int32_t> Triangles;

    std::int32_t currentVertCount() const { return static_cast<std::int32_t>(Positions.size()); }
    void AddVert(const math::types::Vector2& position, const math::types::Color32& color) {
        Positions.emplace_back(position.x, position.y, 0.0F);
        Colors.push_back(color);
    }
    void AddVert(const math::types::Vector2& position, const math::types::Color32& color,
                 const math::types::Vector2& uv) {
        AddVert(position, color);
        UVs.push_back(uv);
    }
    void AddTriangle(std::int32_t a, std::int32_t b, std::int32_t c) {
        Triangles.insert(Triangles.end(), {a, b, c});
    }
    void Clear() {
        Positions.clear();
        Colors.clear();
        UVs.clear();
        Triangles.clear();
    }
};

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

protected:
    virtual void OnPopulateMesh(VertexHelper& vh) = 0;

private:
    math::types::Color _color = math::types::Color::white;
    std::shared_ptr<Mesh> _mesh = std::make_shared<Mesh>("MeshGraphic");
    VertexHelper _helper;
    bool _dirty = true;
};

}  // namespace qzr::engine
