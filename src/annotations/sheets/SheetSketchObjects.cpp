/*
 * Decides which sketch of the object tree takes drawn items and new comments, and carries a
 * sheet's show and hide requests over to the tree. The lookups walk the tree's object list in
 * order, pick out the PIDSketchObject entries and stop at the first that fits. Besides the tree
 * they depend on two pieces of outside state: the active sketch object and the active layer of the
 * current view, which EditedSketchOfCurrentSheet brings into line with each other.
 */
#include "annotations/sheets/SheetSketchObjects.h"

#include "annotations/sheets/CommentSVGObject.h"
#include "annotations/sheets/PIDSketchObject.h"
#include "annotations/sheets/SvgCommentManager.h"
#include "pid/controller/SorviPidController.h"
#include "pid/sketch/SorviPidLayerManager.h"
#include "pid/view/SorviPidView.h"
#include "trees/TreeManager.h"

namespace qzr::annotations {

SheetSketchObjects::SheetSketchObjects(SheetServices services)
    : _services(OrNoSheetServices(std::move(services))) {}

std::shared_ptr<PIDSketchObject> SheetSketchObjects::DetermineCommentSketch(
    const model::elements::ElementIdentifier&) const {
    trees::TreeManager* tree = _services->Program.Tree;
    if (tree == nullptr) {
        return nullptr;
    }
    // Several sketches can be in edit mode at once, so list order decides. The flag read here is
    // the one in the sketch's configuration, not CurrentlyEdited().
    for (const auto& object : tree->GetObjectList()) {
        if (auto sketch = std::dynamic_pointer_cast<PIDSketchObject>(object);
            sketch && sketch->GetSketchConfig() && sketch->GetSketchConfig()->IsCurrentlyInEditMode) {
            return sketch;
        }
    }
    return nullptr;
}

// The sketch's view is tested for null before it is compared with the current one; otherwise a
// sketch without a view would match whenever no sheet is in front.
trees::ObjectPtr SheetSketchObjects::NewSheetCommentParent(trees::TreeManager& tree) const {
    SvgCommentManager* sheets = _services->CommentManager();
    const auto element =
        sheets != nullptr ? sheets->GetSelectedElementId() : model::elements::ElementIdentifier::Empty;
    // Loaded sketches all come in editing; only the one on the sheet the comment goes on takes it.
    if (auto sketch = DetermineCommentSketch(element); sketch && sketch->Parent() != nullptr &&
                                                       sketch->GetView() != nullptr &&
                                                       sketch->GetView() == pid::SorviPidView::Current()) {
        return sketch;
    }
    return tree.DocumentRoot();
}

// The comment object counts only if it has its SvgComment and the comment manager still exists. On
// a null result this method itself takes nothing out of the tree again.
std::shared_ptr<CommentSVGObject> SheetSketchObjects::AddSheetComment(trees::TreeManager& tree) const {
    auto object = std::dynamic_pointer_cast<CommentSVGObject>(
        tree.AddNewObject(NewSheetCommentParent(tree), trees::ObjectTypes::CommentSVG));
    return object != nullptr && object->SvgComment() != nullptr && _services->CommentManager() != nullptr
               ? object
               : nullptr;
}

// Tries the active sketch, then the sheet's first sketch in the tree, then a new one; the order
// keeps a second sketch from being made while one can be used. A view without a drawing counts as
// no sheet.
std::shared_ptr<PIDSketchObject> SheetSketchObjects::EditedSketchOfCurrentSheet() const {
    pid::SorviPidController* controller = _services->Program.Viewer();
    pid::SorviPidView* view = controller != nullptr ? controller->CurrentView() : nullptr;
    trees::TreeManager* tree = _services->Program.Tree;
    if (view == nullptr || !view->Drawing() || tree == nullptr) {
        return nullptr;
    }
    auto* layers = pid::sketch::SorviPidLayerManager::GetLayerManager(view);
    // Both searches below use this one test. A sketch needs a layer here because that layer is
    // then made the sheet's active one.
    const auto onThisSheet = [&](const std::shared_ptr<PIDSketchObject>& sketch) {
        return sketch != nullptr && sketch->Parent() != nullptr && sketch->GetView() == view &&
               sketch->Layer() != nullptr;
    };
    if (const auto& active = PIDSketchObject::ActivePIDSketchObject();
        active && active->CurrentlyEdited() && onThisSheet(active)) {
        // The active layer may have been switched since the sketch was opened, so it is set back,
        // but only when it differs.
        if (layers != nullptr && layers->ActiveSorviPidLayer() != active->Layer()) {
            layers->SetActiveSorviPidLayer(active->Layer());
        }
        return active;
    }
    for (const auto& object : tree->GetObjectList()) {
        if (auto sketch = std::dynamic_pointer_cast<PIDSketchObject>(object); onThisSheet(sketch)) {
            if (layers != nullptr) {
                layers->SetActiveSorviPidLayer(sketch->Layer());
            }
            sketch->Edit();
            return sketch;
        }
    }
    // A layer the user made by name without a sketch stays the one drawn on.
    if (layers != nullptr && layers->ActiveSorviPidLayer() != nullptr) {
        return nullptr;
    }
    // A new sketch makes its own layer, which becomes the active one.
    auto sketch = std::dynamic_pointer_cast<PIDSketchObject>(
        tree->AddNewObject(tree->DocumentRoot(), trees::ObjectTypes::PIDSketch));
    if (sketch == nullptr) {
        return nullptr;
    }
    // Adding the object may already have opened it for editing; Edit() is then not called a second
    // time.
    if (!sketch->CurrentlyEdited()) {
        sketch->Edit();
    }
    return sketch;
}

void SheetSketchObjects::ShowSketchObject(const pid::sketch::SketchConfigPtr& config,
                                          std::optional<bool> show) {
    trees::TreeManager* tree = _services->Program.Tree;
    if (tree == nullptr || !config) {
        return;
    }
    for (const auto& object : tree->GetObjectList()) {
        auto sketch = std::dynamic_pointer_cast<PIDSketchObject>(object);
        // Configurations are compared by value, so the caller's pointer need not be the one the
        // sketch holds. Only the first match is handled.
        if (sketch && sketch->GetSketchConfig() && *sketch->GetSketchConfig() == *config) {
            const bool shown = show.value_or(sketch->Shown());
            // A given value that equals the present flag causes no call. Without a value the flag
            // is applied again as it is: for a sketch already shown, true does nothing, while an
            // empty option calls Show(true, false).
            if (shown != sketch->Shown() || !show) {
                sketch->Show(shown, false);
            }
            // Showing a sketch ends the editing of every other one; the sketch open for editing goes on
            // collecting what is drawn on its sheet.
            if (shown && PIDSketchObject::ActivePIDSketchObject() == sketch) {
                if (pid::sketch::SorviPidSketchController* configs = _services->Program.SheetSketches()) {
                    configs->SetCurrentEditSketchConfig(sketch->GetSketchConfig());
                }
            }
            return;
        }
    }
}

std::vector<pid::sketch::BaseSketchItem*> SheetSketchObjects::ItemsOfEditedSketch() const {
    const auto& sketch = PIDSketchObject::ActivePIDSketchObject();
    // Without an active sketch the list is empty, so callers can loop over it directly.
    return sketch ? sketch->GetSketchItems() : std::vector<pid::sketch::BaseSketchItem*>{};
}

}  // namespace qzr::annotations
