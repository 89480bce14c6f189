/*
 * Puts one animation configuration into the user tree and turns tree actions into loads of the
 * player and switches of the GUI state. Creating, viewing and editing go through LoadAnimation,
 * which hands the configuration to the manager and raises the switches from a callback once it is
 * current. Object and manager share the configuration by pointer, and the identity of that pointer
 * decides whether an animation is already loaded or already in the tree. Registration gives the
 * factory, the reader and the copies one shared Services block.
 */
#include "tools/animation/AnimationObject.h"

#include <utility>

#include "model/render/RenderController.h"
#include "shared/containers/FeatureTypes.h"
#include "shared/containers/SerializationContainer.h"
#include "shell/Texts.h"
#include "tools/animation/AnimationPersistenceManager.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/TreeManager.h"
#include "trees/TreeObjectServices.h"

namespace qzr::tools::animation {

using core::ConfigKey;
using trees::Ask;
using trees::ObjectPtr;

namespace {

// A null pointer becomes an empty Services, so _services can be dereferenced without a check.
AnimationObject::ServicesPtr Held(AnimationObject::ServicesPtr services) {
    return services ? std::move(services) : std::make_shared<const AnimationObject::Services>();
}

// Sets the GUI state's switch unless it is so already.
void SetState(const AnimationObject::Services& services, ConfigKey key, bool value) {
    // Without a GUI state handler the call does nothing.
    if (core::GuiStateHandler* state = Ask(services.GuiState);
        state != nullptr && state->GetValue<bool>(key) != value) {
        state->Set(key, value);
    }
}

}  // namespace

AnimationObject::AnimationObject(ServicesPtr services)
    : _services(Held(std::move(services))), _animation(std::make_shared<AnimationConfiguration>()) {}

AnimationObject::AnimationObject(ServicesPtr services, std::shared_ptr<AnimationConfiguration> animation)
    : _services(Held(std::move(services))),
      _animation(animation ? std::move(animation) : std::make_shared<AnimationConfiguration>()) {
    // Animations of model objects are played, never edited.
    if (_animation->GetAnimationTargetType() == AnimationTargetType::Object) {
        // SetQuickActionTypes reads this flag, so it has to be settled before the quick actions
        // are gathered.
        _currentlyEditable = false;
    }
}

AnimationObject::~AnimationObject() {
    // The subscribed handler captures this, so it must not outlive the object. Dispose clears the
    // token, which keeps the destructor from unsubscribing a second time.
    if (_stateToken) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(*_stateToken);
    }
}

void AnimationObject::SetQuickActionTypes() {
    AddQuickAction(trees::ActionTypes::View);
    if (_currentlyEditable) {
        AddQuickAction(trees::ActionTypes::Edit);
    }
}

std::string AnimationObject::DefaultName() const {
    return shell::Localize("Tree/Labels/TXT_Animation");
}

// The parent's type plays no part; the open tab alone decides.
bool AnimationObject::IsAvailable(trees::ObjectTypes) {
    const auto tab = model::render::RenderController::CurrentTab();
    return tab == model::render::RenderController::RootTab ||
           tab == model::render::RenderController::SketchTab;
}

void AnimationObject::CreateNewInstance(const ObjectPtr&) {
    auto* manager = Ask(_services->Animations);
    if (manager == nullptr) {
        SetCreatedSuccessfully(false);
        return;
    }
    // CreateNew does not make the configuration current; the Edit below does that through
    // LoadAnimation.
    _animation = manager->CreateNew();
    _animation->Name = DefaultName();
    SetName(_animation->Name);
    SetCreatedSuccessfully(true);
    // Closing the editor ends the edit of an animation made here.
    _stateToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& e) { OnGuiStateChanged(e); });
    Edit();
}

void AnimationObject::OnGuiStateChanged(const core::GuiStateChangedEventArgs& e) {
    // Lets through just the change of EditingAnimation to false while this object is being edited.
    // View lowers the same switch, so it ends such an edit too.
    if (e.Key != ConfigKey::EditingAnimation || e.GetNewValue<bool>() || !_currentlyEdited) {
        return;
    }
    if (auto* tree = Ask(_services->Tree)) {
        tree->FinishEditing(shared_from_this(), false, true);
    }
}

void AnimationObject::DefaultAction() {
    if (auto* tree = Ask(_services->Tree)) {
        tree->ViewObject(shared_from_this());
    }
}

void AnimationObject::LoadAnimation(std::function<void(bool)> complete) {
    auto* manager = Ask(_services->Animations);
    // Without a manager `complete` is dropped uncalled, so neither switch changes.
    if (manager == nullptr) {
        return;
    }
    if (manager->CurrentConfiguration() != _animation) {
        // The player goes off before the exchange; the callback turns it on again after the
        // manager has made the new configuration current, a frame later.
        SetState(*_services, ConfigKey::AnimationActive, false);
        manager->Load(_animation, std::move(complete));
        return;
    }
    if (complete) {
        // This runs before LoadAnimation returns, whereas a real load calls back in a later frame.
        complete(false);
    }
}

void AnimationObject::Edit() {
    // The callback can run after this object is gone, so it holds the services and not this.
    LoadAnimation([services = _services](bool) {
        SetState(*services, ConfigKey::AnimationActive, true);
        SetState(*services, ConfigKey::EditingAnimation, true);
    });
}

void AnimationObject::View() {
    // A configuration without a target has nothing to play yet, so viewing it opens the editor.
    if (_animation->GetAnimationTargetType() == AnimationTargetType::Undefined) {
        Edit();
        return;
    }
    LoadAnimation([services = _services](bool) {
        SetState(*services, ConfigKey::EditingAnimation, false);
        SetState(*services, ConfigKey::AnimationActive, true);
    });
}

void AnimationObject::Rename(const std::string& newName) {
    // ToContainer stores this name and FromContainer names the object after it, so a rename
    // survives saving.
    _animation->Name = newName;
}

void AnimationObject::Dispose() {
    auto* manager = Ask(_services->Animations);
    // The player is switched off if it holds this animation or none; the playing of another one
    // goes on.
    if (manager != nullptr &&
        (!manager->CurrentConfiguration() || manager->CurrentConfiguration() == _animation)) {
        SetState(*_services, ConfigKey::AnimationActive, false);
    }
    if (_stateToken) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(*_stateToken);
        _stateToken.reset();
    }
}

core::Routine AnimationObject::ToContainer(trees::ContainerCallback callback) {
    callback(_animation->ToContainer());
    co_return;
}

ObjectPtr AnimationObject::FromContainer(const shared::SerializationContainer& container,
                                         const ServicesPtr& services) {
    // Reading takes nothing out of the stored container, which a copy keeps whole either way.
    shared::SerializationContainer copy = container;
    // The constructor takes the target type from the parsed configuration, so a stored animation
    // of model objects comes back view-only.
    auto object = trees::Make<AnimationObject>(
        services, std::make_shared<AnimationConfiguration>(AnimationConfiguration::Parse(&copy)));
    object->SetName(object->_animation->Name);
    object->SetCreatedSuccessfully(true);
    return object;
}

ObjectPtr AnimationObject::CreateCopy() {
    // Going through the container gives the copy a configuration of its own, which still carries
    // the original's Identifier.
    return FromContainer(*_animation->ToContainer(), _services);
}

void AnimationObject::FollowLoadedAnimations(AnimationPersistenceManager& manager, Services services) {
    auto held = std::make_shared<const Services>(std::move(services));
    manager.CurrentChanged.Subscribe([&manager, held] {
        const std::shared_ptr<AnimationConfiguration>& current = manager.CurrentConfiguration();
        auto* tree = Ask(held->Tree);
        if (!current || tree == nullptr) {
            return;
        }
        for (const ObjectPtr& object : tree->GetObjectList()) {
            // Pointers are compared, not names: an animation loaded from its tree object finds
            // that object here and adds nothing. An object must therefore be in the tree's list by
            // the time its configuration becomes current, or a second one is made for it.
            if (const auto* animation = dynamic_cast<const AnimationObject*>(object.get());
                animation != nullptr && animation->Animation() == current) {
                return;
            }
        }
        auto object = trees::Make<AnimationObject>(held, current);
        // An unnamed animation shows the default name in the tree while its configuration's name
        // stays empty.
        object->SetName(current->Name.empty() ? object->DefaultName() : current->Name);
        object->SetCreatedSuccessfully(true);
        tree->LoadAtRoot(object);
    });
}

void AnimationObject::RegisterObjectType(trees::ObjectTypeRegistry& registry, Services services) {
    auto held = std::make_shared<const Services>(std::move(services));
    registry.RegisterFactory(trees::ObjectTypes::Animation,
                             [held] { return trees::Make<AnimationObject>(held); });
    registry.RegisterReader(shared::FeatureTypes::AnimationConfiguration,
                            [held](const shared::SerializationContainer& container, const ObjectPtr&) {
                                return FromContainer(container, held);
                            });
    // The definition nested in a configuration is read with it, and is no object of the tree.
    registry.RegisterOwnParts(shared::FeatureTypes::AnimationConfiguration,
                              {shared::FeatureTypes::AnimationDefinition});
}

void AnimationObject::UnregisterObjectType(trees::ObjectTypeRegistry& registry) {
    registry.UnregisterFactory(trees::ObjectTypes::Animation);
    registry.UnregisterReader(shared::FeatureTypes::AnimationConfiguration);
    registry.RegisterOwnParts(shared::FeatureTypes::AnimationConfiguration, {});
}

}  // namespace qzr::tools::animation
