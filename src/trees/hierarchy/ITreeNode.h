#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/jobs/Routine.h"
#include "math/types/Color.h"
#include "shell/PagingList.h"

namespace qzr::interaction {
class Selection;
}

namespace qzr::trees {

using shell::CheckState;

class ITreeFolder;

// A node of a tree that the tree views show: a name, a check box, an optional colour mark, and what a
// click on it does.
class ITreeNode {
public:
    virtual ~ITreeNode() = default;
    virtual std::string DisplayName() const = 0;
    // The folder that holds the node; none for a root.
    virtual std::shared_ptr<ITreeFolder> ParentElement() const = 0;
    // A root is 0.
    virtual std::int32_t Level() const = 0;
    virtual bool HasColor() const = 0;
    virtual bool HasCheckbox() const = 0;
    virtual std::optional<math::types::Color> Color() const = 0;
    virtual void SetColor(std::optional<math::types::Color> color) = 0;
    virtual CheckState Checkstate() const = 0;
    virtual void SetCheckstate(CheckState state) = 0;
    // Selects the node's objects in `selection`.
    virtual void Select(interaction::Selection& selection) = 0;
    virtual void OnElementClicked() = 0;
};

// A node with children, which it may first have to load.
class ITreeFolder : public virtual ITreeNode {
public:
    virtual bool IsExpanded() const = 0;
    virtual bool IsLoaded() const = 0;
    // The current children in order.
    virtual std::vector<std::shared_ptr<ITreeNode>> ChildElements() = 0;
    // The position of a child; -1 for a node that is not one.
    virtual std::int32_t IndexOf(const ITreeNode* node) const = 0;
    virtual std::int32_t ChildCount() const = 0;
    virtual std::shared_ptr<ITreeNode> ElementAt(std::int32_t index) = 0;
    // Loads the children when needed and expands; one step per frame.
    virtual core::Routine Expand() = 0;
    virtual core::Routine LoadChildren() = 0;
};

// A leaf.
class ITreeElement : public virtual ITreeNode {};

}  // namespace qzr::trees
