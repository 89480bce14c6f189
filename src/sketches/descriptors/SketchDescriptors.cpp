/*
 * Turns sketch records into items and converts them between engineering and scene conventions. To
 * create an item, a record checks that its type belongs to its class, then passes itself to the
 * creator together with the item class wanted. Containers apply copying and conversion to their
 * children as well, so one call on the outermost record covers the tree below it. The two routing
 * records at the end depart from this: one refuses to create an item, the other has the creator
 * load a whole system.
 */
#include "sketches/descriptors/SketchDescriptors.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "base/Errors.h"
#include "math/conversions/CoordinateConversions.h"

namespace qzr::sketches::descriptors {

using math::Extensions;

// Orders names without regard to case, so a map using it treats "Name" and "NAME" as one key. A
// shorter name comes before a longer one that begins with it.
bool IgnoreCaseLess::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // The cast is required: tolower is undefined for negative values other than EOF, and a
        // plain char beyond ASCII may be negative.
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

// A missing name throws, while a name stored without a value returns an empty optional, so callers
// have to tell the two apart. The reference points into the map and lasts only as long as the
// entry.
const std::optional<std::string>& DynamicPropertyMap::at(std::string_view name) const {
    const auto it = _values.find(name);
    if (it == _values.end()) {
        throw base::KeyNotFoundError("No attribute " + std::string(name));
    }
    return it->second;
}

std::string_view ToString(SketchItemClass itemClass) {
    switch (itemClass) {
        case SketchItemClass::SketchCube:
            return "SketchCube";
        case SketchItemClass::SketchSlab:
            return "SketchSlab";
        case SketchItemClass::SketchEquipment:
            return "SketchEquipment";
        case SketchItemClass::SketchSphere:
            return "SketchSphere";
        case SketchItemClass::SketchSteel:
            return "SketchSteel";
        case SketchItemClass::SketchParametricSymbol:
            return "SketchParametricSymbol";
        case SketchItemClass::SketchPlatform:
            return "SketchPlatform";
        case SketchItemClass::SketchCustomOBJ:
            return "SketchCustomOBJ";
        case SketchItemClass::SketchConvertedOBJ:
            return "SketchConvertedOBJ";
        case SketchItemClass::PipingSystemContainer:
            return "PipingSystemContainer";
        case SketchItemClass::SketchPipingGroup:
            return "SketchPipingGroup";
        case SketchItemClass::SketchItemContainer:
            return "SketchItemContainer";
        case SketchItemClass::SketchSelectionContainer:
            return "SketchSelectionContainer";
        case SketchItemClass::SketchPipingNode:
            return "SketchPipingNode";
        case SketchItemClass::SketchPipingSection:
            return "SketchPipingSection";
    }
    // Reached only by a value that none of the cases names.
    return "SketchItem";
}

// --- BaseDescriptor ----------------------------------------------------------------------------------

void BaseDescriptor::ChangeToEngineeringSystem() {
    // Nothing here checks which convention the record is in, so the caller has to know it; a
    // second call in the same direction would convert values that are already converted.
    Position = Extensions::ToLargeEngineeringCoordinates(Position.ToVector3());
    Rotation = Extensions::ToEngineeringRotation(Rotation.ToVector3());
}

void BaseDescriptor::ChangeToSceneSystem() {
    // The scene conversions are wrapped in ToVector3D to get back to the type the record stores.
    Position = Extensions::ToVector3D(Extensions::ToSmallSceneCoordinates(Position));
    Rotation = Extensions::ToVector3D(Extensions::ToSceneRotation(Rotation));
}

// Throws in every case, which is why the switches that end in it have no return afterwards.
void BaseDescriptor::ThrowUnexpectedType(std::string_view className) const {
    throw base::ArgumentOutOfRangeError("Type " + items::ToString(Type) + " is not a record of " +
                                        std::string(className));
}

// --- Shape records -----------------------------------------------------------------------------------

items::SketchItem* BoxDescriptor::CreateSketchItem(ISketchItemCreator& creator) const {
    switch (Type) {
        case SketchItemType::Cube:
            return creator.CreateSketchItem(SketchItemClass::SketchCube, *this);
        // Ground plates and slabs share one item class; the record passed along still carries the
        // type that tells them apart.
        case SketchItemType::GroundPlate:
        case SketchItemType::Slab:
            return creator.CreateSketchItem(SketchItemClass::SketchSlab, *this);
        default:
            ThrowUnexpectedType("BoxDescriptor");
    }
}

void BoxDescriptor::ChangeToEngineeringSystem() {
    BaseDescriptor::ChangeToEngineeringSystem();
    // Height and depth trade places because the vertical axis differs between the conventions:
    // lengths of 5, 2 and 0.7 become 5, 0.7 and 2. The base call does not know these fields.
    std::swap(LengthY, LengthZ);
}

void BoxDescriptor::ChangeToSceneSystem() {
    BaseDescriptor::ChangeToSceneSystem();
    // The same swap again undoes the one for the engineering system.
    std::swap(LengthY, LengthZ);
}

items::SketchItem* CylinderDescriptor::CreateSketchItem(ISketchItemCreator& creator) const {
    if (Type != SketchItemType::EquipmentHorizontal && Type != SketchItemType::EquipmentVertical) {
        ThrowUnexpectedType("CylinderDescriptor");
    }
    return creator.CreateSketchItem(SketchItemClass::SketchEquipment, *this);
}

items::SketchItem* SphereDescriptor::CreateSketchItem(ISketchItemCreator& creator) const {
    if (Type != SketchItemType::Sphere) {
        ThrowUnexpectedType("SphereDescriptor");
    }
    return creator.CreateSketchItem(SketchItemClass::SketchSphere, *this);
}

items::SketchItem* SteelDescriptor::CreateSketchItem(ISketchItemCreator& creator) const {
    // These three types are told apart only by the record's Type, as the creator gets the same
    // item class for each.
    if (Type != SketchItemType::Column && Type != SketchItemType::Beam && Type != SketchItemType::Brace) {
        ThrowUnexpectedType("SteelDescriptor");
    }
    return creator.CreateSketchItem(SketchItemClass::SketchSteel, *this);
}

items::SketchItem* ParametricSymbolDescriptor::CreateSketchItem(ISketchItemCreator& creator) const {
    if (Type != SketchItemType::ParametricSymbol) {
        ThrowUnexpectedType("ParametricSymbolDescriptor");
    }
    return creator.CreateSketchItem(SketchItemClass::SketchParametricSymbol, *this);
}

// --- Containers --------------------------------------------------------------------------------------

namespace {

// Copies the child records themselves. No list and an empty list stay distinct, and a null child
// stays null in its place, so positions in the copy match the original.
std::optional<DescriptorList> CopyChildren(const std::optional<DescriptorList>& children) {
    if (!children) {
        return std::nullopt;
    }
    DescriptorList copies;
    copies.reserve(children->size());
    for (const auto& child : *children) {
        // Copy is called through the child, so a child that is itself a container copies its own
        // children in turn.
        copies.push_back(child ? child->Copy() : nullptr);
    }
    return copies;
}

}  // namespace

// Written out because copying the list member would not copy the records it points to; with shared
// children, converting one container to another convention would change the other container too.
ContainerDescriptorBase::ContainerDescriptorBase(const ContainerDescriptorBase& other)
    : BaseDescriptor(other), ChildItems(CopyChildren(other.ChildItems)), Locked(other.Locked) {}

ContainerDescriptorBase& ContainerDescriptorBase::operator=(const ContainerDescriptorBase& other) {
    if (this != &other) {
        // An assignment operator written by hand does not assign the base part by itself; without
        // this line position, rotation and the other common fields would keep their old values.
        BaseDescriptor::operator=(other);
        ChildItems = CopyChildren(other.ChildItems);
        Locked = other.Locked;
    }
    return *this;
}

// The call on each child is virtual, so a nested container goes on to its own children and a box
// swaps its lengths. Parent and children have to change together, or one tree would mix two
// conventions.
void ContainerDescriptorBase::ChangeToEngineeringSystem() {
    BaseDescriptor::ChangeToEngineeringSystem();
    if (ChildItems) {
        for (const auto& child : *ChildItems) {
            if (child) {
                child->ChangeToEngineeringSystem();
            }
        }
    }
}

void ContainerDescriptorBase::ChangeToSceneSystem() {
    BaseDescriptor::ChangeToSceneSystem();
    if (ChildItems) {
        for (const auto& child : *ChildItems) {
            // Null entries are allowed in the list and are skipped.
            if (child) {
                child->ChangeToSceneSystem();
            }
        }
    }
}

items::SketchItem* ContainerDescriptor::CreateSketchItem(ISketchItemCreator& creator) const {
    // One record class serves four kinds of container, and the type alone decides which item class
    // is created.
    switch (Type) {
        case SketchItemType::PipingSystemContainer:
            return creator.CreateSketchItem(SketchItemClass::PipingSystemContainer, *this);
        case SketchItemType::PipingGroup:
            return creator.CreateSketchItem(SketchItemClass::SketchPipingGroup, *this);
        case SketchItemType::Container:
            return creator.CreateSketchItem(SketchItemClass::SketchItemContainer, *this);
        case SketchItemType::SketchSelectionContainer:
            return creator.CreateSketchItem(SketchItemClass::SketchSelectionContainer, *this);
        default:
            ThrowUnexpectedType("ContainerDescriptor");
    }
}

items::SketchItem* PlatformDescriptor::CreateSketchItem(ISketchItemCreator& creator) const {
    if (Type != SketchItemType::Platform) {
        ThrowUnexpectedType("PlatformDescriptor");
    }
    return creator.CreateSketchItem(SketchItemClass::SketchPlatform, *this);
}

items::SketchItem* SymbolScaffoldingRunDescriptor::CreateSketchItem(ISketchItemCreator& creator) const {
    // The two retired run types are still accepted, since a record that does not pass through
    // DeprecatedSketchItems, such as a container's child, arrives here unchanged.
    if (Type != SketchItemType::SymbolScaffold && Type != SketchItemType::FacadeScaffoldingRun &&
        Type != SketchItemType::BirdcageScaffoldingRun) {
        ThrowUnexpectedType("SymbolScaffoldingRunDescriptor");
    }
    // Asks for the same item class as a box of type Cube, so a creator cannot take SketchCube to
    // mean that the record's type is Cube.
    return creator.CreateSketchItem(SketchItemClass::SketchCube, *this);
}

// --- Imported models ---------------------------------------------------------------------------------

items::SketchItem* CustomObjDescriptor::CreateSketchItem(ISketchItemCreator& creator) const {
    if (Type != SketchItemType::CustomObj) {
        ThrowUnexpectedType("CustomObjDescriptor");
    }
    return creator.CreateSketchItem(SketchItemClass::SketchCustomOBJ, *this);
}

items::SketchItem* ConvertedObjDescriptor::CreateSketchItem(ISketchItemCreator& creator) const {
    if (Type != SketchItemType::ConvertedObj) {
        ThrowUnexpectedType("ConvertedObjDescriptor");
    }
    return creator.CreateSketchItem(SketchItemClass::SketchConvertedOBJ, *this);
}

// --- Routing -----------------------------------------------------------------------------------------

items::SketchItem* SimpleRoutingDescriptor::CreateSketchItem(ISketchItemCreator&) const {
    // Throws whatever the type, so code that walks over mixed records has to handle routing before
    // it gets here.
    throw base::NotImplementedError("Routing does not create items the regular way");
}

items::SketchItem* SketchSystemSnapshot::CreateSketchItem(ISketchItemCreator& creator) const {
    // The snapshot stands for a whole system, not one item, so the creator loads it as a side
    // effect and the result is null. Callers must not take that null for a failure.
    creator.LoadSystemSnapshot(*this);
    return nullptr;
}

}  // namespace qzr::sketches::descriptors
