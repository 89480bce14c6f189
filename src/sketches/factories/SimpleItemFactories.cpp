/*
 * Builds default records for plain shapes, steel members, platforms and parametric symbols, and
 * turns a record into the shape or the children of a new item. A menu creation starts in
 * CreateStandardItem, which fills a record and hands it to the inherited CreateSketchItem; that
 * call comes back to the overrides here to copy record values and to prepare the render
 * information. Kinds with a solid place the child object that carries it and store a shape and
 * colour on it, and a later finish step initialises them. The item's Type selects the placement,
 * so it has to be set from the record before the positioning steps run.
 */
#include "sketches/factories/SimpleItemFactories.h"

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "math/conversions/CoordinateConversions.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "math/shapes/CylinderShapeDefinition.h"
#include "math/shapes/ExtrudedSolidShapeDefinition.h"
#include "math/shapes/SphereShapeDefinition.h"
#include "sketches/catalogue/SketchCatalogueChoice.h"
#include "sketches/catalogue/SymbolDesignerDefinition.h"
#include "sketches/items/SketchItemHandleBehaviour.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/items/SketchParametricSymbol.h"
#include "sketches/items/SketchPlatform.h"
#include "sketches/items/SketchShapeItems.h"
#include "sketches/items/SketchSteel.h"

namespace qzr::sketches::factories {

using items::SketchItem;
using math::Extensions;
using math::Vector3D;
using math::types::Vector3;
using T = SketchItemType;

// Gives the item a handle behaviour of the type named by the template argument, in place of the
// general one that GenericSketchItemFactory sets. The behaviour is built with a reference to the
// item it handles.
template <class Handles, class Base>
void HandledItemFactory<Handles, Base>::InitialiseHandleBehaviour(SketchItem& item) {
    item.setHandleBehaviour(std::make_shared<Handles>(item));
}

// The member is defined in this source file and only declared in the header, so each combination
// that a factory derives from needs an explicit instantiation here. A new handle behaviour without
// its own line would leave the override undefined at link time.
template class HandledItemFactory<items::SketchEquipmentHandleBehaviour>;
template class HandledItemFactory<items::SketchSphereHandleBehaviour>;
template class HandledItemFactory<items::SketchSteelHandleBehaviour>;
template class HandledItemFactory<items::SketchPlatformHandleBehaviour, ContainerFactory>;
template class HandledItemFactory<items::SketchParametricSymbolHandleBehaviour>;

namespace {

// Single precision on purpose of the type: it is widened to double where it is used, so 90 degrees
// become about 1.5707963 radians with float accuracy only.
constexpr float kDegToRad = 0.017453292F;

// Sets the three values that the default records of the solids and symbols share. Sizes, profiles
// and other fields keep the defaults of D until the caller fills them.
template <class D>
D StandardRecord(const Vector3& position, T type, const math::types::Color& color) {
    D descriptor;
    descriptor.Type = type;
    descriptor.Position = Extensions::ToVector3D(position);
    descriptor.Color = color;
    return descriptor;
}

// Gives null when the record is of another kind, so callers have to test the result before they
// read from it.
template <class D>
const D* RecordAs(const ISketchItemDescriptor& descriptor) {
    return dynamic_cast<const D*>(&descriptor);
}

// Places the solid's object by engineering angles and point, and gives the shape's rotation (radians)
// and translation in engineering axes taken back from that placement.
struct SolidPlacement {
    Vector3D Rotation;
    Vector3D Translation;
};
SolidPlacement PlacementOf(const engine::Transform& solid) {
    return {Extensions::ToEngineeringRotation(solid.localEulerAngles()) * static_cast<double>(kDegToRad),
            Extensions::ToEngineeringCoordinates(solid.localPosition())};
}
// Angles are given in degrees, whereas the returned rotation is in radians. The result is read
// back from the transform instead of being computed from the arguments, so the shape is described
// by the placement the solid really holds.
SolidPlacement PlaceSolid(engine::Transform& solid, const Vector3D& engineeringAngles,
                          const Vector3D& engineeringPoint) {
    solid.setLocalEulerAngles(Extensions::ToSceneRotation(engineeringAngles));
    solid.setLocalPosition(Extensions::ToSceneCoordinates(engineeringPoint));
    return PlacementOf(solid);
}

}  // namespace

// Channels are not clamped: 255 gives 1.0, 0 gives 0.0, and 510 would give 2.0. Each value is cast
// before the division, since an integer division would turn 166 / 255 into 0.
math::types::Color ColorFrom8Bit(int r, int g, int b, int a) {
    return {static_cast<float>(r) / 255.0F, static_cast<float>(g) / 255.0F, static_cast<float>(b) / 255.0F,
            static_cast<float>(a) / 255.0F};
}

// --- Boxes ------------------------------------------------------------------------------------------------

descriptors::BoxDescriptor BoxFactory::StandardDescriptor(const Vector3& position, T type) {
    // Widened from the float value, so the thickness is about 0.1000000015 and not the double
    // literal 0.1. Comparisons with a double 0.1 would therefore fail.
    const double thin = static_cast<double>(0.1F);
    switch (type) {
        case T::Cube: {
            auto d =
                StandardRecord<descriptors::BoxDescriptor>(position, type, ColorFrom8Bit(166, 190, 193, 255));
            d.LengthX = d.LengthY = d.LengthZ = 1.0;
            return d;
        }
        case T::Slab: {
            auto d =
                StandardRecord<descriptors::BoxDescriptor>(position, type, ColorFrom8Bit(166, 189, 193, 255));
            d.LengthX = 1.0;
            d.LengthY = thin;
            d.LengthZ = 1.0;
            return d;
        }
        case T::GroundPlate: {
            auto d =
                StandardRecord<descriptors::BoxDescriptor>(position, type, ColorFrom8Bit(255, 255, 255, 255));
            d.LengthX = 10.0;
            d.LengthY = thin;
            d.LengthZ = 10.0;
            return d;
        }
        // Other types get an empty record without an error here. CreateStandardItem rejects them
        // before it asks for a record.
        default:
            return {};
    }
}

SketchItem* BoxFactory::CreateStandardItem(const Vector3& position, T type) {
    if (type != T::Cube && type != T::Slab && type != T::GroundPlate) {
        ThrowInvalidType(type);
    }
    // The item class must match the component in the template of the type, or CreateSceneObject
    // raises an error. Ground plates have no class of their own and are made as slabs.
    return CreateSketchItem(type == T::Cube ? SketchItemClass::SketchCube : SketchItemClass::SketchSlab,
                            StandardDescriptor(position, type));
}

void BoxFactory::InitializeRenderInformation(SketchItem& item, const ISketchItemDescriptor& descriptor) {
    // An item without a solid has nothing to shape, so it is left as it is.
    auto* solid = SolidOf(item);
    if (solid == nullptr) {
        return;
    }
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    // Two kinds of record can describe a box, and the sizes are taken from the first that fits. A
    // scaffolding run 2 long and 1 high, for example, gives a box of 2 × 1 × 0.7.
    if (const auto* box = RecordAs<descriptors::BoxDescriptor>(descriptor)) {
        x = box->LengthX;
        y = box->LengthY;
        z = box->LengthZ;
    } else if (const auto* run = RecordAs<descriptors::SymbolScaffoldingRunDescriptor>(descriptor)) {
        // An old scaffolding run inside a container: a cube of its length and height.
        x = run->Length;
        y = run->Height;
        z = static_cast<double>(0.7F);
    }
    // The box is shifted by half its length along the scene's x axis and the shift is then
    // converted to engineering axes. With a length of 10, as for a ground plate, the scene offset
    // is (-5, 0, 0). Unlike cylinders, the solid's own transform is neither read nor changed here.
    SetSolidShape(*solid,
                  std::make_shared<math::BoxShapeDefinition>(
                      1, x, y, z, Vector3D(), Extensions::ToEngineeringCoordinates(-x / 2.0, 0.0, 0.0)),
                  descriptor.Color);
}

// --- Equipment ----------------------------------------------------------------------------------------

descriptors::CylinderDescriptor CylinderFactory::StandardDescriptor(const Vector3& position, T type) {
    // Only the standing type gets the dark colour; every other type gets the lying one. The type
    // itself is checked by CreateStandardItem, not here.
    auto d = StandardRecord<descriptors::CylinderDescriptor>(
        position, type,
        type == T::EquipmentVertical ? ColorFrom8Bit(79, 20, 17, 255) : ColorFrom8Bit(135, 40, 28, 255));
    d.Diameter = 1.0;
    d.Length = 1.0;
    return d;
}

SketchItem* CylinderFactory::CreateStandardItem(const Vector3& position, T type) {
    if (type != T::EquipmentHorizontal && type != T::EquipmentVertical) {
        throw base::NotImplementedError("");
    }
    return CreateSketchItem(SketchItemClass::SketchEquipment, StandardDescriptor(position, type));
}

void CylinderFactory::InitializeRenderInformation(SketchItem& item, const ISketchItemDescriptor& descriptor) {
    auto* solid = SolidOf(item);
    const auto* record = RecordAs<descriptors::CylinderDescriptor>(descriptor);
    // Both are needed: the solid receives the shape and the record supplies diameter and length.
    if (solid == nullptr || record == nullptr) {
        return;
    }
    SolidPlacement placement;
    // A lying cylinder keeps zero rotation and is moved back by half its length along the
    // engineering x axis. With the default length of 1 the solid sits at (-0.5, 0, 0).
    if (descriptor.Type == T::EquipmentHorizontal) {
        placement = PlaceSolid(solid->transform(), Vector3D(), Vector3D(-record->Length / 2.0, 0.0, 0.0));
    } else if (descriptor.Type == T::EquipmentVertical) {
        // A standing cylinder is turned first, and its half length is then taken along the
        // engineering z axis: length 1 gives (0, 0, -0.5). Columns use the same angles and offset,
        // so a change to this convention concerns both.
        placement = PlaceSolid(solid->transform(), Vector3D(0.0, -90.0, 90.0),
                               Vector3D(0.0, 0.0, -record->Length / 2.0));
    } else {
        throw base::NotImplementedError("");
    }
    // The rotation and translation come from the placement above, so the shape has to be made
    // after the solid has been moved.
    SetSolidShape(*solid,
                  std::make_shared<math::CylinderShapeDefinition>(1, record->Diameter, record->Length,
                                                                  placement.Rotation, placement.Translation),
                  descriptor.Color);
}

// --- Spheres ------------------------------------------------------------------------------------------

descriptors::SphereDescriptor SphereFactory::StandardDescriptor(const Vector3& position, T type) {
    auto d = StandardRecord<descriptors::SphereDescriptor>(position, type, ColorFrom8Bit(255, 0, 0, 255));
    d.Diameter = static_cast<double>(0.1F);
    return d;
}

SketchItem* SphereFactory::CreateStandardItem(const Vector3& position, T type) {
    // The type is not checked here. One whose template holds no sphere component makes
    // CreateSceneObject raise an error, because the class asked for is not found.
    return CreateSketchItem(SketchItemClass::SketchSphere, StandardDescriptor(position, type));
}

void SphereFactory::InitializeRenderInformation(SketchItem& item, const ISketchItemDescriptor& descriptor) {
    auto* solid = SolidOf(item);
    const auto* record = RecordAs<descriptors::SphereDescriptor>(descriptor);
    if (solid == nullptr || record == nullptr) {
        return;
    }
    // Nothing is moved: the shape takes over the placement the solid already has, as a sphere
    // needs no turn or half-length shift.
    const SolidPlacement placement = PlacementOf(solid->transform());
    SetSolidShape(*solid,
                  std::make_shared<math::SphereShapeDefinition>(1, record->Diameter, placement.Rotation,
                                                                placement.Translation),
                  descriptor.Color);
}

// --- Steel --------------------------------------------------------------------------------------------

descriptors::SteelDescriptor SteelFactory::StandardDescriptor(const Vector3& position, T type,
                                                              const GenericSketchItemFactory& factory) {
    // The function is static, so the calling factory is passed in just to report an invalid type
    // under its own class name. Beams end in that error as well, because they have no default
    // length or profile here.
    switch (type) {
        case T::Column: {
            auto d = StandardRecord<descriptors::SteelDescriptor>(position, type, ColumnColor());
            d.Length = 3.0;
            d.Profile = items::SteelProfiles::HEB300;
            return d;
        }
        case T::Brace: {
            auto d = StandardRecord<descriptors::SteelDescriptor>(position, type, BraceColor());
            d.Length = 1.0;
            d.Profile = items::SteelProfiles::HEB100;
            return d;
        }
        default:
            factory.ThrowInvalidType(type);
    }
}

SketchItem* SteelFactory::CreateStandardItem(const Vector3& position, T type) {
    return CreateSketchItem(SketchItemClass::SketchSteel, StandardDescriptor(position, type, *this));
}

// The base step comes first and gives the item its identity, name and type. The profile is then
// kept on the item, where FinishRenderInformationInitialization reads it again.
void SteelFactory::TransferDescriptorValues(const ISketchItemDescriptor& descriptor, SketchItem& item) {
    GenericSketchItemFactory::TransferDescriptorValues(descriptor, item);
    if (const auto* record = RecordAs<descriptors::SteelDescriptor>(descriptor)) {
        if (auto* steel = dynamic_cast<items::SketchSteel*>(&item)) {
            steel->setSteelProfile(record->Profile);
        }
    }
}

void SteelFactory::InitializeRenderInformation(SketchItem& item, const ISketchItemDescriptor& descriptor) {
    // The cast also gives null when the item has no solid, so one test covers a missing solid and
    // one of another type. SetProfile below needs this concrete type.
    auto* solid = dynamic_cast<items::SteelHebRenderInformation*>(SolidOf(item));
    const auto* record = RecordAs<descriptors::SteelDescriptor>(descriptor);
    if (solid == nullptr || record == nullptr) {
        return;
    }
    // Rounded to single precision for the placement: 3.0 stays exact, while 0.1 becomes about
    // 0.1000000015.
    const double length = static_cast<double>(static_cast<float>(record->Length));
    SolidPlacement placement;
    // The placement depends on the member type. A column is stood up and shifted by half its
    // length, so the default of 3 gives (0, 0, -1.5) in engineering axes.
    switch (descriptor.Type) {
        case T::Column:
            placement =
                PlaceSolid(solid->transform(), Vector3D(0.0, -90.0, 90.0), Vector3D(0.0, 0.0, -length / 2.0));
            break;
        case T::Beam:
        case T::Brace:
            // Beams and braces only have their rotation cleared. The solid keeps its local
            // position, which PlacementOf then reads for the translation.
            solid->transform().setLocalEulerAngles(Extensions::ToSceneRotation(Vector3D()));
            placement = PlacementOf(solid->transform());
            break;
        default:
            ThrowInvalidType(descriptor.Type);
    }
    items::SteelHEB heb;
    // The outline points come from the record's profile and are extruded over the record's length,
    // using the placement chosen above.
    SetSolidShape(*solid,
                  std::make_shared<math::ExtrudedSolidShapeDefinition>(
                      1, 1, record->Length, heb.GetVerticesByProfile(record->Profile), placement.Rotation,
                      placement.Translation),
                  descriptor.Color);
    // The profile replaces the outline once the solid is placed.
    solid->SetProfile(record->Profile);
}

// The order matters: the base step initialises the solid, the modification behaviour is then built
// on it, and the profile is applied last through that behaviour.
void SteelFactory::FinishRenderInformationInitialization(SketchItem& item) {
    GenericSketchItemFactory::FinishRenderInformationInitialization(item);
    // The qualified call is required. This class overrides InitializeModificationBehaviour with an
    // empty body, so a plain call would do nothing and leave the item without its target.
    GenericSketchItemFactory::InitializeModificationBehaviour(item);
    if (auto* steel = dynamic_cast<items::SketchSteel*>(&item)) {
        // Through the new behaviour: the outline of the item's profile replaces what the solid was made with.
        steel->setSteelProfile(steel->SteelProfile());
    }
}

// Relies on the type that TransferDescriptorValues has copied to the item. Columns use the general
// placing on the point, and a beam raises an error because it is not placed from the menu.
void SteelFactory::HandleSpecialPositioning(SketchItem& item) {
    switch (item.Type) {
        case T::Column:
            GenericSketchItemFactory::HandleSpecialPositioning(item);
            return;
        case T::Brace: {
            const Vector3 normal = Host().CursorSurfaceNormal();
            auto& transform = item.transform();
            // The item first faces along the surface normal, and the quarter turn after it swings
            // another of its axes into that direction. Swapping the two calls would lose the turn,
            // since LookAt sets the orientation anew.
            transform.LookAt(transform.position() + normal);
            transform.Rotate(Vector3(0.0F, 1.0F, 0.0F), -90.0F);
            const auto* steel = dynamic_cast<const items::SketchSteel*>(&item);
            // Moves the member off the surface by half its length: a brace of length 1 on a floor
            // with normal (0, 1, 0) rises by 0.5. An item that is no steel member counts as length
            // 0 and stays where it is.
            const float length = steel != nullptr ? static_cast<float>(steel->Length()) : 0.0F;
            transform.setPosition(transform.position() + normal * (length / 2.0F));
            return;
        }
        default:
            ThrowInvalidType(item.Type);
    }
}

// --- Platforms ----------------------------------------------------------------------------------------

descriptors::PlatformDescriptor SketchPlatformFactory::StandardDescriptor(const Vector3& position) {
    descriptors::PlatformDescriptor d;
    d.Type = T::Platform;
    d.Position = Extensions::ToVector3D(position);
    d.Columns = 2;
    d.Rows = 2;
    d.Profile = items::SteelProfiles::HEB300;
    return d;
}

SketchItem* SketchPlatformFactory::CreateStandardItem(const Vector3& position, T type) {
    (void)type;
    // The type argument is not used; the record always carries the platform type.
    return CreateSketchItem(SketchItemClass::SketchPlatform, StandardDescriptor(position));
}

void SketchPlatformFactory::InitializeRenderInformation(SketchItem& item,
                                                        const ISketchItemDescriptor& descriptor) {
    auto* platform = dynamic_cast<items::SketchPlatform*>(&item);
    const auto* record = RecordAs<descriptors::PlatformDescriptor>(descriptor);
    if (platform == nullptr || record == nullptr) {
        return;
    }
    // In the view first, so that the columns and slabs it makes join the same view.
    if (auto* items = Host().CurrentItems()) {
        items->Add(*platform);
    }
    // The platform makes its own columns and slabs through the registry, so the creator has to be
    // set before any of the calls below can ask for a part.
    platform->ItemCreator = &Registry();
    platform->RefreshModificationBehaviour();
    platform->setSteelProfile(record->Profile);
    // An absent list and an empty list both count as a new platform, which makes its own parts.
    const bool loaded = record->ChildItems && !record->ChildItems->empty();
    if (loaded) {
        // Automatic creation stays off while the stored children are built and the columns and
        // rows are set. Otherwise the platform could add its own parts beside the loaded ones.
        platform->DisableAutoCreate = true;
        CreateChildren(*record->ChildItems, *platform);
        // Refreshed a second time, because the children did not exist at the first call.
        platform->RefreshModificationBehaviour();
    }
    // The counts are set after the children exist, and automatic creation is still off for a
    // loaded platform at this point.
    platform->setColumns(record->Columns);
    platform->setRows(record->Rows);
    platform->DisableAutoCreate = false;
    // Only a new platform gets default grid lengths, one less than its counts: 2 columns and 2
    // rows give 1 and 1. A loaded platform skips this, so its stored layout is not overwritten.
    if (!loaded) {
        platform->setGridLengths(static_cast<float>(platform->Columns() - 1),
                                 static_cast<float>(platform->Rows() - 1));
        platform->AdaptPillarsGroundPlates();
    }
    Host().SelectExclusive(*platform);
}

// --- Parametric symbols -------------------------------------------------------------------------------

SketchItem* ParametricSymbolFactory::CreateStandardItem(const Vector3& position, T type) {
    catalogue::ISketchCatalogueChoice* choice = Host().Catalogue();
    const std::string path = choice != nullptr ? choice->CustomItemToLoadPath() : std::string();
    // Three states mean that nothing is chosen: no catalogue, an empty path, and the catalogue's
    // own marker for no item. All raise the same error before anything is created.
    if (choice == nullptr || path.empty() || path == catalogue::kNoItemToLoad) {
        throw base::InvalidOperationError("No parametric symbol is chosen in the catalogue");
    }
    const auto definition = choice->Definition(path);
    if (!definition) {
        throw base::InvalidOperationError(path + ": the symbol workbook has not been read");
    }
    const std::string variantName = choice->SelectedSymbolVariantName();
    const catalogue::Variant* variant = definition->FindVariant(variantName);
    // An error recorded in the definition is reported in preference to the missing variant, as it
    // can explain why the variant is absent.
    if (variant == nullptr) {
        throw base::InvalidOperationError(
            path + ": " +
            (definition->Error.empty() ? "no variant \"" + variantName + "\"" : definition->Error));
    }
    auto descriptor =
        StandardRecord<descriptors::ParametricSymbolDescriptor>(position, type, StandardColor());
    descriptor.ExcelPath = path;
    descriptor.UsedVariant = variant->Name;
    // The variant's values become the item's dynamic properties, from which the shapes are
    // calculated later. An entry already present under the same key is replaced.
    for (const auto& [key, value] : variant->PredefinedParameterValues.Items()) {
        descriptor.DynamicProperties.insert_or_assign(key, value);
    }
    // The choice is cleared only after the record is complete. The creation below no longer needs
    // it, because it finds the definition by the path in the record; a failed check above leaves
    // the choice in place.
    choice->DeselectFiles();
    return CreateSketchItem(SketchItemClass::SketchParametricSymbol, descriptor);
}

void ParametricSymbolFactory::InitializeRenderInformation(SketchItem& item,
                                                          const ISketchItemDescriptor& descriptor) {
    auto* symbol = dynamic_cast<items::SketchParametricSymbol*>(&item);
    const auto* record = RecordAs<descriptors::ParametricSymbolDescriptor>(descriptor);
    if (symbol == nullptr || record == nullptr) {
        return;
    }
    catalogue::ISketchCatalogueChoice* choice = Host().Catalogue();
    // Looked up by the record's path and not by the current choice, so the same step serves
    // symbols created from stored records.
    const auto definition = choice != nullptr ? choice->Definition(record->ExcelPath.value_or("")) : nullptr;
    if (!definition || definition->Symbol() == nullptr) {
        core::Logger().LogWarning("The symbol workbook " + record->ExcelPath.value_or("") +
                                  " has not been read: the symbol has no shapes");
        // The item itself remains: it only lacks shapes and the function to recalculate them.
        return;
    }
    // The symbol draws itself again from its definition whenever a parameter changes (its handles).
    symbol->ShapesForProperties = [definition](const descriptors::DynamicPropertyMap& properties) {
        catalogue::ParameterValues values;
        for (const auto& [key, value] : properties.Items()) {
            // Properties without a value are left out, so the definition never receives an empty
            // entry.
            if (value) {
                values.Set(key, *value);
            }
        }
        return definition->GetShapes(catalogue::SymbolDesignerDefinition::RemovePrefix(values));
    };
    // Services are set before the first calculation of shapes. That calculation uses the function
    // just stored, so the first drawing and later redrawings follow the same path.
    symbol->setServices(Host().RenderServices());
    symbol->RecalculateShapesFromProperties(symbol->ShapesForProperties(record->DynamicProperties),
                                            record->Color);
}

void ParametricSymbolFactory::CreateFinished(SketchItem& item) {
    // CreateSketchItemFromMenu has already saved the item once when it calls this, so a symbol
    // from the menu is saved twice.
    Host().SaveCreated(item);
}

void ParametricSymbolFactory::TransferDescriptorValues(const ISketchItemDescriptor& descriptor,
                                                       SketchItem& item) {
    // The base step handles identity and type; the path and variant are then kept on the symbol. A
    // missing value becomes an empty string.
    GenericSketchItemFactory::TransferDescriptorValues(descriptor, item);
    const auto* record = RecordAs<descriptors::ParametricSymbolDescriptor>(descriptor);
    auto* symbol = dynamic_cast<items::SketchParametricSymbol*>(&item);
    if (record != nullptr && symbol != nullptr) {
        symbol->ExcelPath = record->ExcelPath.value_or("");
        symbol->UsedVariant = record->UsedVariant.value_or("");
    }
}

}  // namespace qzr::sketches::factories
