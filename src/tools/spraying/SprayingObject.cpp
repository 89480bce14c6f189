/*
 * Makes a spraying an object of the tree: it can be created, edited, copied, saved and read back.
 * The object owns the sprayed element, while the controller, asked for anew on each use, does the
 * painting work and the conversion to and from containers. Editing makes the element the
 * controller's active one and switches the spray mode on; finishing writes the descriptor and
 * undoes both. Copying and loading share one path, which builds a new object from a container.
 */
#include "tools/spraying/SprayingObject.h"

#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/state/GuiStateHandler.h"
#include "model/render/RenderController.h"
#include "shared/containers/FeatureTypes.h"
#include "shared/containers/SerializationContainer.h"
#include "shell/Texts.h"
#include "tools/spraying/SprayingController.h"
#include "tools/spraying/SprayingExport.h"
#include "trees/FolderObject.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/TreeManager.h"
#include "trees/TreeObjectServices.h"

namespace qzr::tools::spraying {

using trees::Ask;
using trees::ObjectPtr;

namespace {

// Null both without services and when they have no controller to give, so callers need one test
// only.
SprayingController* ControllerOf(const SprayingObject::ServicesPtr& services) {
    return services ? Ask(services->Controller) : nullptr;
}

}  // namespace

// Missing services are replaced by an empty set, so the methods can follow `_services` without
// testing it.
SprayingObject::SprayingObject(ServicesPtr services)
    : _services(services ? std::move(services) : std::make_shared<const Services>()) {
    SetDefaultName(shell::Localize("Tree/Labels/TXT_Spraying"));
}

SprayingObject::~SprayingObject() = default;

SprayingController* SprayingObject::Controller() const {
    return ControllerOf(_services);
}

void SprayingObject::SetSprayMode(bool on) const {
    if (auto* state = Ask(_services->GuiState)) {
        state->Set(core::ConfigKey::SprayMode, on);
    }
}

// The requested types play no part; only the tab shown at the moment decides.
bool SprayingObject::IsAvailable(trees::ObjectTypes) {
    return model::render::RenderController::CurrentTab() == model::render::RenderController::RootTab;
}

// The name is settled first because the element is created with it. Without a controller the
// failure is told through the flag, not by an exception, and `_element` stays null.
void SprayingObject::CreateNewInstance(const ObjectPtr&) {
    if (Name().empty()) {
        SetName(DefaultName());
    }
    SprayingController* controller = Controller();
    if (controller == nullptr) {
        SetCreatedSuccessfully(false);
        return;
    }
    _element = controller->CreateElement(Name());
    SetCreatedSuccessfully(true);
}

void SprayingObject::DefaultAction() {
    if (auto* tree = Ask(_services->Tree)) {
        tree->EditObject(shared_from_this());
    }
}

void SprayingObject::Edit() {
    SprayingController* controller = Controller();
    if (controller == nullptr || !_element) {
        return;
    }
    // Tells `Dispose` that an edit is still open and has to be finished first.
    _currentlyEdited = true;
    controller->ChangeActiveSpraying(_element.get());
    SetSprayMode(true);
}

// Safe to call without a controller or element: the flag and the spray mode are still reset, only
// the saving is skipped.
void SprayingObject::FinishEditing() {
    _currentlyEdited = false;
    SprayingController* controller = Controller();
    if (controller != nullptr && _element) {
        // The descriptor follows the painting as it was left.
        controller->ToContainer(*_element);
        _hasChanges = true;
        SetPendingChanges(true);
        // Another spraying may have become active in the meantime; that one must stay open.
        if (controller->Spraying() != nullptr && controller->Spraying()->ActiveElement() == _element.get()) {
            controller->ChangeActiveSpraying(nullptr);
        }
    }
    SetSprayMode(false);
}

void SprayingObject::Rename(const std::string& newName) {
    if (_element) {
        _element->SetDisplayName(newName);
    }
}

// Exports every spraying, not just this one, since the chooser's default type is `All`.
void SprayingObject::Save() {
    if (auto* controller = Controller()) {
        SaveSprayingsWithChooser(*controller);
    }
}

// An open edit is finished first, because that still needs the element. After the reset a second
// call finds nothing left to do.
void SprayingObject::Dispose() {
    if (_currentlyEdited) {
        FinishEditing();
    }
    if (_element) {
        _element->ReleaseAttributeStore();
        _element->Dispose();
        _element.reset();
    }
}

// The callback is always called, with null when there is no controller or element, so the caller
// is not left without an answer.
core::Routine SprayingObject::ToContainer(trees::ContainerCallback callback) {
    SprayingController* controller = Controller();
    callback(controller != nullptr && _element ? controller->ToContainer(*_element) : nullptr);
    co_return;
}

ObjectPtr SprayingObject::CreateCopy() {
    SprayingController* controller = Controller();
    if (controller == nullptr || !_element) {
        throw base::InvalidOperationError("The spraying cannot be copied without the spray mode.");
    }
    // The copy goes through a freshly written container, so it holds the painting as it is now.
    // With no descriptor given, its name comes from the parsed element.
    return FromSpecificDescriptor(*controller->ToContainer(*_element), nullptr, _services);
}

// A null `descriptor` leaves the choice of spraying to the parser and takes the name from the
// element. A given one names both the tree object and the element, which keeps the two alike.
ObjectPtr SprayingObject::FromSpecificDescriptor(const shared::SerializationContainer& container,
                                                 const SprayingDescriptor* descriptor,
                                                 const ServicesPtr& services) {
    SprayingController* controller = ControllerOf(services);
    if (controller == nullptr) {
        throw base::InvalidOperationError("Sprayings cannot be loaded without the spray mode.");
    }
    auto object = trees::Make<SprayingObject>(services);
    object->_element = controller->ParseContainer(container, descriptor);
    object->SetName(descriptor != nullptr ? descriptor->Name : object->_element->DisplayName());
    if (descriptor != nullptr) {
        object->_element->SetDisplayName(descriptor->Name);
    }
    object->SetCreatedSuccessfully(true);
    return object;
}

ObjectPtr SprayingObject::FromContainer(const shared::SerializationContainer& container,
                                        const ServicesPtr& services) {
    return FromSpecificDescriptor(container, nullptr, services);
}

ObjectPtr SprayingObject::FromFile(const shared::SerializationContainer& container,
                                   const ServicesPtr& services) {
    SprayingController* controller = ControllerOf(services);
    if (controller == nullptr) {
        throw base::InvalidOperationError("Sprayings cannot be loaded without the spray mode.");
    }
    const PersistedSpraying persisted = controller->ReadContainer(container);
    // A file with one spraying, or none listed, gives a plain object without a folder around it.
    if (persisted.Descriptors.size() <= 1) {
        return FromContainer(container, services);
    }
    // Each spraying of the file gets a version of its own, so that none replaces another.
    auto folder = trees::Make<trees::FolderObject>();
    folder->SetName(container.Info ? container.Info->Name : std::string());
    // Keeps the file's order: three descriptors become the children 0, 1 and 2.
    int index = 0;
    for (const SprayingDescriptor& descriptor : persisted.Descriptors) {
        folder->AddAt(FromSpecificDescriptor(container, &descriptor, services), index++);
    }
    return folder;
}

void SprayingObject::RegisterObjectType(trees::ObjectTypeRegistry& registry, Services services) {
    // Both lambdas share this one set of services, which lives as long as either lambda or an
    // object made by them.
    auto held = std::make_shared<const Services>(std::move(services));
    registry.RegisterFactory(trees::ObjectTypes::Spraying,
                             [held] { return trees::Make<SprayingObject>(held); });
    registry.RegisterReader(shared::FeatureTypes::Spraying,
                            [held](const shared::SerializationContainer& container, const ObjectPtr&) {
                                return FromFile(container, held);
                            });
}

// Takes back both registrations, the factory for new objects and the reader for stored ones, under
// the same keys.
void SprayingObject::UnregisterObjectType(trees::ObjectTypeRegistry& registry) {
    registry.UnregisterFactory(trees::ObjectTypes::Spraying);
    registry.UnregisterReader(shared::FeatureTypes::Spraying);
}

}  // namespace qzr::tools::spraying
