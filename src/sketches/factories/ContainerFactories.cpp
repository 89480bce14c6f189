/*
 * Builds items that hold other items. A container's own record goes through the inherited
 * creation, and each child record then makes its own item with the registry, so children of
 * different kinds can stand in one list. The derived factories choose other handle behaviours and
 * otherwise share these steps.
 */
#include "sketches/factories/ContainerFactories.h"

#include "sketches/items/SketchItemContainer.h"
#include "sketches/items/SketchItemHandleBehaviour.h"

namespace qzr::sketches::factories {

using items::SketchItem;

SketchItem* ContainerFactory::CreateStandardItem(const math::types::Vector3& position, SketchItemType type) {
    descriptors::ContainerDescriptor descriptor;
    descriptor.Type = type;
    descriptor.Position = math::Vector3D(position.x, position.y, position.z);
    return CreateSketchItem(SketchItemClass::SketchItemContainer, descriptor);
}

void ContainerFactory::CreateChildren(const descriptors::DescriptorList& children,
                                      items::SketchItemContainer& container) {
    for (const auto& child : children) {
        // List entries may be null; they are skipped and the order of the others is kept.
        if (!child) {
            continue;
        }
        // A null result adds nothing and the loop goes on, whereas an exception leaves the loop.
        if (SketchItem* item = child->CreateSketchItem(Registry())) {
            container.Add(*item);
        }
    }
}

void ContainerFactory::InitialiseHandleBehaviour(SketchItem& item) {
    item.setHandleBehaviour(std::make_shared<items::SketchContainerHandleBehaviour>(item));
}

void ContainerFactory::InitializeRenderInformation(SketchItem& item,
                                                   const ISketchItemDescriptor& descriptor) {
    // Both casts must succeed and the record must carry a child list, otherwise the container gets
    // no children here.
    const auto* record = dynamic_cast<const descriptors::ContainerDescriptorBase*>(&descriptor);
    auto* container = dynamic_cast<items::SketchItemContainer*>(&item);
    if (record != nullptr && container != nullptr && record->ChildItems) {
        CreateChildren(*record->ChildItems, *container);
    }
}

void SelectionContainerFactory::InitialiseHandleBehaviour(SketchItem& item) {
    item.setHandleBehaviour(std::make_shared<items::SketchSelectionContainerHandlerBehaviour>(item));
}

void PipingGroupFactory::InitialiseHandleBehaviour(SketchItem& item) {
    item.setHandleBehaviour(std::make_shared<items::SketchAllDisableHandleBehaviour>(item));
}

void PipingSystemContainerFactory::InitialiseHandleBehaviour(SketchItem& item) {
    item.setHandleBehaviour(std::make_shared<items::SketchPipingSystemContainerHandlerBehaviour>(item));
}

}  // namespace qzr::sketches::factories
