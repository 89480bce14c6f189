#pragma once

// The factory of imported items: a mesh read from an OBJ file (picked by the user, from the catalogue, or
// embedded in the sketch file being loaded) becomes a custom object, one solid per mesh of the file.

#include <filesystem>
#include <string>
#include <string_view>

#include "sketches/factories/SketchItemFactory.h"
#include "sketches/importing/CustomObjects.h"
#include "sketches/importing/ObjImporter.h"

#include <optional>
#include <string>

namespace qzr::sketches::items {
class SketchCustomOBJ;
class SketchItemKit;
}  // namespace qzr::sketches::items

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

    // The render template each mesh of an imported item is an instance of (see
    // importing::CustomObjRenderTemplate).
    static const char* RenderTemplate() { return importing::CustomObjRenderTemplate(); }

    // What an OBJ file may cost to read.
    importing::ObjImportLimits Limits;

    // An item from an OBJ file a remote browser client uploaded: its text comes from the upload, nothing
    // is read from this computer's disk. Null when no item was made; format errors are told as for a file.
    items::SketchItem* CreateFromUpload(const math::types::Vector3& position, const std::string& fileName,
                                        std::string objText);

    // The mesh road: the OBJ text's meshes become the item's solids (see importing::AddCustomObjMeshes);
    // false, and nothing added, when the text holds no faces. Format errors and limits are exceptions.
    static bool CreateCustomMesh(const items::SketchItemKit& kit, items::SketchCustomOBJ& item,
                                 const std::string& objText, const std::string& fileName,
                                 const importing::ObjImportLimits& limits, bool standOnPlace);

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

    // The file road, and then the catalogue's file selection cleared.
    void InitializeFromFile(items::SketchCustomOBJ& item, const ISketchItemDescriptor& descriptor);
    // The selection road: the meshes of the item's model objects, asked of the model, prepared on a
    // worker thread and drawn frames later; without any the item goes again.
    void InitializeFromSelection(items::SketchCustomOBJ& item);
    // The file road: the OBJ text embedded in the sketch file being loaded, else the file its path
    // resolves to, becomes the item's meshes; an item whose file cannot be found or read is removed.
    void LoadCustomObj(items::SketchCustomOBJ& item, const ISketchItemDescriptor& descriptor);
    // The local file an item's OBJ path names, judged against the sketch file last loaded (see
    // importing::ResolveCustomObjPath); empty when it may not be read.
    std::filesystem::path ResolvePath(const items::SketchCustomOBJ& item);

private:
    // Removes the item and stops its creation with the cause (a base::IOError); a sketch file being
    // loaded goes on with its other items and tells the user of all such failures in one box.
    [[noreturn]] void Fail(items::SketchItem& item, const std::string& message) const;

    // The uploaded text the item being made reads instead of a file (see CreateFromUpload).
    std::optional<std::string> _uploadedText;
};

}  // namespace qzr::sketches::factories
