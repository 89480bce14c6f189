#pragma once

// Items grouped under one item: a user's folder of items, a platform, a temporary selection group. The
// children's scene objects sit under the container's, so they keep their places relative to it when it
// moves or turns.

#include <unordered_map>
#include <vector>

#include "sketches/items/SketchItem.h"

namespace qzr::sketches::items {

class SketchItemContainer : public SketchItem {
public:
    bool ItemsLocked = false;

    const std::vector<SketchItem*>& ContainedItems() const { return _containedItems; }
    bool Contains(const SketchItem& item) const;

    // The contained items in order, with every contained container replaced by its own items.
    virtual std::vector<SketchItem*> GetContainedItems() const;
    virtual void Add(SketchItem& item);
    virtual void Remove(SketchItem& item);
    // Moves the container to the centre of its items' total bounds; the items stay where they are.
    virtual void Instantiate();
    // Removes the last of `items` from the view, from its container and from the scene.
    virtual void DeleteLastItem(std::vector<SketchItem*>& items);

    int ChildCount() const override { return static_cast<int>(_containedItems.size()); }
    // An index outside the list is an ArgumentOutOfRangeError.
    SketchItem* GetChild(int index) const override;
    void ChangeColor(const std::optional<math::types::Color>& color, bool keepOpacity,
                     bool userChanged) override;
    void OnSelect() override;
    // A container record of the children's own records; containers are never written locked.
    std::shared_ptr<descriptors::BaseDescriptor> Serialize() const override;

    // Appends the container, then its container, and so on to the top.
    void GetAllParentContainers(std::vector<SketchItemContainer*>& found);
    // When any item of the container is deactivated, every deactivated one is switched on again.
    static void ReactivateInactiveComponents(const SketchItemContainer& container);

protected:
    friend class SketchItem;
    // The records of the contained items, in order.
    descriptors::DescriptorList SerializeChildren() const;
    void OnDestroy() override;
    std::vector<SketchItem*> _containedItems;
};

// The temporary group of a multiple selection. Its items keep the container they belong to, and return
// under it when they leave the group. Never written to a sketch file.
// Marks an item that is never written to a sketch file (a container's record leaves it out).
class INonSeriazableSketchItem {
public:
    virtual ~INonSeriazableSketchItem() = default;
};

class SketchSelectionContainer final : public SketchItemContainer, public INonSeriazableSketchItem {
public:
    std::vector<SketchItem*> GetContainedItems() const override { return _containedItems; }
    void Add(SketchItem& item) override;
    void Remove(SketchItem& item) override;
    void DeregisterAttributes() override {}

private:
    std::unordered_map<SketchItem*, SketchItemContainer*> _containerMap;
};

}  // namespace qzr::sketches::items
