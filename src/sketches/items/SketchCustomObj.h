#pragma once

// Imported models: a mesh read from an OBJ file, or model objects copied into the sketch, and the
// placeholder shown while a model loads.

#include <string>
#include <vector>

#include "math/types/Bounds.h"
#include "model/ids/ElementIdentifier.h"
#include "sketches/items/SketchItem.h"

namespace qzr::sketches::items {

class SketchCustomOBJ : public SketchItem {
public:
    std::string ObjectPath;
    bool Clone = false;
    bool ShowSourceObject = false;
    std::vector<model::elements::ElementIdentifier> SelectedElements;
    CustomObjSource Source = CustomObjSource::Unknown;
    // The persistent identities of the model objects the item was made from (SelectedElements in the
    // loaded model).
    std::vector<core::Guid> SourceObjectUids;

    std::shared_ptr<descriptors::BaseDescriptor> Serialize() const override;
};

class SketchConvertedOBJ final : public SketchCustomOBJ {
public:
    std::vector<model::elements::ElementIdentifier> ObjectUids;
    std::vector<std::string> ObjCommands;
    std::vector<std::string> MtlCommands;

    // A record of the converted model objects (their identities in ObjectUids).
    std::shared_ptr<descriptors::BaseDescriptor> Serialize() const override;
};

// Stands where a model will be while it loads; it is never written to a file.
class SketchCustomOBJProxy final : public SketchItem {
public:
    void PrepareProxy(const math::types::Vector3& originalPosition, const math::types::Vector3& originalScale,
                      float originalReferenceScale, const math::types::Bounds& placeholderBounds,
                      const std::string& originalPath, bool wasCatalogueFile);

    math::types::Vector3 OriginalPosition() const { return _originalPosition; }
    math::types::Vector3 OriginalScale() const { return _originalScale; }
    const std::string& OriginalPath() const { return _originalPath; }
    float OriginalReferenceScale = 1.0F;
    bool CatalogueFile = false;

private:
    math::types::Vector3 _originalPosition;
    math::types::Vector3 _originalScale;
    std::string _originalPath;
};

}  // namespace qzr::sketches::items
