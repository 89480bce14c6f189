/*
 * Colours the render object of a sketch item by keeping a current colour and putting it on the
 * renderer. Plain, temporary, reset and opacity changes come together in the virtual SetColor,
 * which stores the colour before SetMaterial shows it through the shared material and the property
 * block. Vertex colours take a separate way, into a copy of the shared mesh. The marker and
 * imported-model variants check their flags first, and because the base calls SetColor and
 * SetMaterial virtually, those checks also act on calls that start in the base.
 */
#include "sketches/items/SketchItemMaterialBehaviour.h"

#include <cstdint>
#include <string>
#include <vector>

#include "core/logging/IDebugLogger.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "engine/resources/IMaterialStorage.h"

namespace qzr::sketches::items {

using math::types::Color;

// A mesh already given through SetMesh wins over the one in the filter. The default and backup
// colours are set anew here, so a default changed before this runs does not last.
void SketchItemMaterialBehaviour::Awake() {
    if (const auto* filter = GetComponent<engine::MeshFilter>(); filter != nullptr && !_mesh) {
        _mesh = filter->sharedMesh();
    }
    _defaultColor = kDefaultColor;
    _backupColor = kBackupColor;
}

engine::Renderer* SketchItemMaterialBehaviour::RendererOfObject() const {
    return GetComponent<engine::Renderer>();
}

// The colour must be stored first: SetMaterial reads _currentColor, not its argument.
void SketchItemMaterialBehaviour::ApplyCurrentColor(const Color& color) {
    _currentColor = color;
    SetMaterial(color.a);
}

// Without a colour the default comes whole, its alpha included, even if keepOpacity is set. With
// (0, 1, 0, 0.9) over a shown alpha of 0.2, keepOpacity gives (0, 1, 0, 0.2).
void SketchItemMaterialBehaviour::SetColor(const std::optional<Color>& color, bool keepOpacity) {
    const Color chosen = color.value_or(_defaultColor);
    const float alpha = color.has_value() && keepOpacity ? _currentColor.a : chosen.a;
    ApplyCurrentColor(Color(chosen.r, chosen.g, chosen.b, alpha));
}

void SketchItemMaterialBehaviour::SetMaterial(float /*opacity*/) {
    auto* renderer = RendererOfObject();
    if (renderer == nullptr) {
        return;
    }
    if (_materialStorage != nullptr) {
        renderer->setSharedMaterial(_materialStorage->GetMaterialByColor(_currentColor));
    }
    // Starts from the block the renderer has now, so that its other properties go back together
    // with the two colours.
    engine::MaterialPropertyBlock block;
    renderer->GetPropertyBlock(block);
    block.SetColor(kColorProperty, _currentColor);
    // The lit shaders of plain mesh renderers take the colour as "_Color".
    block.SetColor(kShaderColorProperty, _currentColor);
    renderer->SetPropertyBlock(block);
}

// Dropping the coloured copy makes the next painting start from the new mesh. The last vertex
// colour is remembered apart from the copy, so a changed shape is painted again at once.
void SketchItemMaterialBehaviour::SetMesh(std::shared_ptr<engine::Mesh> mesh) {
    _mesh = std::move(mesh);
    _coloredMesh.reset();
    if (_vertexColor && _mesh) {
        PaintVertexColors(*_vertexColor);
    }
}

// The painted colour does not become the current colour; the material is set with the one already
// stored.
void SketchItemMaterialBehaviour::ApplyColorAsVertexColors(const Color& color) {
    SetMaterial(_currentColor.a);
    PaintVertexColors(color);
}

void SketchItemMaterialBehaviour::PaintVertexColors(const Color& color) {
    // Remembered before the mesh is checked, so that a colour given too early is painted when
    // SetMesh brings the mesh.
    _vertexColor = color;
    if (!_mesh) {
        return;
    }
    // The copy is built once per mesh; a later colour only rewrites its vertex colours.
    if (!_coloredMesh) {
        if (!_mesh->isReadable()) {
            core::Logger().LogWarning("The vertex colours of " + sceneObject().name() +
                                      " cannot be set: its mesh is no longer readable.");
            return;
        }
        auto copy = std::make_shared<engine::Mesh>(_mesh->name());
        copy->SetVertices(_mesh->vertices());
        copy->SetNormals(_mesh->normals());
        for (std::int32_t sub = 0; sub < _mesh->subMeshCount(); ++sub) {
            const std::vector<std::int32_t> indices = _mesh->GetIndices(sub);
            copy->SetIndices(indices, _mesh->GetTopology(sub), sub, false);
        }
        copy->setBounds(_mesh->bounds());
        _coloredMesh = std::move(copy);
    }
    // One colour for each vertex: a mesh of 24 vertices gets 24 equal entries.
    _coloredMesh->SetColors32(std::vector<math::types::Color32>(
        static_cast<std::size_t>(_coloredMesh->vertexCount()), math::types::Color32(color)));
    if (auto* filter = GetComponentInChildren<engine::MeshFilter>(true)) {
        filter->setSharedMesh(_coloredMesh);
    }
}

// The backup colour stays as it is, so a later reset brings back the backup's red, green and blue
// with the opacity set here.
void SketchItemMaterialBehaviour::ChangeOpacity(float opacity) {
    SetColor(Color(_currentColor.r, _currentColor.g, _currentColor.b, opacity), false);
}

// Asking for the colour already shown leaves the backup alone; otherwise the colour shown until
// now becomes the backup before it is replaced.
void SketchItemMaterialBehaviour::SetTemporaryColor(const Color& color) {
    if (color == _currentColor) {
        return;
    }
    _backupColor = _currentColor;
    SetColor(color, false);
}

// Only red, green and blue return from the backup; the alpha shown now stays. Red at alpha 1, then
// temporary blue, then opacity 0.4 resets to red at 0.4.
void SketchItemMaterialBehaviour::ResetTemporaryColor() {
    if (_currentColor != _backupColor) {
        SetColor(_backupColor, true);
    }
}

// With keepOpacity, the backup and the shown colour each keep their own alpha: a backup at 1 and a
// shown colour at 0.3 take the new red, green and blue but stay at 1 and 0.3. Without a colour
// both become the default.
void SketchItemMaterialBehaviour::OverwriteBackupColor(const std::optional<Color>& color, bool keepOpacity) {
    const Color chosen = color.value_or(_defaultColor);
    _backupColor =
        Color(chosen.r, chosen.g, chosen.b, color.has_value() && keepOpacity ? _backupColor.a : chosen.a);
    SetColor(color, keepOpacity && color.has_value());
}

void SketchItemMaterialBehaviour::ChangeMaterial() {
    if (auto* renderer = RendererOfObject(); renderer != nullptr && _opaqueMaterial) {
        renderer->setSharedMaterial(_opaqueMaterial);
    }
}

// Calls the base SetColor by name, past the override that a fixed marker blocks, so a marker can
// be fixed again in another colour.
void MarkerMaterialBehaviour::Fix(const Color& color) {
    _fixed = false;
    SketchItemMaterialBehaviour::SetColor(color, false);
    _fixed = true;
}

// This check also holds the opacity of a fixed marker, because the base ChangeOpacity ends in this
// override.
void MarkerMaterialBehaviour::SetColor(const std::optional<Color>& color, bool keepOpacity) {
    if (!_fixed) {
        SketchItemMaterialBehaviour::SetColor(color, keepOpacity);
    }
}

void MarkerMaterialBehaviour::OverwriteBackupColor(const std::optional<Color>& color, bool keepOpacity) {
    if (!_fixed) {
        SketchItemMaterialBehaviour::OverwriteBackupColor(color, keepOpacity);
    }
}

void MarkerMaterialBehaviour::SetTemporaryColor(const Color& color) {
    if (!_fixed) {
        SketchItemMaterialBehaviour::SetTemporaryColor(color);
    }
}

void MarkerMaterialBehaviour::ResetTemporaryColor() {
    if (!_fixed) {
        SketchItemMaterialBehaviour::ResetTemporaryColor();
    }
}

// TransperancyConsistent forces keepOpacity for a given colour: (0, 1, 0, 0.2) over a shown alpha
// of 0.7 becomes (0, 1, 0, 0.7).
void CustomSketchItemMaterialBehaviour::SetColor(const std::optional<Color>& color, bool keepOpacity) {
    if (ColorConsistent) {
        return;
    }
    SketchItemMaterialBehaviour::SetColor(color, TransperancyConsistent || keepOpacity);
}

void CustomSketchItemMaterialBehaviour::OverwriteBackupColor(const std::optional<Color>& color,
                                                             bool keepOpacity) {
    if (ColorConsistent) {
        return;
    }
    SketchItemMaterialBehaviour::OverwriteBackupColor(color, TransperancyConsistent || keepOpacity);
}

void CustomSketchItemMaterialBehaviour::SetTemporaryColor(const Color& color) {
    if (!ColorConsistent) {
        SketchItemMaterialBehaviour::SetTemporaryColor(color);
    }
}

void CustomSketchItemMaterialBehaviour::ResetTemporaryColor() {
    if (!ColorConsistent) {
        SketchItemMaterialBehaviour::ResetTemporaryColor();
    }
}

void CustomSketchItemMaterialBehaviour::ChangeOpacity(float opacity) {
    if (!TransperancyConsistent) {
        SketchItemMaterialBehaviour::ChangeOpacity(opacity);
    }
}

void CustomSketchItemMaterialBehaviour::ApplyColorAsVertexColors(const Color& color) {
    if (ColorConsistent) {
        // The template keeps its colours; the material is still set.
        SetMaterial(CurrentColor().a);
        return;
    }
    SketchItemMaterialBehaviour::ApplyColorAsVertexColors(color);
}

void CustomSketchItemMaterialBehaviour::ChangeMaterial() {
    if (!MaterialConsistent) {
        SketchItemMaterialBehaviour::ChangeMaterial();
    }
}

void CustomSketchItemMaterialBehaviour::SetMaterial(float opacity) {
    if (TransperancyConsistent) {
        return;
    }
    if (!MaterialConsistent) {
        SketchItemMaterialBehaviour::SetMaterial(opacity);
        return;
    }
    auto* renderer = RendererOfObject();
    if (renderer == nullptr) {
        return;
    }
    // Alpha 1 and above takes the opaque material, 0.99 already the transparent one. If the chosen
    // material is not set, the renderer keeps what it has.
    const auto& alternate = CurrentColor().a >= 1.0F ? AlternateOpaqueMaterial : AlternateTransparentMaterial;
    if (alternate) {
        // An instance of the template's material, so that the colour stays this object's own.
        auto instance = std::make_shared<engine::Material>(*alternate);
        instance->SetColor(kColorProperty, CurrentColor());
        renderer->setSharedMaterial(std::move(instance));
    }
}

// Read from the renderer's material at each call, with white when there is no renderer or no
// material.
Color DummySketchItemMaterialBehaviour::CurrentColor() const {
    const auto* renderer = GetComponent<engine::Renderer>();
    const auto material = renderer != nullptr ? renderer->sharedMaterial() : nullptr;
    return material ? material->color() : Color::white;
}

}  // namespace qzr::sketches::items
