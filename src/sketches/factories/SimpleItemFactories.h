#pragma once

// The factories of the plain shape items: boxes (cube, slab, ground plate), equipment (lying and
// standing cylinders), spheres, steel (column, beam, brace), platforms and parametric symbols. Each gives
// the default record of a menu creation and the steps of the creation road its kind needs.

#include "sketches/factories/ContainerFactories.h"
#include "sketches/factories/SketchItemFactory.h"

namespace qzr::sketches::items {
class SketchEquipmentHandleBehaviour;
class SketchParametricSymbolHandleBehaviour;
class SketchPlatformHandleBehaviour;
class SketchSphereHandleBehaviour;
class SketchSteelHandleBehaviour;
}  // namespace qzr::sketches::items

namespace qzr::sketches::factories {

// 8-bit channels as a float colour (value / 255).
math::types::Color ColorFrom8Bit(int r, int g, int b, int a);

// A factory whose items are each handled by a handle behaviour of their own of type `Handles`.
template <class Handles, class Base = GenericSketchItemFactory>
class HandledItemFactory : public Base {
public:
    using Base::Base;

protected:
    void InitialiseHandleBehaviour(items::SketchItem& item) override;
};

class BoxFactory final : public GenericSketchItemFactory {
public:
    using GenericSketchItemFactory::GenericSketchItemFactory;
    std::string_view ClassName() const override { return "BoxFactory"; }

    // Cube 1 × 1 × 1 (166, 190, 193); Slab 1 × 0.1 × 1 (166, 189, 193); GroundPlate 10 × 0.1 × 10, white.
    static descriptors::BoxDescriptor StandardDescriptor(const math::types::Vector3& position,
                                                         SketchItemType type);
    items::SketchItem* CreateStandardItem(const math::types::Vector3& position, SketchItemType type) override;

protected:
    void InitializeRenderInformation(items::SketchItem& item,
                                     const ISketchItemDescriptor& descriptor) override;
};

class CylinderFactory final : public HandledItemFactory<items::SketchEquipmentHandleBehaviour> {
public:
    using HandledItemFactory::HandledItemFactory;
    std::string_view ClassName() const override { return "CylinderFactory"; }

    // Diameter 1 and length 1; lying (135, 40, 28) or standing (79, 20, 17).
    static descriptors::CylinderDescriptor StandardDescriptor(const math::types::Vector3& position,
                                                              SketchItemType type);
    items::SketchItem* CreateStandardItem(const math::types::Vector3& position, SketchItemType type) override;

protected:
    void InitializeRenderInformation(items::SketchItem& item,
                                     const ISketchItemDescriptor& descriptor) override;
};

class SphereFactory final : public HandledItemFactory<items::SketchSphereHandleBehaviour> {
public:
    using HandledItemFactory::HandledItemFactory;
    std::string_view ClassName() const override { return "SphereFactory"; }

    // Diameter 0.1 (single precision), red; the type is taken as given.
    static descriptors::SphereDescriptor StandardDescriptor(const math::types::Vector3& position,
                                                            SketchItemType type);
    items::SketchItem* CreateStandardItem(const math::types::Vector3& position, SketchItemType type) override;

protected:
    void InitializeRenderInformation(items::SketchItem& item,
                                     const ISketchItemDescriptor& descriptor) override;
};

class SteelFactory final : public HandledItemFactory<items::SketchSteelHandleBehaviour> {
public:
    using HandledItemFactory::HandledItemFactory;
    std::string_view ClassName() const override { return "SteelFactory"; }

    // Column 3 long, HEB300 (79, 8, 11); Brace 1 long, HEB100 (178, 179, 214). Beams are read from records
    // only and have no default.
    static descriptors::SteelDescriptor StandardDescriptor(const math::types::Vector3& position,
                                                           SketchItemType type,
                                                           const GenericSketchItemFactory& factory);
    static math::types::Color ColumnColor() { return ColorFrom8Bit(79, 8, 11, 255); }
    static math::types::Color BraceColor() { return ColorFrom8Bit(178, 179, 214, 255); }
    items::SketchItem* CreateStandardItem(const math::types::Vector3& position, SketchItemType type) override;
    // A column is set down on the point; a brace is turned to the surface under the cursor and moved half
    // its length off it.
    void HandleSpecialPositioning(items::SketchItem& item) override;

protected:
    void TransferDescriptorValues(const ISketchItemDescriptor& descriptor, items::SketchItem& item) override;
    void InitializeRenderInformation(items::SketchItem& item,
                                     const ISketchItemDescriptor& descriptor) override;
    // The member's modification behaviour works on its solid's shape, so it is made once the solid has one
    // (after the render information is initialised), not before the render step.
    void InitializeModificationBehaviour(items::SketchItem& /*item*/) override {}
    void FinishRenderInformationInitialization(items::SketchItem& item) override;
};

class SketchPlatformFactory final
    : public HandledItemFactory<items::SketchPlatformHandleBehaviour, ContainerFactory> {
public:
    using HandledItemFactory::HandledItemFactory;
    std::string_view ClassName() const override { return "SketchPlatformFactory"; }

    // 2 columns, 2 rows, HEB300, no children.
    static descriptors::PlatformDescriptor StandardDescriptor(const math::types::Vector3& position);
    items::SketchItem* CreateStandardItem(const math::types::Vector3& position, SketchItemType type) override;

protected:
    // The profile, then a loaded platform's own children (the platform adds none of its own meanwhile),
    // then the columns and rows; the platform is selected alone.
    void InitializeRenderInformation(items::SketchItem& item,
                                     const ISketchItemDescriptor& descriptor) override;
};

class ParametricSymbolFactory final
    : public HandledItemFactory<items::SketchParametricSymbolHandleBehaviour> {
public:
    using HandledItemFactory::HandledItemFactory;
    std::string_view ClassName() const override { return "ParametricSymbolFactory"; }

    static math::types::Color StandardColor() { return {0.5137255F, 0.9098039F, 0.6039216F, 1.0F}; }
    // The symbol variant the catalogue has chosen, with the variant's parameter values; without a chosen
    // variant nothing is made and the cause is raised.
    items::SketchItem* CreateStandardItem(const math::types::Vector3& position, SketchItemType type) override;
    // One more undo step of the new symbol.
    void CreateFinished(items::SketchItem& item) override;

protected:
    void TransferDescriptorValues(const ISketchItemDescriptor& descriptor, items::SketchItem& item) override;
    // The shapes the definition of the record's workbook gives for the record's parameter values; a
    // symbol whose workbook has not been read has none (logged).
    void InitializeRenderInformation(items::SketchItem& item,
                                     const ISketchItemDescriptor& descriptor) override;
};

}  // namespace qzr::sketches::factories
