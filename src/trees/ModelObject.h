#pragma once

// The top object of the user object tree: everything the user adds hangs below it. It stands for the
// shown state of all that (a four-way toggle shows it), shows or hides it at once, cannot be copied and
// is written as the outermost container of a project file.

#include <optional>

#include "core/time/DateTime.h"
#include "shared/containers/FeatureTypes.h"
#include "trees/BaseQZRObject.h"
#include "trees/ShowProxyObject.h"

namespace qzr::trees {

class ModelObject : public ShowProxyObject {
public:
    ModelObject();

    ObjectTypes Type() const override { return ObjectTypes::Model; }
    void ChildChanged() override;
    ObjectPtr CreateCopy() override;
    core::Routine ToContainer(ContainerCallback callback) override;

    void Show(bool shown, bool isRecursive) override;

    // A model object named by the container (the loader builds the children).
    static ObjectPtr FromContainer(const shared::SerializationContainer& container);
    static bool IsAvailable(ObjectTypes) { return true; }

private:
    // The creation date its containers carry: the first write's (or the read file's), so that writing an
    // unchanged tree again gives the same bytes.
    std::optional<core::DateTime> _createdDate;
};

// An object of kind None with no behaviour: the drop marker of the tree view. Never saved.
class PlaceholderObject : public BaseQZRObject {
public:
    PlaceholderObject() = default;

    ObjectTypes Type() const override { return ObjectTypes::None; }
    ObjectPtr CreateCopy() override;
    core::Routine ToContainer(ContainerCallback callback) override;
    static bool IsAvailable(ObjectTypes) { return false; }

protected:
    void SetQuickActionTypes() override {}
};

// The workflow root: the tickets of the workflow server hang below it. Locked; not saved in projects.
class TavRootObject : public BaseQZRObject {
public:
    TavRootObject();

    ObjectTypes Type() const override { return ObjectTypes::TavRoot; }
    ObjectPtr CreateCopy() override;
    core::Routine ToContainer(ContainerCallback callback) override;

protected:
    void SetQuickActionTypes() override;
};

// A container with the standard new metadata: name, feature type, version 1.0, content "{}".
// `createdDate` fills in the creation date when the object has none yet and gives the one it keeps.
ContainerPtr MakeGroupContainer(const std::string& name, shared::FeatureTypes featureType,
                                std::optional<core::DateTime>& createdDate);

}  // namespace qzr::trees
