/*
 * Fills in colours for items that were read without one. One function maps an item kind to a
 * colour or to nothing; the other walks a JSON record and the descriptor read from it side by side
 * and calls the first where the record has no colour. It calls itself for the children of a
 * container, so each child is judged by its own record, not by its parent's.
 */
#include "sketches/factories/StandardItemColors.h"

#include "core/json/JsonSerializerSettings.h"
#include "sketches/factories/CustomObjFactory.h"
#include "sketches/factories/SimpleItemFactories.h"
#include "sketches/items/SketchItemMaterialBehaviour.h"

namespace qzr::sketches::factories {

using T = items::SketchItemType;

// Asks the kind's factory for its colour, so there is no second table to keep in step; the origin
// merely fills the position argument, as nothing but Color is read.
std::optional<math::types::Color> StandardColorOf(items::SketchItemType type) {
    const math::types::Vector3 origin;
    switch (type) {
        case T::Cube:
        case T::Slab:
        case T::GroundPlate:
            return BoxFactory::StandardDescriptor(origin, type).Color;
        case T::EquipmentHorizontal:
        case T::EquipmentVertical:
            return CylinderFactory::StandardDescriptor(origin, type).Color;
        case T::Sphere:
            return SphereFactory::StandardDescriptor(origin, type).Color;
        case T::Column:
        case T::Beam:
            return SteelFactory::ColumnColor();
        case T::Brace:
            return SteelFactory::BraceColor();
        case T::ParametricSymbol:
            return ParametricSymbolFactory::StandardColor();
        case T::CustomObj:
        case T::ConvertedObj:
            return CustomObjFactory::DialogDescriptor(origin, "").Color;
        case T::SymbolScaffold:
        case T::FacadeScaffoldingRun:
        case T::BirdcageScaffoldingRun:
            return items::SketchItemMaterialBehaviour::kDefaultColor;
        default:
            return std::nullopt;
    }
}

void GiveStandardColors(const core::OrderedJson& record, descriptors::BaseDescriptor& descriptor) {
    const core::OrderedJson* color = core::FindJsonMember(record, "Color", true);
    if (color == nullptr || color->is_null()) {
        if (const auto standard = StandardColorOf(descriptor.Type)) {
            descriptor.Color = *standard;
        }
    }
    auto* container = dynamic_cast<descriptors::ContainerDescriptorBase*>(&descriptor);
    const core::OrderedJson* children = core::FindJsonMember(record, "ChildItems", true);
    // Children are paired by index alone, so with three records against two children none is
    // touched. The container's own colour is already settled by then.
    if (container == nullptr || !container->ChildItems || children == nullptr || !children->is_array() ||
        children->size() != container->ChildItems->size()) {
        return;
    }
    for (std::size_t i = 0; i < children->size(); ++i) {
        // A null child is passed over but keeps its index, so later pairs stay aligned.
        if (const auto& child = (*container->ChildItems)[i]) {
            GiveStandardColors((*children)[i], *child);
        }
    }
}

}  // namespace qzr::sketches::factories
