#pragma once

// The factory of imported items: a mesh read from an OBJ file (picked by the user, from the catalogue, or
// embedded in the sketch file being loaded) becomes a custom object, one solid per mesh of the file.

#include <string>
#include <string_view>

#include "sketches/factories/SketchItemFactory.h"
#include "sketches/importing/ObjImporter.h"

namespace qzr::sketches::factories {

class CustomObjFactory : public GenericSketchItemFactory {
public:
    using GenericSketchItemFactory::GenericSketchItemFactory;
    std::string_view ClassName() const override { return "CustomObjFactory"; }

    // The record of a file the user chose: cyan, at the point, not rotated, not a copy of model objects.
    static descriptors::CustomObjDescriptor DialogDescriptor(const math::types::Vector3& position,
                                                             const std::string& path);
    // A create click makes the OBJ model the user picked in the catalogue; nothing without one.
    items::SketchItem* CreateStandardItem(const math::types::Vector3& position, SketchItemType type) override;
    // Its meshes already stand the item on its place.
    void HandleSpecialPositioning(items::SketchItem&) override {}

    // What an OBJ file may cost to read.
    importing::ObjImportLimits Limits;

protected:
    void TransferDescriptorValues(const ISketchItemDescriptor& descriptor, items::SketchItem& item) override;
    void InitialiseHandleBehaviour(items::SketchItem& item) override;
    // Reads the OBJ text (the loading sketch's embedded file first, else the file its path names) and
    // gives the item its meshes; an item whose file cannot be found or read is removed again, and the user
    // is told which and why.
    void InitializeRenderInformation(items::SketchItem& item,
                                     const ISketchItemDescriptor& descriptor) override;
    void SetColor(items::SketchItem& item, const ISketchItemDescriptor& descriptor) override;
    // The solids are ready once their meshes are in place.
    void FinishRenderInformationInitialization(items::SketchItem&) override {}

private:
    // Removes the item and stops its creation with the cause (a base::IOError); a sketch file being
    // loaded goes on with its other items and tells the user of all such failures in one box.
    [[noreturn]] void Fail(items::SketchItem& item, const std::string& message) const;
};

}  // namespace qzr::sketches::factories
