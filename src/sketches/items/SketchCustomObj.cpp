/*
 * Turns imported-model items into descriptors for saving, and sets up the placeholder that stands
 * in for a model while it loads. Both Serialize methods create their own descriptor type, then
 * share one helper for the common fields.
 */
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
    // The originals are kept above because the transform now takes the placeholder's box: bounds
    // from (0,0,0) to (2,4,6) give position (1,2,3) and local scale (2,4,6).
    transform().setPosition(placeholderBounds.center);
    transform().setLocalScale(placeholderBounds.size());
    _originalPath = originalPath;
    CatalogueFile = wasCatalogueFile;
}

}  // namespace qzr::sketches::items

namespace qzr::sketches::items {

namespace {

// A template, so that it fills either descriptor type by member name alone.
template <class D>
void FillCustomObj(const SketchCustomOBJ& item, D& descriptor) {
    descriptor.Scale = item.transform().localScale();
    descriptor.Source = item.Source;
    // An empty path is stored as no value, not as an empty string.
    descriptor.Path = item.ObjectPath.empty() ? std::nullopt : std::optional<std::string>(item.ObjectPath);
    // Takes the persistent identities, not the item's own SelectedElements, which refer to the
    // loaded model.
    descriptor.SelectedElements = item.SourceObjectUids;
    descriptor.Clone = item.Clone;
    descriptor.ShowSourceObject = item.ShowSourceObject;
}

}  // namespace

std::shared_ptr<descriptors::BaseDescriptor> SketchCustomOBJ::Serialize() const {
    auto descriptor = CreateDescriptor<descriptors::CustomObjDescriptor>();
    FillCustomObj(*this, *descriptor);
    return descriptor;
}

std::shared_ptr<descriptors::BaseDescriptor> SketchConvertedOBJ::Serialize() const {
    auto descriptor = CreateDescriptor<descriptors::ConvertedObjDescriptor>();
    FillCustomObj(*this, *descriptor);
    // The same identities thus appear in both SelectedElements and ObjectUids.
    descriptor->ObjectUids = SourceObjectUids;
    return descriptor;
}

}  // namespace qzr::sketches::items
