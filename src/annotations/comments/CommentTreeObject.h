#pragma once

// The common part of the user-tree objects of comments (3D comments and comments on P&ID sheets): they
// are edited one at a time, shown and hidden with their leader lines apart, renamed and selected. The
// flags live here; each kind says what editing, showing, renaming and selecting do to its comment.

#include "trees/BaseQZRObject.h"
#include "trees/EditableState.h"

namespace qzr::annotations {

class CommentTreeObject : public trees::BaseQZRObject,
                          public trees::EditableState,
                          public trees::IShowable,
                          public trees::IRenameable,
                          public trees::ICommentSpecificShowable,
                          public trees::ISelectable {
public:
    // IEditable
    bool CurrentlyEditable() const override { return true; }

    // IShowable
    bool Shown() const override { return _shown; }
    void SetShown(bool value) override { _shown = value; }
    bool CurrentlyShowable() const override { return true; }

    // ICommentSpecificShowable
    bool CommentShown() const override { return _commentShown; }
    void SetCommentShown(bool value) override { _commentShown = value; }
    bool CommentCurrentlyShowable() const override { return true; }

protected:
    CommentTreeObject() = default;

    bool _shown = true;
    bool _commentShown = true;
};

}  // namespace qzr::annotations
