/*
 * Implements the fixed objects of the tree that have no content of their own, and the helper that
 * builds a metadata container for a named object. The model root yields one container and can be
 * rebuilt from one, while the placeholder and the workflow root finish their write without calling
 * the callback, which is how they stay out of a save. The copy methods here all throw.
 */
#include "trees/ModelObject.h"

#include "base/Errors.h"
#include "shared/containers/PersistenceUtils.h"
#include "shared/containers/SerializationContainer.h"

namespace qzr::trees {

ContainerPtr MakeGroupContainer(const std::string& name, shared::FeatureTypes featureType,
                                std::optional<core::DateTime>& createdDate) {
    auto container = std::make_shared<shared::SerializationContainer>();
    shared::Metadata info = shared::PersistenceUtils::GenerateInfo();
    // The date works in both directions: with an empty optional the first call stores the
    // generated date in the caller's field, and a second call finds it there and writes the same
    // one again.
    if (createdDate) {
        info.CreatedDate = *createdDate;
    } else {
        createdDate = info.CreatedDate;
    }
    info.Name = name;
    info.MajorVersion = 1;
    info.MinorVersion = 0;
    info.FeatureType = featureType;
    container->Info = info;
    container->Content = "{}";
    return container;
}

ModelObject::ModelObject() {
    SetIsLocked(true);
}

void ModelObject::ChildChanged() {
    // The new status is stored before the base class handles the change, so code run from there
    // already reads the fresh value.
    _shownStatus = GetShownStatus(*this);
    BaseQZRObject::ChildChanged();
}

ObjectPtr ModelObject::CreateCopy() {
    throw base::InvalidOperationError("The model object cannot be copied.");
}

// The second argument is ignored: showing or hiding the root reaches the whole tree either way.
void ModelObject::Show(bool shown, bool) {
    ShowRecursive(*this, shown);
}

core::Routine ModelObject::ToContainer(ContainerCallback callback) {
    callback(MakeGroupContainer(Name(), shared::FeatureTypes::Files, _createdDate));
    co_return;
}

ObjectPtr ModelObject::FromContainer(const shared::SerializationContainer& container) {
    auto model = Make<ModelObject>();
    // Without metadata the model keeps its default name and an empty date, which its first write
    // then fills.
    if (container.Info) {
        model->SetName(container.Info->Name);
        model->_createdDate = container.Info->CreatedDate;
    }
    return model;
}

ObjectPtr PlaceholderObject::CreateCopy() {
    throw base::InvalidOperationError("A placeholder cannot be copied.");
}

core::Routine PlaceholderObject::ToContainer(ContainerCallback) {
    co_return;
}

TavRootObject::TavRootObject() {
    SetIsLocked(true);
}

void TavRootObject::SetQuickActionTypes() {
    AddQuickAction(ActionTypes::TavRootSpecificLogin);
    AddQuickAction(ActionTypes::TavRootSpecificSetView);
    AddQuickAction(ActionTypes::TavRootSpecificSaveAll);
}

ObjectPtr TavRootObject::CreateCopy() {
    throw base::InvalidOperationError("The workflow root cannot be copied.");
}

core::Routine TavRootObject::ToContainer(ContainerCallback) {
    co_return;
}

}  // namespace qzr::trees
