#pragma once

// The user-tree object of one point of interest: adding it starts the placement of a new point in the 3D
// view; viewing fits the camera to the point and selects it; renaming renames the point; removing the
// object removes the point. Saved in project files as the point's own container.

#include <functional>
#include <string>

#include "engine/scene/Ref.h"
#include "tools/poi/PointsOfInterest.h"
#include "trees/BaseQZRObject.h"

namespace qzr::trees {
class ObjectTypeRegistry;
}

namespace qzr::tools {

class PointOfInterestObject : public trees::BaseQZRObject,
                              public trees::IViewable,
                              public trees::IRenameable {
public:
    // Gives the points' controller (none while there is none: no point is made, viewed or loaded).
    using ControllerSource = std::function<PointOfInterestController*()>;

    explicit PointOfInterestObject(ControllerSource controller);

    trees::ObjectTypes Type() const override { return trees::ObjectTypes::PointOfInterest; }
    std::string DefaultName() const override;
    void CreateNewInstance(const trees::ObjectPtr& parent) override;
    void DefaultAction() override {}
    void View() override;
    // Copies are refused with a not-implemented error.
    trees::ObjectPtr CreateCopy() override;
    core::Routine ToContainer(trees::ContainerCallback callback) override;
    void Dispose() override;
    void Rename(const std::string& newName) override;

    // The point while it lives.
    PointOfInterest* Point() const { return _point.Get(); }

    static bool IsAvailable(trees::ObjectTypes parentType);
    static trees::ObjectPtr FromContainer(const shared::SerializationContainer& container,
                                          const ControllerSource& controller);
    // The kind's factory and reader, whose objects reach the points through `controller`.
    static void RegisterObjectType(trees::ObjectTypeRegistry& registry, ControllerSource controller);
    static void UnregisterObjectType(trees::ObjectTypeRegistry& registry);

protected:
    void SetQuickActionTypes() override { AddQuickAction(trees::ActionTypes::View); }

private:
    PointOfInterestController* Controller() const { return _controller ? _controller() : nullptr; }

    ControllerSource _controller;
    engine::Ref<PointOfInterest> _point;
};

}  // namespace qzr::tools
