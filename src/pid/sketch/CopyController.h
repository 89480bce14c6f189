#pragma once

// Copy and paste on an open sheet: the selected sketch items and sheet elements are copied at once, the
// copies follow the pointer, a release of the left button puts them down (one undo step) and a release
// of the right button throws them away. Sketch items are copied through their descriptors, with new
// identities; a line of the sheet becomes a routing line when every segment is horizontal or vertical and
// an equipment outline otherwise, and a text of the sheet becomes a text item. One controller sits on every
// sheet view.

#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/scene/Component.h"
#include "pid/sketch/BaseSketchItem.h"

namespace qzr::pid {
class SorviPidLinePath;
class SorviPidView;
}  // namespace qzr::pid

namespace qzr::engine {
class TextGraphic;
}

namespace qzr::pid::sketch {

class RoutingDescriptor;
class RoutingItem;

class CopyController final : public engine::Component {
public:
    // The reference position before anything was copied.
    static constexpr float NotSet = -3.4028235e38F;

    // Set while copies are made and follow the pointer, until the editing controller's next pointer
    // release: that release is the paste's, not an edit of its own.
    static bool IsCopy;

    // The controller of the sheet in front, or none without one.
    static CopyController* Current();
    // The view's controller, made on first use; none without a view.
    static CopyController* GetController(SorviPidView* view);

    // Starts a paste of the sheet's selection; nothing without one, or while a paste is in progress (its
    // copies would stay behind without an undo step).
    void Copy();
    // Copies these elements one frame from now.
    void SetItemsToCopy(std::vector<ElementIdentifier> ids);

    bool PasteInProgress() const { return _itemsToCopy.has_value() || _createdItems.has_value(); }
    // The copies of the paste in progress (none before they are made).
    const std::vector<BaseSketchItem*>* CreatedItems() const {
        return _createdItems ? &*_createdItems : nullptr;
    }

    SorviPidView* CurrentView() const { return _view; }
    // The pointer as a sheet point.
    Vector2 CurrentPoint() const;

    // Deletes every copy of the paste in progress.
    void DeleteCopyiedItems();

protected:
    void Update() override;

private:
    void CreateCopies();
    Vector2 Place(Vector2 source);
    BaseSketchItem* CreateItem(BaseDescriptor& descriptor);
    BaseSketchItem* CopyItem(const BaseSketchItem& item, const core::Guid& id);
    BaseSketchItem* CopyRoutingItem(const RoutingItem& item, const BaseSketchItem* newParentRouting);
    void CopyFromToItem(const RoutingItem& item, RoutingDescriptor& descriptor);
    void CopyEmquipmentRoutingItem(const SorviPidLinePath& path, const RoutingDescriptor* parentDescriptor);
    // A sheet line with slanted segments becomes an equipment outline; the lines below it become
    // equipment under its copy.
    BaseSketchItem* CopyEmquipmentItem(const SorviPidLinePath& path, BaseSketchItem* parentCopy);
    void CopyTextItem(const engine::TextGraphic& text, const core::Guid& parentId);
    void CopyChildensTextItem(const engine::Component& object, const core::Guid& parentId);
    void FollowPointer();
    bool IsNested(const BaseSketchItem& item) const;
    void EndPaste();

    SorviPidView* _view = nullptr;
    std::optional<std::vector<ElementIdentifier>> _itemsToCopy;
    std::optional<std::vector<BaseSketchItem*>> _createdItems;
    std::unordered_map<core::Guid, BaseSketchItem*> _fromToItems;
    Vector2 _firstItemPosition{NotSet, NotSet};
    // Frames until the copies are made (after the command) and until the selection is cleared (after a
    // drop); 0 when nothing waits.
    int _createIn = 0;
    int _clearSelectionIn = 0;
};

}  // namespace qzr::pid::sketch
