#pragma once

// The base of the components that draw: their materials (shared, or instances of their own), the
// per-renderer overrides, and the draw items a camera collects from them.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/MaterialPropertyBlock.h"
#include "engine/scene/Component.h"
#include "math/types/Bounds.h"
#include "math/types/Matrix4x4.h"

namespace qzr::engine {

class Camera;
class Material;
class Mesh;
struct VertexHelper;

// One sub-mesh to draw with one material.
struct RenderItem {
    Mesh* mesh = nullptr;
    std::int32_t subMesh = 0;
    Material* material = nullptr;
    math::types::Matrix4x4 matrix = math::types::Matrix4x4::identity;
    const MaterialPropertyBlock* overrides = nullptr;
};

// What a renderer gives to be drawn inside a combined mesh with its neighbours (see CombinedDraws.h): its
// vertices and triangles in its object space, its material, and a number that changes whenever those
// vertices change (no two versions of any renderers are equal).
struct CombinablePart {
    const VertexHelper* geometry = nullptr;
    Material* material = nullptr;
    std::uint64_t version = 0;
};

class Renderer : public Component {
public:
    ~Renderer() override;

    // Sub-mesh i draws with material i; sub-meshes without a material are not drawn.
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return _materials; }
    void setSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    std::shared_ptr<Material> sharedMaterial() const {
        return _materials.empty() ? nullptr : _materials.front();
    }
    void setSharedMaterial(std::shared_ptr<Material> material);
    // The renderer's own copies of its materials, made on first call; changing them changes only this
    // renderer.
    const std::vector<std::shared_ptr<Material>>& materials();
    std::shared_ptr<Material> material();

    // Values that override the materials' for this renderer only (copied in).
    void SetPropertyBlock(const MaterialPropertyBlock& properties) { _overrides = properties; }
    void GetPropertyBlock(MaterialPropertyBlock& properties) const { properties = _overrides; }
    bool hasPropertyBlock() const { return !_overrides.isEmpty(); }

    bool castShadows() const { return _castShadows; }
    void setCastShadows(bool value) { _castShadows = value; }
    bool receiveShadows() const { return _receiveShadows; }
    void setReceiveShadows(bool value) { _receiveShadows = value; }

    // Bounds in world space, for culling.
    virtual math::types::Bounds bounds() const = 0;
    // Adds what this renderer draws for the camera.
    virtual void CollectItems(const Camera& camera, std::vector<RenderItem>& items) = 0;

    // Fills `part` and returns true when what this renderer draws now may go into a combined mesh: one
    // sub-mesh, one material, no overrides, flat in its object's xy plane. The others return false.
    virtual bool GetCombinablePart(CombinablePart& part);

    // Every renderer that exists, in creation order.
    static const std::vector<Renderer*>& all();

protected:
    Renderer();
    const MaterialPropertyBlock& overrides() const { return _overrides; }

private:
    std::vector<std::shared_ptr<Material>> _materials;
    bool _ownMaterials = false;
    MaterialPropertyBlock _overrides;
    bool _castShadows = true;
    bool _receiveShadows = true;
};

}  // namespace qzr::engine
