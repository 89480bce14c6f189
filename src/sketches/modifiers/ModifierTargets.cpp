/*
 * Chooses the modifier target for a sketch item by testing its class, its type value and the
 * render information found on or below it. The tests run from special to general and the first
 * match wins, so their order is part of the behaviour. Items handled as a whole are decided before
 * a solid is looked up; the rest need one.
 */
#include "sketches/modifiers/ModifierTargets.h"

#include "sketches/items/RenderInformation.h"
#include "sketches/items/SketchCustomObj.h"
#include "sketches/items/SketchItemContainer.h"
#include "sketches/items/SketchParametricSymbol.h"
#include "sketches/items/SketchPlatform.h"
#include "sketches/items/SketchShapeItems.h"
#include "sketches/items/SketchSteel.h"
#include "sketches/modifiers/SketchModifierTarget.h"

namespace qzr::sketches::modifiers {

std::shared_ptr<SketchModifierTarget> CreateModifierTarget(items::SketchItem& item,
                                                           IModifierEnvironment* environment) {
    // Must come before the container test: a platform is a container too and would otherwise get
    // the general container behaviour.
    if (auto* platform = dynamic_cast<items::SketchPlatform*>(&item)) {
        return std::make_shared<PlatformModificationBehaviour>(item.transform(), *platform, environment);
    }
    if (dynamic_cast<items::SketchItemContainer*>(&item) != nullptr) {
        return std::make_shared<SketchContainerModificationBehaviour>(item.transform(), item, environment);
    }
    if (dynamic_cast<items::SketchCustomOBJ*>(&item) != nullptr) {
        return std::make_shared<CustomObjModificationBehaviour>(item.transform(), environment);
    }
    // A symbol moves and turns as a whole; its parameters, not its solids, give its size.
    if (dynamic_cast<items::SketchParametricSymbol*>(&item) != nullptr) {
        return std::make_shared<ParametricSymbolModificationBehaviour>(item.transform(), environment);
    }
    // From here on the behaviours work on a solid, so an item without one gets no target and
    // callers must expect null.
    auto* render = item.GetComponentInChildren<items::RenderInformation>(true);
    if (render == nullptr) {
        return nullptr;
    }
    // Both the item and its solid must be spheres; a sphere item drawn with another solid goes on
    // to the tests below.
    if (dynamic_cast<items::SketchSphere*>(&item) != nullptr &&
        dynamic_cast<items::SphereRenderInformation*>(render) != nullptr) {
        return std::make_shared<SphereModificationBehaviour>(ShapeOf(*render), item.transform(), environment);
    }
    // Beams too: only columns and braces have a lengthening rule of their own.
    if (auto* steel = dynamic_cast<items::SteelHebRenderInformation*>(render);
        steel != nullptr && dynamic_cast<items::SketchSteel*>(&item) != nullptr) {
        return std::make_shared<SteelModificationBehaviour>(*steel, item.transform(), item.Type, environment);
    }
    // Upright equipment is matched by type alone, whatever its solid, whereas the lying kind below
    // must also be drawn as a cylinder. Lying equipment with another solid ends up with the
    // generic behaviour.
    if (item.Type == items::SketchItemType::EquipmentVertical) {
        return std::make_shared<VerticalEquipmentModificationBehaviour>(ShapeOf(*render), item.transform(),
                                                                        environment);
    }
    if (item.Type == items::SketchItemType::EquipmentHorizontal &&
        dynamic_cast<items::CylinderRenderInformation*>(render) != nullptr) {
        return std::make_shared<CylinderModificationBehaviour>(ShapeOf(*render), item.transform(),
                                                               environment);
    }
    return std::make_shared<GenericModificationBehaviour>(ShapeOf(*render), item.transform(), environment);
}

}  // namespace qzr::sketches::modifiers
