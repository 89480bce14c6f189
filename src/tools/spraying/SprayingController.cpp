/*
 * Switches which sprayed element is open for painting, and turns elements into containers and
 * back. Awake builds the spray can and the spraying component and then listens for the spray mode;
 * a mode change works through the user tree. Opening an element starts a routine that rebuilds its
 * meshes, and the element becomes active in the callback at the end of it. The request token ties
 * that callback to the latest request, so a late one does nothing. An element read from a
 * container carries its saved triangles in its descriptor and has no meshes until it is opened.
 */
#include "tools/spraying/SprayingController.h"

#include "attributes/changeable/ChangeableAttributeRepository.h"
#include "attributes/changeable/ElementAttributeStore.h"
#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/scene/SceneObject.h"
#include "shared/containers/SerializationContainer.h"
#include "tools/spraying/SprayingObject.h"
#include "trees/TreeManager.h"

namespace qzr::tools::spraying {

SprayingController::SprayingController(Dependencies dependencies) : _dependencies(std::move(dependencies)) {
    // CreateElement and AttributeRepository() dereference the repository without a check, so a
    // controller must not exist without one.
    if (!_dependencies.AttributeRepository) {
        throw base::ArgumentNullError("AttributeRepository");
    }
    // Vertex colours, drawn after the model so that a painted triangle covers its own.
    _material = std::make_shared<engine::Material>("Unlit/Color");
    _material->setName("SprayingMaterial");
    _material->SetInt("VertexOffsetToCamera", 1);
    _material->setRenderQueue(engine::Shader::kGeometryQueue + 10);
}

SprayingController::~SprayingController() = default;

void SprayingController::Awake() {
    CreateSpraying();
    // Subscribed after CreateSpraying, so that a change of the mode finds the component and the
    // can in place. Other GUI keys are ignored.
    _guiToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& e) {
            if (e.Key == core::ConfigKey::SprayMode) {
                OnSprayModeChanged(e.GetNewValue<bool>());
            }
        },
        lifetimeToken());
}

void SprayingController::OnDestroy() {
    if (_guiToken) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(*_guiToken);
    }
    // Expires the weak copy held by a running rebuild, whose callback then returns before it uses
    // this controller.
    _request.reset();
    core::InstanceLocator::UnregisterInstance<SprayingController>(this);
}

// The can and the component refer to each other, so both are added before either is initialized.
// The can sits on this object, the component on a child object of its own.
void SprayingController::CreateSpraying() {
    SprayCan* can = sceneObject().AddComponent<SprayCan>();
    engine::SceneObject* object = engine::SceneObject::Create("Spraying", &sceneObject());
    auto* spraying = object->AddComponent<spraying::Spraying>();
    can->Initialize(object, spraying, _dependencies.Camera, _dependencies.Raycasts,
                    _dependencies.SuppressDoubleClicks);
    spraying->Initialize(can, _material, _dependencies.Services);
    _spraying = spraying;
    _can = can;
    can->Deactivate();
    // Comes last, so that listeners already get both from Spraying() and Can().
    OnSprayingCreated.Invoke();
}

bool SprayingController::Active() const {
    const auto* spraying = _spraying.Get();
    return spraying != nullptr && spraying->ActiveElement() != nullptr;
}

void SprayingController::ChangeActiveSpraying(SprayedElement* element) {
    auto* spraying = _spraying.Get();
    // Replacing the token expires the weak copies of earlier requests. If A is asked for and then
    // B before A is rebuilt, A's callback finds its copy expired and B alone becomes active;
    // closing with null cancels a pending rebuild in the same way.
    _request = std::make_shared<bool>(true);
    if (spraying != nullptr && element != nullptr) {
        const std::weak_ptr<bool> request = _request;
        const engine::Ref<spraying::Spraying> target = spraying;
        const core::OwnerToken elementAlive = element->LifetimeToken();
        core::Routine rebuild = element->Deserialize(
            &spraying->sceneObject(), _material, _dependencies.Services,
            [this, request, target, element, elementAlive](bool success) {
                // The rebuild can outlive the request, the element or the component. This test has
                // to stay ahead of any use of the captured pointers, this included.
                if (request.expired() || elementAlive.expired() || target.Get() == nullptr) {
                    return;
                }
                // A failed rebuild leaves the active element as it was.
                if (!success) {
                    if (_dependencies.ShowError) {
                        _dependencies.ShowError(DeserializeFailed);
                    }
                    return;
                }
                target->SetActiveElement(element);
            });
        core::ExecutionController::StartRoutine(std::move(rebuild));
    } else if (spraying != nullptr) {
        spraying->SetActiveElement(nullptr);
    }
    if (_dependencies.SetBackgroundHighlighting) {
        const bool showOnly = _dependencies.ShowOnlySelected && _dependencies.ShowOnlySelected();
        _dependencies.SetBackgroundHighlighting(Active() && showOnly);
    }
}

void SprayingController::SelectAndFit(SprayedElement* element) {
    auto* spraying = _spraying.Get();
    if (spraying == nullptr || element == nullptr) {
        return;
    }
    if (element->IsEmpty() && element->Descriptor() && !element->Descriptor()->BundledData.empty()) {
        // Never built: opening it as it is would show nothing and save nothing of it.
        ChangeActiveSpraying(element);
        // This path returns without fitting the camera, as the test above found the element empty.
        return;
    }
    spraying->SetActiveElement(element);
    if (!element->IsEmpty() && _dependencies.FitCamera) {
        _dependencies.FitCamera(element->GetBounds());
    }
}

void SprayingController::OnTabChanging() {
    if (Active()) {
        ChangeActiveSpraying(nullptr);
    }
}

void SprayingController::OnSprayModeChanged(bool on) {
    trees::TreeManager* tree = _dependencies.Tree ? _dependencies.Tree() : nullptr;
    if (tree == nullptr) {
        return;
    }
    // The tree says whether a spraying is open. Switching on with one already being edited, or off
    // with none, therefore changes nothing.
    const auto edited = tree->FindObject<SprayingObject>(
        [](const SprayingObject& object) { return object.CurrentlyEdited(); });
    if (on && !edited) {
        if (const trees::ObjectPtr added =
                tree->AddNewObject(tree->DocumentRoot(), trees::ObjectTypes::Spraying)) {
            tree->EditObject(added);
        }
    } else if (!on && edited) {
        tree->FinishEditing(edited, false, true);
    }
}

std::unique_ptr<SprayedElement> SprayingController::CreateElement(const std::string& displayName) {
    auto element = std::make_unique<SprayedElement>();
    if (auto* storage = _dependencies.Services.SprayingStorage) {
        // The storage is handed a bare pointer; the caller owns the element. Without a storage the
        // Id keeps its initial value.
        element->Id = storage->Register(element.get());
    }
    element->InitializeAttributes(*_dependencies.AttributeRepository, displayName);
    return element;
}

// Keeps the Uid of the descriptor. With forceNewVersion the saved version is not passed on; a
// default Guid and the flag go to the element instead.
std::unique_ptr<SprayedElement> SprayingController::CreateElement(const SprayingDescriptor& descriptor,
                                                                  bool forceNewVersion) {
    auto element =
        std::make_unique<SprayedElement>(descriptor.Uid, forceNewVersion ? core::Guid() : descriptor.Version,
                                         descriptor.LaserscanClippingMode, forceNewVersion);
    if (auto* storage = _dependencies.Services.SprayingStorage) {
        element->Id = storage->Register(element.get());
    }
    element->InitializeAttributes(*_dependencies.AttributeRepository, descriptor.Name);
    return element;
}

std::shared_ptr<shared::SerializationContainer> SprayingController::ToContainer(SprayedElement& element) {
    const SprayingDescriptor descriptor = element.Serialize(_dependencies.Services.ElementStorage.get());
    const SprayingSaveContext context =
        _dependencies.SaveContext ? _dependencies.SaveContext() : SprayingSaveContext{};
    return SprayingPersistenceManager::ToContainer(descriptor, context);
}

PersistedSpraying SprayingController::ReadContainer(const shared::SerializationContainer& container) const {
    // The conversion date comes from the same provider as for saving. A container thus reads back
    // while the model still has the date it was saved with, and a different date makes Read throw.
    const SprayingSaveContext context =
        _dependencies.SaveContext ? _dependencies.SaveContext() : SprayingSaveContext{};
    return SprayingPersistenceManager::Read(container, context.ConversionDate);
}

std::unique_ptr<SprayedElement> SprayingController::ParseContainer(
    const shared::SerializationContainer& container, const SprayingDescriptor* given) {
    // Read even when a descriptor is given, so that the container's type, version and conversion
    // are checked in that case too.
    PersistedSpraying persisted = ReadContainer(container);
    if (given == nullptr && persisted.Descriptors.empty()) {
        throw base::ArgumentError("The spraying holds no descriptor.");
    }
    const SprayingDescriptor descriptor = given != nullptr ? *given : persisted.Descriptors.front();
    std::unique_ptr<SprayedElement> element = CreateElement(descriptor, given != nullptr);
    if (attributes::ElementAttributeStore* store = element->AttributeStore()) {
        // Comes after CreateElement has set up the initial attributes, so the saved values are the
        // last ones set.
        for (const auto& [key, value] : descriptor.Attributes) {
            attributes::IAttributeValueProvider& provider = store->CreateAttribute(key);
            provider.SetValue(value);
            provider.SetDeletable(true);
        }
    }
    element->SetColor(descriptor.Color);
    // No mesh is built here. The element stays empty, and SelectAndFit recognises it by its filled
    // descriptor and sends it through the rebuild.
    element->SetDescriptor(descriptor);
    return element;
}

}  // namespace qzr::tools::spraying
