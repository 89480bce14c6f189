/*
 * Makes the callback that puts a sketch into the open package's tree: it wraps the view in an open
 * object, marks that unsaved and adds it under the document root through the tree's Add action.
 */
#include "sketches/ui/SketchProjectInstaller.h"

#include "core/services/InstanceLocator.h"
#include "sketches/ui/SketchObject.h"
#include "sketches/ui/SketchViewsController.h"
#include "trees/TreeManager.h"

namespace qzr::sketches {

std::function<void(const std::shared_ptr<SketchView>&)> SketchProjectJoin(
    const SketchObjectServices& services) {
    // The services are captured by copy, so the callback does not depend on the caller's
    // reference.
    return [services](const std::shared_ptr<SketchView>& view) {
        // The tree of the package open now: it is made anew with each package.
        auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>();
        if (tree == nullptr || !view) {
            return;
        }
        auto object = SketchObject::ForOpenSketch(view, services);
        object->SetPendingChanges(true);
        auto added = std::make_shared<trees::AddRemoveActionParameter>();
        added->Item = object;
        added->Parent = tree->DocumentRoot();
        tree->PerformAction(trees::ActionTypes::Add, added);
    };
}

}  // namespace qzr::sketches
