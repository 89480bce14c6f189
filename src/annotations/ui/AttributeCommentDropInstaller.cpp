#include "annotations/comments/CommentManager.h"
#include "annotations/sheets/SheetSketchObjects.h"
#include "annotations/ui/AttributeCommentDrop.h"
#include "core/services/InstanceLocator.h"
#include "platform/access/IMessageBoxService.h"
#include "trees/TreeManager.h"

namespace qzr::annotations {

AttributeCommentServices RegisteredAttributeCommentServices() {
    // What comes with each model is asked for when a row is dropped; the boxes come with the window.
    AttributeCommentServices services;
    services.Comments = [] { return core::InstanceLocator::Resolve<CommentManager>(); };
    services.Tree = [] { return core::InstanceLocator::Resolve<trees::TreeManager>(); };
    services.SketchObjects = [] { return core::InstanceLocator::Resolve<SheetSketchObjects>(); };
    services.MessageBoxes = [] { return core::InstanceLocator::Resolve<platform::IMessageBoxService>(); };
    return services;
}

}  // namespace qzr::annotations
