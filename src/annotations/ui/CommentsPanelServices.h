#pragma once

#include <functional>
#include <memory>

namespace qzr::core {
class GuiStateHandler;
}
namespace qzr::trees {
class TreeManager;
}

namespace qzr::annotations {

class CommentManager;
class SheetSketchObjects;
class SvgCommentManager;

// What the panel, its list and rows reach of the program: the loaded model's comment manager, the sheet
// comments' manager, the user object tree and its sketch objects, and the GUI state; none while they are
// not there. The panel's installer makes the getters.
struct CommentsPanelServices {
    std::function<CommentManager*()> Comments;
    std::function<SvgCommentManager*()> SheetComments;
    std::function<trees::TreeManager*()> Tree;
    std::function<const SheetSketchObjects*()> SketchObjects;
    std::function<core::GuiStateHandler*()> GuiState;

    CommentManager* CommentsOfModel() const { return Comments ? Comments() : nullptr; }
    SvgCommentManager* SheetCommentsOfModel() const { return SheetComments ? SheetComments() : nullptr; }
    trees::TreeManager* ObjectTree() const { return Tree ? Tree() : nullptr; }
    const SheetSketchObjects* Sketches() const { return SketchObjects ? SketchObjects() : nullptr; }
    core::GuiStateHandler* State() const { return GuiState ? GuiState() : nullptr; }
};
using CommentsPanelServicesPtr = std::shared_ptr<const CommentsPanelServices>;

}  // namespace qzr::annotations
