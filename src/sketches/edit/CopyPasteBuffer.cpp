/*
 * Keeps records of copied items with their common bounds and turns those same records into new
 * items through a callback. Paste derives its offset from the bounds, adds it to the records, then
 * measures the items made, so the next paste starts from where they stand.
 */
#include "sketches/edit/CopyPasteBuffer.h"

#include "sketches/edit/SketchUtils.h"
#include "sketches/items/SketchItem.h"

namespace qzr::sketches::edit {

using math::types::Vector3;

void CopyPasteBuffer::Copy(const std::vector<items::SketchItem*>& selected) {
    std::vector<items::SketchItem*> copied;
    std::vector<std::shared_ptr<descriptors::BaseDescriptor>> records;
    for (items::SketchItem* item : selected) {
        if (item == nullptr || item->RoutingElement()) {
            continue;
        }
        auto record = item->Serialize();
        if (!record) {
            continue;
        }
        copied.push_back(item);
        records.push_back(std::move(record));
    }
    if (copied.empty()) {
        return;
    }
    // Measured over the items that gave a record, so a skipped one cannot shift the centre.
    _originalBounds = CalculateTotalBounds(copied);
    _items = std::move(records);
}

void CopyPasteBuffer::CorrectDescriptor(descriptors::BaseDescriptor& descriptor, const Vector3& offset) {
    descriptor.ObjectId = core::Guid();
    descriptor.Name += " (Copy)";
    descriptor.Position.X += offset.x;
    descriptor.Position.Y += offset.y;
    descriptor.Position.Z += offset.z;
    if (auto* container = dynamic_cast<descriptors::ContainerDescriptorBase*>(&descriptor)) {
        if (container->ChildItems) {
            for (const auto& child : *container->ChildItems) {
                if (child) {
                    // Children take the same offset, so distances inside the container stay as
                    // they were.
                    CorrectDescriptor(*child, offset);
                }
            }
        }
    }
}

std::vector<items::SketchItem*> CopyPasteBuffer::Paste(const Vector3& position, bool includeOffset,
                                                       const Creator& create, const Recorder& record) {
    std::vector<items::SketchItem*> made;
    if (_items.empty() || !create) {
        return made;
    }
    Vector3 offset = includeOffset ? position - _originalBounds.center : Vector3::zero;
    // Puts the bottom, not the centre, on the position: with centre (1.75, 0, 0), half height 1
    // and position (10, 5, 0) the offset becomes (8.25, 6, 0).
    offset.y += _originalBounds.extents.y;
    for (const auto& descriptor : _items) {
        CorrectDescriptor(*descriptor, offset);
        if (items::SketchItem* item = create(*descriptor)) {
            made.push_back(item);
        }
    }
    if (made.empty()) {
        return made;
    }
    _originalBounds = CalculateTotalBounds(made);
    if (record) {
        record(made);
    }
    return made;
}

}  // namespace qzr::sketches::edit
