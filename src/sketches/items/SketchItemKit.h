#pragma once

// Makes sketch items of every kind ready to show: the item's scene object under the given parent, the
// item with its kind and handle behaviour, and the solid that draws it on a child object, placed and
// meshed through the shared mesh cache. Positions and sizes are scene values (metres, y up); rotations
// scene Euler angles in degrees. With an items controller, each item made (a platform's columns and slabs
// too) is added to it once it is ready.

#include <string>
#include <string_view>

#include "math/types/Color.h"
#include "math/types/Vector3.h"
#include "sketches/items/RenderInformation.h"
#include "sketches/items/SketchCustomObj.h"
#include "sketches/items/SketchItemContainer.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/items/SketchParametricSymbol.h"
#include "sketches/items/SketchPlatform.h"
#include "sketches/items/SketchShapeItems.h"
#include "sketches/items/SketchSteel.h"

namespace qzr::engine {
class SceneObject;
}

namespace qzr::sketches::items {

struct ItemPlacement {
    math::types::Vector3 Position;
    math::types::Vector3 EulerAngles;
};

class SketchItemKit {
public:
    explicit SketchItemKit(SketchRenderServices services, SketchItemsController* registry = nullptr)
        : _services(services), _registry(registry) {}

    const SketchRenderServices& services() const { return _services; }

    // Cube 100, GroundPlate 300 or Slab 340; `size` is the box's x, y, z extent, centred over the origin in x
    // and z and standing on it.
    SketchBox* CreateBox(engine::SceneObject* parent, SketchItemType type, const math::types::Vector3& size,
                         const ItemPlacement& placement, const math::types::Color& color) const;
    // EquipmentHorizontal 101 lies along x, EquipmentVertical 102 stands; centred on the origin.
    SketchEquipment* CreateEquipment(engine::SceneObject* parent, SketchItemType type, float diameter,
                                     float length, const ItemPlacement& placement,
                                     const math::types::Color& color) const;
    SketchSphere* CreateSphere(engine::SceneObject* parent, float diameter, const ItemPlacement& placement,
                               const math::types::Color& color) const;
    // Column 310 stands, centred on the origin; Beam 320 and Brace 330 lie along x from the origin.
    SketchSteel* CreateSteel(engine::SceneObject* parent, SketchItemType type, float length,
                             SteelProfiles profile, const ItemPlacement& placement,
                             const math::types::Color& color) const;
    SketchPlatform* CreatePlatform(engine::SceneObject* parent, int columns, int rows, SteelProfiles profile,
                                   const ItemPlacement& placement) const;
    // A user's folder of items.
    SketchItemContainer* CreateContainer(engine::SceneObject* parent, const std::string& name) const;
    SketchSelectionContainer* CreateSelectionContainer(engine::SceneObject* parent) const;
    // An imported model: the shape (a PLY mesh from the file) drawn as it is, at the placement.
    SketchCustomOBJ* CreateCustomObj(engine::SceneObject* parent,
                                     std::shared_ptr<const math::ShapeDefinition> shape,
                                     const std::string& objectPath, const ItemPlacement& placement,
                                     const math::types::Color& color) const;

    // A parametric symbol drawn as the shapes its definition gave for its parameters.
    SketchParametricSymbol* CreateParametricSymbol(engine::SceneObject* parent, const std::string& excelPath,
                                                   const std::string& variant,
                                                   const SketchParametricSymbol::Shapes& shapes,
                                                   const ItemPlacement& placement,
                                                   const math::types::Color& color) const;

    // The shape drawn on a new child object of the item, with the render information the shape asks for
    // (or the given kind), placed as the shape says.
    template <typename Info = RenderInformation>
    Info* AddSolid(SketchItem& item, std::shared_ptr<const math::ShapeDefinition> shape,
                   const math::types::Color& color) const;
    // The same on an instance of a render template (a path of engine::Templates whose root carries the
    // mesh filter and renderer), made a child of the item.
    template <typename Info>
    Info* AddSolid(SketchItem& item, std::string_view renderTemplate,
                   std::shared_ptr<const math::ShapeDefinition> shape, const math::types::Color& color) const;

private:
    RenderInformation* AttachSolid(SketchItem& item, RenderInformation* information,
                                   std::shared_ptr<const math::ShapeDefinition> shape,
                                   const math::types::Color& color) const;
    engine::SceneObject& SolidObject(SketchItem& item) const;
    static engine::SceneObject& TemplateObject(SketchItem& item, std::string_view renderTemplate);
    template <typename Item>
    Item* Ready(Item* item) const;

    SketchRenderServices _services;
    SketchItemsController* _registry;
};

template <typename Item>
Item* SketchItemKit::Ready(Item* item) const {
    item->Initialise();
    if (_registry != nullptr) {
        _registry->Add(*item);
    }
    return item;
}

template <typename Info>
Info* SketchItemKit::AddSolid(SketchItem& item, std::shared_ptr<const math::ShapeDefinition> shape,
                              const math::types::Color& color) const {
    auto& object = SolidObject(item);
    RenderInformation* information = nullptr;
    if constexpr (std::is_same_v<Info, RenderInformation>) {
        information = ShapeRenderMap::GetRenderInformationFromShapeDefinition(*shape, object, _services);
    } else {
        information = object.AddComponent<Info>();
    }
    return static_cast<Info*>(AttachSolid(item, information, std::move(shape), color));
}

template <typename Info>
Info* SketchItemKit::AddSolid(SketchItem& item, std::string_view renderTemplate,
                              std::shared_ptr<const math::ShapeDefinition> shape,
                              const math::types::Color& color) const {
    auto* information = TemplateObject(item, renderTemplate).AddComponent<Info>();
    return static_cast<Info*>(AttachSolid(item, information, std::move(shape), color));
}

}  // namespace qzr::sketches::items
