#pragma once

// What the tree bar shows at its levels: a node of the model hierarchy, one of the package's lists or an
// entry of one, and the source of a level's entries.

#include "attributes/tree/AttributeTreeRepository.h"
#include "core/jobs/Routine.h"

namespace qzr::trees {

using attributes::AttributeNodeIdentifier;
using attributes::AttributeNodeType;

// A node the bar shows: a node of the model hierarchy, one of the package's lists, or an entry of one.
struct TreeBarItem {
    enum class Kind { Model, SideList, SideEntry };
    Kind Type = Kind::Model;
    AttributeNodeIdentifier Node{0, AttributeNodeType::Folder};
    int List = -1;
    int Entry = -1;

    friend bool operator==(const TreeBarItem& a, const TreeBarItem& b);
};

// One level's entries.
class INodesSource {
public:
    virtual ~INodesSource() = default;
    virtual TreeBarItem Item(int index) const = 0;
    virtual int Count() const = 0;
    virtual int IndexOf(const TreeBarItem& item) const = 0;
    // Makes the entries ready (a folder of the hierarchy is grouped first), one step per frame.
    virtual core::Routine LoadChildren() = 0;
};

}  // namespace qzr::trees
