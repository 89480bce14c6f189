/*
 * Reads an object's edit and show state through optional interfaces and turns it into the font of
 * its row.
 */
#include "trees/ui/ObjectsTreeViewComponent.h"

namespace qzr::trees {

bool ObjectsTreeViewComponent::IsEditModeActive(const IBaseQZRObject& obj) {
    // The pointer cast gives null for an object without this interface, which then counts as not
    // edited.
    const auto* editable = dynamic_cast<const IEditable*>(&obj);
    return editable != nullptr && editable->CurrentlyEdited();
}

bool ObjectsTreeViewComponent::IsCurrentlyShown(const IBaseQZRObject& obj) {
    const auto* showable = dynamic_cast<const IShowable*>(&obj);
    return showable != nullptr && showable->Shown();
}

QFont ObjectsTreeViewComponent::ResolveFontStyle(const IBaseQZRObject& obj) {
    QFont font;
    const bool edited = IsEditModeActive(obj);
    font.setBold(edited);
    // An edited reference that is not shown is bold and upright; when editing ends it turns
    // italic.
    font.setItalic(IsCurrentlyShown(obj) || (!edited && obj.IsReference()));
    return font;
}

}  // namespace qzr::trees
