#pragma once

// The sketch objects of the user tree as the sheets and the sheet menu's "Sketch" group meet them: which
// sketch takes what is drawn on the sheet in front and which takes new sheet comments, and the tree's
// sketch objects shown and hidden for the sheets' sketches. The annotations installer makes it with the
// services of the sheets' tree objects and registers it.

#include <memory>
#include <optional>
#include <vector>

#include "annotations/sheets/SheetObjectServices.h"
#include "model/ids/ElementIdentifier.h"
#include "pid/sketch/SketchConfiguration.h"
#include "trees/BaseQZRObject.h"

namespace qzr::annotations {

class CommentSVGObject;
class PIDSketchObject;

class SheetSketchObjects final : public pid::sketch::ISketchObjectDisplay {
public:
    explicit SheetSketchObjects(SheetServices services);

    // Shows or hides the tree's sketch object of the configuration: as given, or as its own shown flag
    // says; the tree's check box follows.
    void ShowSketchObject(const pid::sketch::SketchConfigPtr& config, std::optional<bool> show) override;
    std::vector<pid::sketch::BaseSketchItem*> ItemsOfEditedSketch() const override;

    // The sketch of the tree that takes new sheet comments: the first one open for editing, or none. The
    // element the comment is for does not take part in the choice.
    std::shared_ptr<PIDSketchObject> DetermineCommentSketch(
        const model::elements::ElementIdentifier& elementId) const;
    // Where a new comment on the sheet in front goes in the tree: below the sketch that takes new comments
    // when that sketch is on this sheet, else at the tree's root.
    trees::ObjectPtr NewSheetCommentParent(trees::TreeManager& tree) const;
    // A new sheet comment object there, for the element selected on the sheet in front; none when the
    // comment could not be put on the sheet (the object tells the user why).
    std::shared_ptr<CommentSVGObject> AddSheetComment(trees::TreeManager& tree) const;
    // What the user draws on the current sheet goes into a sketch of the object tree, so that it is saved
    // with the project and closing with it unsaved asks: the sketch open for editing on that sheet; else
    // the first sketch of the sheet in the tree, opened for editing; else, unless the user made a layer of
    // the sheet active by its name, a new sketch object, added at the tree's root and opened for editing.
    // Its layer is the sheet's active layer on return. None without a current sheet or a tree.
    std::shared_ptr<PIDSketchObject> EditedSketchOfCurrentSheet() const;

    const SheetServices& Services() const { return _services; }

private:
    SheetServices _services;
};

}  // namespace qzr::annotations
