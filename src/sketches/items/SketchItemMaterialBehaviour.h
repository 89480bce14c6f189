#pragma once

// The colour of one render object of a sketch item: the standard behaviour, the variant of imported models
// whose template keeps some of colour, material or transparency fixed, and the stand-in for objects that
// never change colour.

#include <memory>
#include <optional>

#include "math/types/Color.h"
#include "sketches/items/ISketchItemMaterialBehaviour.h"

namespace qzr::engine {
class IMaterialStorage;
class Material;
class Mesh;
class Renderer;
}  // namespace qzr::engine

namespace qzr::sketches::items {

class SketchItemMaterialBehaviour : public ISketchItemMaterialBehaviour {
public:
    static constexpr math::types::Color kDefaultColor{0.5F, 0.5F, 0.5F, 1.0F};
    static constexpr math::types::Color kBackupColor{0.0F, 1.0F, 1.0F, 1.0F};
    // The shader property that carries each renderer's colour.
    static constexpr const char* kColorProperty = "_MaterialColor";
    static constexpr const char* kShaderColorProperty = "_Color";

    // The storage of the shared opaque and transparent materials; without one the renderer keeps its
    // material and only its colour property changes.
    void setMaterialStorage(const engine::IMaterialStorage* storage) { _materialStorage = storage; }

    math::types::Color CurrentColor() const override { return _currentColor; }
    math::types::Color DefaultColor() const { return _defaultColor; }
    math::types::Color BackupColor() const { return _backupColor; }
    void ChangeOpacity(float opacity) override;
    void OverwriteBackupColor(const std::optional<math::types::Color>& color, bool keepOpacity) override;
    void ResetTemporaryColor() override;
    void SetColor(const std::optional<math::types::Color>& color, bool keepOpacity) override;
    void SetTemporaryColor(const math::types::Color& color) override;

    virtual void ChangeMaterial();
    virtual void SetMaterial(float opacity);
    // Sets the material, then gives every vertex of the drawn mesh the colour. The cached mesh is shared by
    // every solid of the same shape, so the colours go into a copy of it that this object alone draws; a new
    // mesh of the object (a changed shape) gets them too.
    virtual void ApplyColorAsVertexColors(const math::types::Color& color);

    // The mesh of the object's shape (the shared one, also while a coloured copy is drawn).
    void SetMesh(std::shared_ptr<engine::Mesh> mesh);
    const std::shared_ptr<engine::Mesh>& MeshOfBehaviour() const { return _mesh; }
    // The object's own coloured copy; null while it draws the shared mesh.
    const std::shared_ptr<engine::Mesh>& VertexColoredMesh() const { return _coloredMesh; }
    void ChangeDefaultColor(const math::types::Color& color) { _defaultColor = color; }

protected:
    void Awake() override;
    engine::Renderer* RendererOfObject() const;
    // Stores the colour and shows it.
    void ApplyCurrentColor(const math::types::Color& color);
    // The copy of the shape's mesh with every vertex in the colour, drawn by this object's mesh filter.
    void PaintVertexColors(const math::types::Color& color);
    const engine::IMaterialStorage* MaterialStorage() const { return _materialStorage; }

    std::shared_ptr<engine::Material> _opaqueMaterial;

private:
    const engine::IMaterialStorage* _materialStorage = nullptr;
    math::types::Color _defaultColor = kDefaultColor;
    math::types::Color _backupColor = kBackupColor;
    math::types::Color _currentColor{0.0F, 0.0F, 0.0F, 0.0F};
    std::shared_ptr<engine::Mesh> _mesh;
    std::shared_ptr<engine::Mesh> _coloredMesh;
    std::optional<math::types::Color> _vertexColor;
};

// An imported model's behaviour: its template may hold its colour, its material or its transparency fixed,
// and may bring its own opaque and transparent materials.
class CustomSketchItemMaterialBehaviour final : public SketchItemMaterialBehaviour {
public:
    bool ColorConsistent = false;
    bool MaterialConsistent = false;
    bool TransperancyConsistent = false;
    std::shared_ptr<engine::Material> AlternateTransparentMaterial;
    std::shared_ptr<engine::Material> AlternateOpaqueMaterial;

    void SetColor(const std::optional<math::types::Color>& color, bool keepOpacity) override;
    void OverwriteBackupColor(const std::optional<math::types::Color>& color, bool keepOpacity) override;
    void SetTemporaryColor(const math::types::Color& color) override;
    void ResetTemporaryColor() override;
    void ChangeOpacity(float opacity) override;
    void ChangeMaterial() override;
    void SetMaterial(float opacity) override;
    void ApplyColorAsVertexColors(const math::types::Color& color) override;
};

// A symbol's marker (a connector, point or operator): once fixed, it keeps its colour whatever the item's
// colour and selection, and the item's colour is not read from it.
class MarkerMaterialBehaviour final : public SketchItemMaterialBehaviour {
public:
    void Fix(const math::types::Color& color);
    bool FollowsItemColor() const override { return !_fixed; }
    void SetColor(const std::optional<math::types::Color>& color, bool keepOpacity) override;
    void OverwriteBackupColor(const std::optional<math::types::Color>& color, bool keepOpacity) override;
    void SetTemporaryColor(const math::types::Color& color) override;
    void ResetTemporaryColor() override;

private:
    bool _fixed = false;
};

// For objects that keep the colour of their material whatever the item does.
class DummySketchItemMaterialBehaviour final : public ISketchItemMaterialBehaviour {
public:
    math::types::Color CurrentColor() const override;
    void ChangeOpacity(float /*opacity*/) override {}
    void OverwriteBackupColor(const std::optional<math::types::Color>& /*color*/,
                              bool /*keepOpacity*/) override {}
    void ResetTemporaryColor() override {}
    void SetColor(const std::optional<math::types::Color>& /*color*/, bool /*keepOpacity*/) override {}
    void SetTemporaryColor(const math::types::Color& /*color*/) override {}
};

}  // namespace qzr::sketches::items
