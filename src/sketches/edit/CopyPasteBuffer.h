#pragma once

// The copies of sketch items that Ctrl+C takes and Ctrl+V (or the duplicate button) puts into the sketch
// in front: the records of the copied items with the bounds of what they describe. One buffer serves
// every open sketch. Each paste changes the records (a new identity, " (Copy)" added to the name, moved by
// the paste's offset), so a second paste lands relative to the first and its names grow by one more suffix.

#include <functional>
#include <memory>
#include <vector>

#include "math/types/Bounds.h"
#include "math/types/Vector3.h"
#include "sketches/descriptors/SketchDescriptors.h"

namespace qzr::sketches::items {
class SketchItem;
}

namespace qzr::sketches::edit {

class CopyPasteBuffer {
public:
    // Makes an item from a record in the sketch in front (the record road: no undo step); null when the
    // record gives none.
    using Creator = std::function<items::SketchItem*(const descriptors::BaseDescriptor&)>;
    // Records one undo step with the items a paste made.
    using Recorder = std::function<void(const std::vector<items::SketchItem*>&)>;

    // The selected items but routing elements, in order; with none left the buffer keeps what it held.
    void Copy(const std::vector<items::SketchItem*>& selected);
    // With `includeOffset` the group's bottom lands on `position` (its centre half its height above);
    // without, the group is raised by half its height where it was. Gives the items made.
    std::vector<items::SketchItem*> Paste(const math::types::Vector3& position, bool includeOffset,
                                          const Creator& create, const Recorder& record);

    // A new identity, " (Copy)" after the name and the position moved; a container's children alike.
    static void CorrectDescriptor(descriptors::BaseDescriptor& descriptor,
                                  const math::types::Vector3& offset);

    bool Empty() const { return _items.empty(); }
    const std::vector<std::shared_ptr<descriptors::BaseDescriptor>>& Items() const { return _items; }
    const math::types::Bounds& OriginalBounds() const { return _originalBounds; }

private:
    std::vector<std::shared_ptr<descriptors::BaseDescriptor>> _items;
    math::types::Bounds _originalBounds;
};

}  // namespace qzr::sketches::edit
