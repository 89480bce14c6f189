/*
 * Builds the scene objects for sketch items: each Create method makes a named object under a
 * parent, adds the item component, gives it a handle behaviour and, for simple solids, hangs a
 * rendered shape below it. Scene sizes and angles are turned into engineering values on the way
 * into a shape definition, while the item's own transform keeps scene values. Most methods end in
 * Ready; the platform calls it early and the selection container goes to the registry instead. The
 * kit's services are handed to the render information and to items that build their own parts.
 */
#include "sketches/items/SketchItemKit.h"

#include <memory>
#include <utility>

#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/scene/Transform.h"
#include "math/conversions/CoordinateConversions.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "math/shapes/CylinderShapeDefinition.h"
#include "math/shapes/ExtrudedSolidShapeDefinition.h"
#include "math/shapes/SphereShapeDefinition.h"
#include "sketches/items/SketchItemHandleBehaviour.h"

namespace qzr::sketches::items {

using math::Extensions;
using math::types::Vector3;

namespace {

// Scene angles are in degrees and shape rotations in radians: 90 becomes 90 * 0.017453292 =
// 1.57079628.
constexpr double kDegToRad = 0.017453292;

// The shape's placement for a solid at `position` turned by `euler` (scene values) in its item.
math::Vector3D ShapeRotationOf(const Vector3& euler) {
    // The axes are converted first, then the whole vector is scaled from degrees to radians.
    // Callers therefore pass plain scene degrees and must not scale beforehand.
    return Extensions::ToEngineeringRotation(euler) * kDegToRad;
}
// Converts only the coordinate system; unlike the rotation, no angle factor applies. The position
// is relative to the item, so moving the item does not change the shape definition.
math::Vector3D ShapeTranslationOf(const Vector3& position) {
    return Extensions::ToEngineeringCoordinates(position);
}

// Common first step of the Create methods. The placement is applied as local values, so it is
// relative to the parent. Type is assigned only after AddComponent returns, so code that runs
// while the component is being added cannot rely on it.
template <typename Item>
Item* MakeItem(engine::SceneObject* parent, const std::string& name, SketchItemType type,
               const ItemPlacement& placement) {
    auto* object = engine::SceneObject::Create(name, parent);
    object->transform().setLocalPosition(placement.Position);
    object->transform().setLocalEulerAngles(placement.EulerAngles);
    auto* item = object->template AddComponent<Item>();
    item->Type = type;
    return item;
}

// Names the scene object only. Every type other than Slab and GroundPlate falls back to "Cube".
const char* BoxName(SketchItemType type) {
    switch (type) {
        case SketchItemType::Slab:
            return "Slab";
        case SketchItemType::GroundPlate:
            return "GroundPlate";
        default:
            return "Cube";
    }
}

}  // namespace

// The solid gets its own child object, so mesh components stay off the item's object and the mesh
// follows the item's transform.
engine::SceneObject& SketchItemKit::SolidObject(SketchItem& item) const {
    auto* object = engine::SceneObject::Create("Solid", &item.sceneObject());
    object->AddComponent<engine::MeshFilter>();
    object->AddComponent<engine::MeshRenderer>();
    return *object;
}

engine::SceneObject& SketchItemKit::TemplateObject(SketchItem& item, std::string_view renderTemplate) {
    // The result is dereferenced at once, so renderTemplate must name a template that can be
    // instantiated.
    return *engine::Templates::Instantiate(renderTemplate, &item.sceneObject());
}

RenderInformation* SketchItemKit::AttachSolid(SketchItem& /*item*/, RenderInformation* information,
                                              std::shared_ptr<const math::ShapeDefinition> shape,
                                              const math::types::Color& color) const {
    // Initialize takes no arguments, so the services, shape and colour have to be in place before
    // it is called.
    information->setServices(_services);
    information->InitialShapeDefinition = std::move(shape);
    information->InitialColor = color;
    information->Initialize();
    return information;
}

// Slab gives a SketchSlab and every other type a SketchCube. A GroundPlate is thus a SketchCube
// that keeps its own type and object name.
SketchBox* SketchItemKit::CreateBox(engine::SceneObject* parent, SketchItemType type, const Vector3& size,
                                    const ItemPlacement& placement, const math::types::Color& color) const {
    SketchBox* item = nullptr;
    if (type == SketchItemType::Slab) {
        item = MakeItem<SketchSlab>(parent, BoxName(type), type, placement);
    } else {
        item = MakeItem<SketchCube>(parent, BoxName(type), type, placement);
    }
    item->setHandleBehaviour(std::make_shared<SketchItemHandleBehaviour>(*item));
    // The box runs along x from its origin: the solid starts half a length back so the item is its centre.
    const Vector3 offset(-size.x / 2, 0, 0);
    AddSolid<BoxRenderInformation>(
        *item,
        std::make_shared<math::BoxShapeDefinition>(0, size.x, size.y, size.z, ShapeRotationOf(Vector3::zero),
                                                   ShapeTranslationOf(offset)),
        color);
    return Ready(item);
}

SketchEquipment* SketchItemKit::CreateEquipment(engine::SceneObject* parent, SketchItemType type,
                                                float diameter, float length, const ItemPlacement& placement,
                                                const math::types::Color& color) const {
    auto* item = MakeItem<SketchEquipment>(parent, "Equipment", type, placement);
    item->setHandleBehaviour(std::make_shared<SketchEquipmentHandleBehaviour>(*item));
    // Only EquipmentVertical stands; other types lie along x. Standing turns the cylinder 90
    // degrees about z so that it runs along y, and the half-length shift moves to y with it. With
    // length 4 the offset is (0, -2, 0) standing and (-2, 0, 0) lying, which keeps the item at the
    // middle.
    const bool standing = type == SketchItemType::EquipmentVertical;
    const Vector3 euler = standing ? Vector3(0, 0, 90) : Vector3::zero;
    const Vector3 offset = standing ? Vector3(0, -length / 2, 0) : Vector3(-length / 2, 0, 0);
    AddSolid<CylinderRenderInformation>(
        *item,
        std::make_shared<math::CylinderShapeDefinition>(0, diameter, length, ShapeRotationOf(euler),
                                                        ShapeTranslationOf(offset)),
        color);
    return Ready(item);
}

SketchSphere* SketchItemKit::CreateSphere(engine::SceneObject* parent, float diameter,
                                          const ItemPlacement& placement,
                                          const math::types::Color& color) const {
    auto* item = MakeItem<SketchSphere>(parent, "Sphere", SketchItemType::Sphere, placement);
    item->setHandleBehaviour(std::make_shared<SketchSphereHandleBehaviour>(*item));
    // No shift is worked out from the diameter here, unlike the box and cylinder, which start half
    // a length back.
    AddSolid<SphereRenderInformation>(
        *item, std::make_shared<math::SphereShapeDefinition>(1, diameter, math::Vector3D(), math::Vector3D()),
        color);
    return Ready(item);
}

SketchSteel* SketchItemKit::CreateSteel(engine::SceneObject* parent, SketchItemType type, float length,
                                        SteelProfiles profile, const ItemPlacement& placement,
                                        const math::types::Color& color) const {
    SketchSteel* item = nullptr;
    switch (type) {
        case SketchItemType::Column:
            item = MakeItem<SketchColumn>(parent, "Column", type, placement);
            break;
        case SketchItemType::Brace:
            item = MakeItem<SketchBrace>(parent, "Brace", type, placement);
            break;
        // Any type other than Column or Brace is stored as Beam, whatever the caller passed. The
        // item's Type can therefore differ from the argument, and the code below reads it from the
        // item.
        default:
            item = MakeItem<SketchSteel>(parent, "Beam", SketchItemType::Beam, placement);
            break;
    }
    item->setHandleBehaviour(std::make_shared<SketchSteelHandleBehaviour>(*item));
    const bool standing = item->Type == SketchItemType::Column;
    const Vector3 euler = standing ? Vector3(0, 0, 90) : Vector3::zero;
    // Only a column is centred on its item: length 6 gives an offset of (0, -3, 0). Beams and
    // braces get no offset, so their solid starts at the item's origin and runs along x.
    const Vector3 offset = standing ? Vector3(0, -length / 2, 0) : Vector3::zero;
    SteelHEB heb;
    auto* information =
        AddSolid<SteelHebRenderInformation>(*item,
                                            std::make_shared<math::ExtrudedSolidShapeDefinition>(
                                                0, 1, length, heb.GetVerticesByProfile(profile),
                                                ShapeRotationOf(euler), ShapeTranslationOf(offset)),
                                            color);
    // The same profile goes to three places: the extruded outline, the render information and the
    // item. Change them together, or the drawn section and the stored profile disagree.
    information->SetProfile(profile);
    item->setSteelProfile(profile);
    return Ready(item);
}

SketchPlatform* SketchItemKit::CreatePlatform(engine::SceneObject* parent, int columns, int rows,
                                              SteelProfiles profile, const ItemPlacement& placement) const {
    auto* item = MakeItem<SketchPlatform>(parent, "Platform", SketchItemType::Platform, placement);
    item->setHandleBehaviour(std::make_shared<SketchPlatformHandleBehaviour>(*item));
    item->setServices(_services);
    // Registered first, so that the columns and slabs it makes join the same view.
    Ready(item);
    item->setSteelProfile(profile);
    // Auto-creation is held off while both counts change, so the platform is not built for a
    // half-set grid. The flag must be cleared again before the grid lengths are set.
    item->DisableAutoCreate = true;
    item->setColumns(columns);
    item->setRows(rows);
    item->DisableAutoCreate = false;
    // Lengths come from the counts the item now reports, not from the arguments. Each gap between
    // neighbours counts as one unit: 4 columns and 3 rows give 3 and 2, and a single column gives
    // 0.
    item->setGridLengths(static_cast<float>(item->Columns() - 1), static_cast<float>(item->Rows() - 1));
    // Runs last, once the profile, counts and lengths are all set.
    item->AdaptPillarsGroundPlates();
    return item;
}

SketchItemContainer* SketchItemKit::CreateContainer(engine::SceneObject* parent,
                                                    const std::string& name) const {
    // A container has no solid of its own and starts at the default placement; callers position it
    // afterwards if needed.
    auto* item = MakeItem<SketchItemContainer>(parent, name, SketchItemType::Container, ItemPlacement{});
    item->setHandleBehaviour(std::make_shared<SketchContainerHandleBehaviour>(*item));
    return Ready(item);
}

SketchSelectionContainer* SketchItemKit::CreateSelectionContainer(engine::SceneObject* parent) const {
    auto* item = MakeItem<SketchSelectionContainer>(
        parent, "Selection", SketchItemType::SketchSelectionContainer, ItemPlacement{});
    item->setHandleBehaviour(std::make_shared<SketchSelectionContainerHandlerBehaviour>(*item));
    // The registry is optional. Without one the container is still created and returned, but
    // nothing records it as the selection container. Ready is not called for it in either case.
    if (_registry != nullptr) {
        _registry->setSelectionContainer(item);
    }
    return item;
}

SketchCustomOBJ* SketchItemKit::CreateCustomObj(engine::SceneObject* parent,
                                                std::shared_ptr<const math::ShapeDefinition> shape,
                                                const std::string& objectPath, const ItemPlacement& placement,
                                                const math::types::Color& color) const {
    auto* item = MakeItem<SketchCustomOBJ>(parent, "CustomObj", SketchItemType::CustomObj, placement);
    item->ObjectPath = objectPath;
    item->setHandleBehaviour(std::make_shared<CustomObjHandleBehaviour>(*item));
    // The shape is moved on, so it must not be used after this call. No offset is added: the
    // caller's definition already carries its own placement.
    AddSolid(*item, std::move(shape), color);
    return Ready(item);
}

SketchParametricSymbol* SketchItemKit::CreateParametricSymbol(engine::SceneObject* parent,
                                                              const std::string& excelPath,
                                                              const std::string& variant,
                                                              const SketchParametricSymbol::Shapes& shapes,
                                                              const ItemPlacement& placement,
                                                              const math::types::Color& color) const {
    auto* item = MakeItem<SketchParametricSymbol>(parent, "ParametricSymbol",
                                                  SketchItemType::ParametricSymbol, placement);
    item->ExcelPath = excelPath;
    item->UsedVariant = variant;
    // Path, variant and services are set before the shapes are recalculated, so the item is fully
    // described by then. The item makes its solids itself from the given shapes and colour, which
    // is why AddSolid is not called here.
    item->setServices(_services);
    item->setHandleBehaviour(std::make_shared<SketchParametricSymbolHandleBehaviour>(*item));
    item->RecalculateShapesFromProperties(shapes, color);
    return Ready(item);
}

}  // namespace qzr::sketches::items
