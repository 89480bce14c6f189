/*
 * Builds the walkable figures from a table of type, size and colour. Registration stores one
 * factory per table row under the type's resource key, and a figure is built only when its
 * template is instantiated. Each figure is an unscaled root with the collider, the avatar
 * component and the animation, a scaled block as its body and an anchor for the camera. The block
 * builder is shared with other callers, and it falls back to the model's own materials when none
 * are given.
 */
#include "tools/walking/AvatarFigures.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/IMaterialStorage.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Templates.h"
#include "engine/scene/Transform.h"
#include "model/render/MaterialStorage.h"
#include "tools/walking/Avatar.h"
#include "tools/walking/AvatarSelection.h"

namespace qzr::tools {

using math::types::Color32;
using math::types::Vector3;

namespace {

struct Figure {
    CharacterType Type;
    // Width (x), height (y) and length (z) in model units.
    Vector3 Size;
    Color32 Colour;
};

const std::vector<Figure>& Figures() {
    using T = CharacterType;
    const Color32 worker{236, 120, 32, 255}, vehicle{232, 196, 40, 255}, truck{64, 120, 200, 255},
        container{168, 60, 48, 255};
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. Registering and unregistering walk this same table, which keeps their keys in
    // step.
    static const std::vector<Figure> figures{
        {T::Worker, {0.6F, 1.8F, 0.4F}, worker},
        {T::Worker2, {0.6F, 1.75F, 0.4F}, {40, 160, 90, 255}},
        {T::Streetsweeper, {1.3F, 2.0F, 2.6F}, vehicle},
        {T::Bulldozer, {3.2F, 3.0F, 5.5F}, vehicle},
        {T::Forklift, {1.2F, 2.2F, 2.6F}, vehicle},
        {T::Forklift2, {1.4F, 2.4F, 3.2F}, vehicle},
        {T::Steamroller, {2.1F, 3.0F, 4.5F}, vehicle},
        {T::ConcreteMixer, {2.5F, 3.8F, 8.5F}, truck},
        {T::Truck1, {2.5F, 3.2F, 7.0F}, truck},
        {T::Truck2, {2.5F, 3.6F, 9.0F}, truck},
        {T::Truck3, {2.5F, 4.0F, 12.0F}, truck},
        {T::Crane, {3.0F, 4.0F, 12.0F}, vehicle},
        {T::Crane2, {3.0F, 4.0F, 15.0F}, vehicle},
        {T::Container, {2.44F, 2.59F, 6.06F}, container},
        {T::Container2, {2.44F, 2.9F, 6.06F}, container},
        {T::Container3, {2.44F, 2.59F, 12.19F}, container},
        {T::Container4, {2.44F, 2.9F, 12.19F}, container},
        {T::Container5, {2.44F, 2.59F, 3.0F}, container},
    };
    return figures;
}

// A unit cube standing on the origin (y from 0 to 1), one colour.
std::shared_ptr<engine::Mesh> BlockMesh(const Color32& colour) {
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<std::int32_t> triangles;
    const Vector3 axes[3] = {Vector3::right, Vector3::up, Vector3::forward};
    // Two faces per axis with four corners of their own, 24 vertices in all, because corners
    // shared between faces could not each keep a flat normal.
    for (int a = 0; a < 3; ++a) {
        for (const float sign : {1.0F, -1.0F}) {
            const Vector3 n = axes[a] * sign;
            const Vector3 u = axes[(a + 1) % 3] * 0.5F;
            // Derived from n, so v flips together with the sign and the corners run the same way
            // round relative to the normal on all six faces. One index pattern therefore fits them
            // all.
            const Vector3 v = Vector3::Cross(n, u);
            // The lift of 0.5 puts the bottom face at y 0 and the top face at y 1, so scaling the
            // block keeps it standing on its origin.
            const Vector3 centre = n * 0.5F + Vector3(0.0F, 0.5F, 0.0F);
            const auto base = static_cast<std::int32_t>(vertices.size());
            for (const auto& [s, t] : {std::pair{-1.0F, -1.0F}, {1.0F, -1.0F}, {1.0F, 1.0F}, {-1.0F, 1.0F}}) {
                vertices.push_back(centre + u * s + v * t);
                normals.push_back(n);
            }
            triangles.insert(triangles.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
        }
    }
    auto mesh = std::make_shared<engine::Mesh>("AvatarBlock");
    // Taken before the vertices are moved away; the mesh needs one colour for each vertex.
    const std::size_t count = vertices.size();
    mesh->SetVertices(std::move(vertices));
    mesh->SetNormals(std::move(normals));
    mesh->SetColors32(std::vector<Color32>(count, colour));
    mesh->SetTriangles(triangles);
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace

engine::SceneObject* CreateAvatarBlock(const char* name, engine::SceneObject* parent, const Vector3& size,
                                       const Color32& colour, const engine::IMaterialStorage* materials) {
    engine::SceneObject* block = engine::SceneObject::Create(name, parent);
    // The mesh is a unit cube, so the local scale is the block's size in its parent's units.
    block->transform().setLocalScale(size);
    block->AddComponent<engine::MeshFilter>()->setSharedMesh(BlockMesh(colour));
    auto* renderer = block->AddComponent<engine::MeshRenderer>();
    // Consulted only when the caller has no materials; one storage serves all such blocks.
    static const model::MaterialStorage modelMaterials;
    const math::types::Color shown(colour);
    renderer->setSharedMaterial(
        (materials != nullptr ? materials : &modelMaterials)->GetMaterialByColor(shown));
    // The colour is set under both property names, so a shader that reads either one shows it.
    engine::MaterialPropertyBlock properties;
    properties.SetColor("_MaterialColor", shown);
    properties.SetColor("_Color", shown);
    renderer->SetPropertyBlock(properties);
    return block;
}

namespace {

engine::SceneObject* BuildFigure(const Figure& figure, engine::SceneObject* parent,
                                 const engine::IMaterialStorage* materials) {
    engine::SceneObject* root = engine::SceneObject::Create(CharacterTypeName(figure.Type), parent);
    auto* collider = root->AddComponent<engine::BoxCollider>();
    collider->size = figure.Size;
    // The box is centred on this point, so half the height puts its underside at the figure's
    // foot: 0.9 for the Worker's 1.8.
    collider->center = Vector3(0.0F, figure.Size.y * 0.5F, 0.0F);

    // Created before the anchor so that it is the first child, the one both clips move. The scale
    // sits on this child and not on the root, so the anchor's position stays in model units.
    CreateAvatarBlock("Body", root, figure.Size, figure.Colour, materials);

    // The camera follows a point at eye height.
    engine::SceneObject* anchor = engine::SceneObject::Create("MovementAnchor", root);
    // For the Worker, 1.8 * 0.9 puts the anchor at 1.62.
    anchor->transform().setLocalPosition(Vector3(0.0F, figure.Size.y * 0.9F, 0.0F));

    auto* selection = root->AddComponent<AvatarSelection>();
    selection->MovementAnchorObject = anchor;
    // The lower limits keep small figures usable. The Worker gets height 2.0, radius 0.3 (half its
    // depth would be 0.2) and distance 2.0; Truck3 gets 4.0, 1.25 and 18.0.
    selection->CollisionHeight = std::max(2.0F, figure.Size.y);
    selection->WidthRadius = std::max(0.3F, std::min(figure.Size.x, figure.Size.z) * 0.5F);
    selection->InitialDistance = std::max(2.0F, figure.Size.z * 1.5F);

    auto* animation = root->AddComponent<engine::Animation>();
    // Sets the body back on the root's origin, since a walk stopped in mid-bob would otherwise
    // leave it raised.
    animation->AddClip({"idle", 1.0F, true, [](engine::SceneObject& object, float) {
                            if (object.childCount() > 0) {
                                object.transform().GetChild(0)->setLocalPosition(Vector3::zero);
                            }
                        }});
    // A light bob of the body while the figure moves.
    animation->AddClip(
        {"walk", 0.6F, true, [height = figure.Size.y](engine::SceneObject& object, float time) {
             if (object.childCount() > 0) {
                 // Half a sine wave per 0.6 seconds: zero at both ends, so the clip repeats
                 // without a jump, and highest at 0.3 seconds, where the Worker's body is 0.036
                 // up.
                 const float bob =
                     0.02F * height * std::abs(std::sin(time / 0.6F * std::numbers::pi_v<float>));
                 object.transform().GetChild(0)->setLocalPosition(Vector3(0.0F, bob, 0.0F));
             }
         }});
    animation->setDefaultClip("idle");
    return root;
}

}  // namespace

void RegisterAvatarFigures(AvatarMaterials materials) {
    for (const Figure& figure : Figures()) {
        // A type added to the table needs a key from CharacterPrefab, as the result is
        // dereferenced here.
        const std::string key(*CharacterPrefab(figure.Type));
        if (!engine::Templates::Contains(key)) {
            // The row and the materials function are copied into the factory. The function is
            // called at each instantiation, so materials that appear after registration are still
            // picked up.
            engine::Templates::Register(key, [figure, materials](engine::SceneObject* parent) {
                return BuildFigure(figure, parent, materials ? materials() : nullptr);
            });
        }
    }
}

void UnregisterAvatarFigures() {
    for (const Figure& figure : Figures()) {
        engine::Templates::Unregister(*CharacterPrefab(figure.Type));
    }
}

}  // namespace qzr::tools
