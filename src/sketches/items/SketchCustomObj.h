#pragma once

// Imported models: a mesh read from an OBJ file, or model objects copied into the sketch, and the
// placeholder shown while a model loads.

#include <string>
#include <vector>

#include "math/types/Bounds.h"
#include "model/ids/ElementIdentifier.h"
#include "sketches/items/SketchItem.h"

namespace qzr::sketches::items {

enum class CustomObjSource : std::int32_t { File = 0, Catalogue = 1, Model = 2 };

class SketchCustomOBJ : public SketchItem {
public:
    std::string ObjectPath;
    bool Clone = false;
    bool ShowSourceObject = false;
    std::vector<model::elements::ElementIdentifier> SelectedElements;
    CustomObjSource Source = CustomObjSource::File;
};

class SketchConvertedOBJ final : public SketchCustomOBJ {
public:
    std::vector<model::elements::ElementIdentifier> ObjectUids;
    std::vector<std::string> ObjCommands;
    std::vector<std::string> MtlCommands;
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
