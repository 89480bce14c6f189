/*
 * Links an object of the user tree to one mapping entry held by the controller, and turns showing,
 * editing, renaming and disposal into changes of that entry or calls on the controller. An object
 * gets its entry from the open PDF page, from the picture selection, from a saved container or as
 * a JSON clone of another object's entry. It then keeps a raw pointer to the entry and subscribes
 * to two controller events, which keep the entry's active flag and the object's edited flag up to
 * date. The handlers capture this, so Dispose and the destructor both unsubscribe. The controller
 * is asked for again at each use and can be null.
 */
#include "tools/mapping/TwoDToThreeDObject.h"

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"
#include "core/text/Utf8.h"
#include "interaction/input/UiIds.h"
#include "model/render/RenderController.h"
#include "pid/controller/PdfViewsController.h"
#include "platform/access/IMessageBoxService.h"
#include "shared/containers/FeatureTypes.h"
#include "shared/containers/SerializationContainer.h"
#include "shell/Texts.h"
#include "tools/mapping/TwoDToThreeDController.h"
#include "tools/mapping/TwoDToThreeDPersistenceManager.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/TreeManager.h"
#include "trees/TreeObjectServices.h"

namespace qzr::tools {

namespace {

using trees::Ask;
using trees::ObjectPtr;
using Entry = ProjectionMappingConfigurationEntry;
using Tab = interaction::TabViewType;

// The cast takes the render controller's value over unchanged, so TabViewType has to number its
// tabs the same way.
Tab CurrentTab() {
    return static_cast<Tab>(model::render::RenderController::CurrentTab());
}

}  // namespace

// A null argument becomes an empty Services, so the other methods can dereference _services
// without a check.
TwoDToThreeDObject::TwoDToThreeDObject(ServicesPtr services)
    : _services(services ? std::move(services) : std::make_shared<const Services>()) {
    // AssignAndOpen compares the name with this text to tell whether the object still has no name
    // of its own.
    SetDefaultName("choose name");
}

// Asked anew rather than stored, because StopListening needs to know whether the controller it
// subscribed to is still the current one.
TwoDToThreeDController* TwoDToThreeDObject::Controller() const {
    return Ask(_services->Controller);
}

TwoDToThreeDObject::~TwoDToThreeDObject() {
    StopListening();
}

// The parent type plays no part; the open tab alone decides. CurrentlyEditable uses the same
// answer.
bool TwoDToThreeDObject::IsAvailable(trees::ObjectTypes) {
    const Tab tab = CurrentTab();
    return tab == Tab::Root || tab == Tab::DrawingPdf || tab == Tab::DocumentPdf;
}

// On a PDF tab the mapping is made before this returns. On the Root tab it only starts the picture
// selection, and the callbacks finish or undo the work. The outcome is reported through
// SetCreatedSuccessfully on each path.
void TwoDToThreeDObject::CreateNewInstance(const ObjectPtr&) {
    if (Name().empty()) {
        SetName(DefaultName());
    }
    TwoDToThreeDController* controller = Controller();
    if (controller == nullptr) {
        SetCreatedSuccessfully(false);
        return;
    }
    const Tab tab = CurrentTab();
    if (tab == Tab::DrawingPdf || tab == Tab::DocumentPdf) {
        const auto* views = Ask(_services->PdfViews);
        const pid::PdfViewData* data = views != nullptr ? views->GetCurrentDrawingSheetData() : nullptr;
        // Computed before the checks because the error messages below need it. The PDF's name
        // stands in when it has no file path, and the text is empty when there is no sheet data.
        const std::string path = data != nullptr ? data->PdfFilePath.value_or(data->PdfName) : std::string();
        if (data == nullptr || !data->Tab.Drawing) {
            core::Logger().LogError("Couldn't resolve new projection config for file path " + path);
            SetCreatedSuccessfully(false);
            return;
        }
        Entry::SourceType source = Entry::SourceType::Undefined;
        // The sheet's own TabMode picks the source, not the tab read above, so a sheet with any
        // other mode is refused.
        if (data->TabMode == Tab::DrawingPdf) {
            source = Entry::SourceType::Drawing;
        } else if (data->TabMode == Tab::DocumentPdf) {
            source = Entry::SourceType::Document;
        } else {
            core::Logger().LogError(
                core::Format("Couldn't resolve new projection config for file path '{0}' PDF is neither a "
                             "drawing (2D) nor a "
                             "document (Docs)",
                             path));
            SetCreatedSuccessfully(false);
            return;
        }
        const auto& drawing = *data->Tab.Drawing;
        Entry* mapping = controller->AddProjectionConfigFileMapping(&drawing, source, drawing.DisplayName);
        if (mapping == nullptr) {
            core::Logger().LogError("Couldnt resolve new projection config for file path " + path);
            SetCreatedSuccessfully(false);
            return;
        }
        // Set before AssignAndOpen, which replaces only the default name. A sheet displayed as
        // "Plan A" is named here and keeps that name, while a blank display name leaves the object
        // open to the mapping's name.
        if (drawing.DisplayName && !core::Utf8::IsBlank(*drawing.DisplayName)) {
            SetName(*drawing.DisplayName);
        }
        AssignAndOpen(mapping);
        SetCreatedSuccessfully(true);
        return;
    }
    if (tab != Tab::Root) {
        if (auto* boxes = Ask(_services->Boxes)) {
            boxes->ShowError(shell::Localize("Resources/Prefabs/UI/TXT_SelectDrawingTab"));
        }
        SetCreatedSuccessfully(false);
        return;
    }
    if (!controller->ShowPictureSelection) {
        SetCreatedSuccessfully(false);
        return;
    }
    // The answer comes later; the object is in the tree until then and leaves it when none comes.
    std::weak_ptr<IBaseQZRObject> self = weak_from_this();
    // The first callback receives the picked picture or nothing, the second an entry that already
    // exists. Both hold the object weakly, so an open selection neither keeps it alive nor reaches
    // it after it is gone.
    controller->ShowPictureSelection(
        [self](const std::optional<model::SerializationModel::Picture>& picture) {
            auto object = std::dynamic_pointer_cast<TwoDToThreeDObject>(self.lock());
            TwoDToThreeDController* controller = object ? object->Controller() : nullptr;
            if (!object || controller == nullptr) {
                return;
            }
            // An entry that came through the second callback earlier is kept, and the picture is
            // then ignored.
            if (picture && object->_mappingConfiguration == nullptr) {
                object->Assign(controller->AddPictureProjectionConfigFileMapping(*picture));
            }
            // Covers both an answer without a picture and a picture that gave no entry, since
            // Assign ignores null. The local shared pointer keeps the object alive while the tree
            // lets go of it.
            if (object->_mappingConfiguration == nullptr) {
                if (trees::TreeManager* manager =
                        object->_services->Tree ? object->_services->Tree() : nullptr) {
                    manager->RemoveObject(object);
                }
                return;
            }
            controller->DeactivateActiveProjectionSphere();
        },
        [self](Entry* mapping) {
            auto object = std::dynamic_pointer_cast<TwoDToThreeDObject>(self.lock());
            if (object && mapping != nullptr) {
                object->Assign(mapping);
            }
        });
    // Success here means only that the selection was started; the object has no entry yet unless a
    // callback has already run.
    SetCreatedSuccessfully(true);
}

// Null leaves the present entry in place, unlike AssignAndOpen, where null clears it. The change
// notice goes out last, when name and entry are both set.
void TwoDToThreeDObject::Assign(Entry* mapping) {
    if (mapping == nullptr) {
        return;
    }
    AssignAndOpen(mapping);
    ChildChanged();
}

void TwoDToThreeDObject::AssignAndOpen(Entry* mapping) {
    _mappingConfiguration = mapping;
    if (mapping == nullptr) {
        return;
    }
    // The comparison ignores case, so "Choose Name" also counts as not yet named. A name the user
    // has given stays.
    if (core::Utf8::EqualsIgnoreCase(Name(), DefaultName()) && mapping->Name) {
        StoreName(*mapping->Name);
    }
    TwoDToThreeDController* controller = Controller();
    if (controller == nullptr) {
        return;
    }
    // Subscribing comes before the activation, so that a toggle event raised by it already reaches
    // this object and sets its edited flag.
    Listen(*controller);
    if (controller->CurrentActiveFile() != mapping) {
        controller->Force2DTo3DMapperActivation(mapping);
    }
}

// A second call with the same controller changes nothing; subscribing twice would overwrite the
// tokens and leave the first handlers attached for good. The handlers read _mappingConfiguration
// when the event fires, so a new entry needs no new subscription.
void TwoDToThreeDObject::Listen(TwoDToThreeDController& controller) {
    if (_listened == &controller) {
        return;
    }
    StopListening();
    _listened = &controller;
    _sphereToken = controller.OnProjectionSphereDeactivated.Subscribe([this] {
        // Only sphere mappings lose their active flag here; an orthogonal plan stays shown when a
        // sphere is left.
        if (Entry::IsSphereMappingType(_mappingConfiguration)) {
            _mappingConfiguration->ProjectionActive = false;
        }
    });
    _toggleToken = controller.OnMapperToggled.Subscribe([this] {
        // Compares entries rather than just setting true: when the view opens on another object's
        // entry, this object's flag falls back to false.
        _currentlyEdited = _mappingConfiguration != nullptr && _listened != nullptr &&
                           _listened->CurrentActiveFile() == _mappingConfiguration;
    });
}

void TwoDToThreeDObject::StopListening() {
    // The pointers are compared before _listened is used. If the provider now returns another
    // controller or none, the old one may be destroyed, so it is only forgotten.
    if (_listened != nullptr && Controller() == _listened) {
        _listened->OnProjectionSphereDeactivated.Unsubscribe(_sphereToken);
        _listened->OnMapperToggled.Unsubscribe(_toggleToken);
    }
    _listened = nullptr;
}

// The edited flag is not set here; it follows from the toggle event that Listen subscribed to.
void TwoDToThreeDObject::Edit() {
    if (TwoDToThreeDController* controller = Controller();
        controller != nullptr && _mappingConfiguration != nullptr) {
        controller->Toggle2DTo3DMapper(_mappingConfiguration, true);
    }
}

// The name is written to the entry as well because ToContainer saves the entry's name and
// FromContainer restores the object's name from it.
void TwoDToThreeDObject::Rename(const std::string& newName) {
    if (_mappingConfiguration != nullptr) {
        _mappingConfiguration->Name = newName;
    }
    SetName(newName);
}

bool TwoDToThreeDObject::Shown() const {
    return _mappingConfiguration != nullptr && _mappingConfiguration->ProjectionActive;
}

// Writes the flag alone and does not touch the projection in the model; Show does both.
void TwoDToThreeDObject::SetShown(bool value) {
    if (_mappingConfiguration != nullptr) {
        _mappingConfiguration->ProjectionActive = value;
    }
}

// An entry whose projection has not been computed yet has nothing to show.
bool TwoDToThreeDObject::CurrentlyShowable() const {
    return _mappingConfiguration != nullptr && _mappingConfiguration->ProjectionConfiguration.has_value();
}

void TwoDToThreeDObject::Show(bool shown, bool isRecursiveCalled) {
    // Showing a whole folder never opens picture spheres.
    if (isRecursiveCalled && shown && Entry::IsSphereMappingType(_mappingConfiguration)) {
        return;
    }
    // ToggleProjection switches rather than sets, so it must run only on a real change. Showing a
    // plan twice toggles it once; without this check the second call would switch it off.
    if (_mappingConfiguration != nullptr && _mappingConfiguration->ProjectionActive == shown) {
        return;
    }
    if (_mappingConfiguration == nullptr) {
        return;
    }
    if (TwoDToThreeDController* controller = Controller()) {
        controller->ToggleProjection(_mappingConfiguration, isRecursiveCalled);
    }
    // Written after the toggle, so the entry ends with the requested value even when there is no
    // controller.
    _mappingConfiguration->ProjectionActive = shown;
}

// The projection is switched off while the entry still exists, then the controller disposes the
// entry. Clearing the pointer makes a second call pass over both steps.
void TwoDToThreeDObject::Dispose() {
    TwoDToThreeDController* controller = Controller();
    if (_mappingConfiguration != nullptr && controller != nullptr) {
        if (_mappingConfiguration->ProjectionActive) {
            controller->ToggleProjection(_mappingConfiguration, false);
        }
        controller->DisposeMappingEntry(_mappingConfiguration);
    }
    _mappingConfiguration = nullptr;
    StopListening();
}

// Copying an object named "Plan" gives "Copy of Plan". Without an entry or a controller the copy
// carries nothing but that name and the shared services.
ObjectPtr TwoDToThreeDObject::CreateCopy() {
    auto copy = trees::Make<TwoDToThreeDObject>(_services);
    copy->SetName("Copy of " + Name());
    TwoDToThreeDController* controller = Controller();
    if (_mappingConfiguration == nullptr || controller == nullptr) {
        return copy;
    }
    // The copy has a mapping of its own: the same source and projection under a new identifier, not shown
    // until the user shows it.
    auto entry = TwoDToThreeDPersistenceManager::FromJson(
        TwoDToThreeDPersistenceManager::ToJson(*_mappingConfiguration));
    // Spheres are looked up by entry identifier, so a copy with the old one would share its
    // original's camera number and sphere.
    entry->Identifier = core::Guid::NewGuid();
    entry->ProjectionActive = false;
    entry->Name = copy->Name();
    // The controller takes ownership and the copy keeps the address. The entry is stored directly,
    // not through AssignAndOpen, so copying does not open the mapping view.
    copy->_mappingConfiguration = &controller->AddLoadedMapping(std::move(entry));
    copy->Listen(*controller);
    copy->SetCreatedSuccessfully(true);
    return copy;
}

// The callback receives null when the object has no entry, so it has to cope with that.
core::Routine TwoDToThreeDObject::ToContainer(trees::ContainerCallback callback) {
    auto container = _mappingConfiguration != nullptr
                         ? TwoDToThreeDPersistenceManager::ToContainer(*_mappingConfiguration)
                         : nullptr;
    if (callback) {
        callback(container);
    }
    co_return;
}

// Parsing comes before AddLoadedMapping, so a container that is refused leaves no entry in the
// controller.
ObjectPtr TwoDToThreeDObject::FromContainer(const shared::SerializationContainer& container,
                                            const ServicesPtr& services) {
    TwoDToThreeDController* controller = services ? Ask(services->Controller) : nullptr;
    if (controller == nullptr) {
        throw base::InvalidOperationError("2D-to-3D mappings cannot be loaded without their controller.");
    }
    auto object = trees::Make<TwoDToThreeDObject>(services);
    auto entry = TwoDToThreeDPersistenceManager::ParseContainer(&container);
    entry->UpdateSourceIfNull(controller->Sources());
    // Sphere mappings load hidden even if they were saved as active.
    if (Entry::IsSphereMappingType(entry.get())) {
        entry->ProjectionActive = false;
    }
    Entry& mapping = controller->AddLoadedMapping(std::move(entry));
    object->_mappingConfiguration = &mapping;
    object->Listen(*controller);
    if (mapping.ProjectionActive) {
        // Show returns early when the flag already has the requested value. Clearing it first
        // makes Show(true, false) really toggle the projection, after which the flag is true
        // again.
        mapping.ProjectionActive = false;
        object->Show(true, false);
    }
    // An entry without a name leaves the object with the name it was made with.
    object->SetName(mapping.Name.value_or(object->Name()));
    object->SetCreatedSuccessfully(true);
    return object;
}

// Both lambdas share one Services object, and so does each object made through them, including its
// copies.
void TwoDToThreeDObject::RegisterObjectType(trees::ObjectTypeRegistry& registry, Services services) {
    auto held = std::make_shared<const Services>(std::move(services));
    registry.RegisterFactory(trees::ObjectTypes::TwoDToThreeD,
                             [held] { return trees::Make<TwoDToThreeDObject>(held); });
    registry.RegisterReader(shared::FeatureTypes::TwoDToThreeD,
                            [held](const shared::SerializationContainer& container, const ObjectPtr&) {
                                return FromContainer(container, held);
                            });
}

// The factory and the reader are registered under different keys, so each has to be removed
// separately.
void TwoDToThreeDObject::UnregisterObjectType(trees::ObjectTypeRegistry& registry) {
    registry.UnregisterFactory(trees::ObjectTypes::TwoDToThreeD);
    registry.UnregisterReader(shared::FeatureTypes::TwoDToThreeD);
}

}  // namespace qzr::tools
