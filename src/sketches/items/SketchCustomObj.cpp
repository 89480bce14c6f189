#include "sketches/items/SketchCustomObj.h"

#include "engine/scene/Transform.h"

namespace qzr::sketches::items {

void SketchCustomOBJProxy::PrepareProxy(const math::types::Vector3& originalPosition,
                                        const math::types::Vector3& originalScale,
                                        float originalReferenceScale,
                                        const math::types::Bounds& placeholderBounds,
                                        const std::string& originalPath, bool wasCatalogueFile) {
    _originalPosition = originalPosition;
    _originalScale = originalScale;
    OriginalReferenceScale = originalReferenceScale;
    transform().setPosition(placeholderBounds.center);
    transform().setLocalScale(placeholderBounds.size());
    _originalPath = originalPath;
    CatalogueFile = wasCatalogueFile;
}

}  // namespace qzr::sketches::items
