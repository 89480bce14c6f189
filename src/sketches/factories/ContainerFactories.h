#pragma once

// The factories of the items that hold other items: a user's group, the group of a multiple selection,
// and the containers of piping systems and piping groups. Containers are made from records; their
// children come from the records' child lists, each along its own creation road.

#include "sketches/factories/SketchItemFactory.h"

namespace qzr::sketches::factories {

class ContainerFactory : public GenericSketchItemFactory {
public:
    using GenericSketchItemFactory::GenericSketchItemFactory;
    std::string_view ClassName() const override { return "ContainerFactory"; }

    // An empty container record of the type at the point.
    items::SketchItem* CreateStandardItem(const math::types::Vector3& position, SketchItemType type) override;

    // Each child record's item, in order, added to the container. A child's failure ends the loop with its
    // error; the children made before stay in the container.
    void CreateChildren(const descriptors::DescriptorList& children, items::SketchItemContainer& container);

protected:
    void InitialiseHandleBehaviour(items::SketchItem& item) override;
    void InitializeRenderInformation(items::SketchItem& item,
                                     const ISketchItemDescriptor& descriptor) override;
    // A container takes no colour of its own.
    void SetColor(items::SketchItem&, const ISketchItemDescriptor&) override {}
};

class SelectionContainerFactory final : public ContainerFactory {
public:
    using ContainerFactory::ContainerFactory;
    std::string_view ClassName() const override { return "SelectionContainerFactory"; }

protected:
    void InitialiseHandleBehaviour(items::SketchItem& item) override;
    // A selection group has no attributes.
    void InitialiseSketchItemProperties(items::SketchItem&, const descriptors::DynamicPropertyMap&) override {
    }
};

// The piping containers have no item class of their own yet, so their records find no template.
class PipingGroupFactory final : public ContainerFactory {
public:
    using ContainerFactory::ContainerFactory;
    std::string_view ClassName() const override { return "PipingGroupFactory"; }

protected:
    void InitialiseHandleBehaviour(items::SketchItem& item) override;
};

class PipingSystemContainerFactory final : public ContainerFactory {
public:
    using ContainerFactory::ContainerFactory;
    std::string_view ClassName() const override { return "PipingSystemContainerFactory"; }

protected:
    void InitialiseHandleBehaviour(items::SketchItem& item) override;
};

}  // namespace qzr::sketches::factories
