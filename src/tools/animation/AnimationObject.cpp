#include "tools/animation/AnimationObject.h"

#include <utility>

#include "core/services/InstanceLocator.h"
#include "model/render/RenderController.h"
#include "shared/containers/FeatureTypes.h"
#include "shared/containers/SerializationContainer.h"
#include "shell/Texts.h"
#include "tools/animation/AnimationPersistenceManager.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/TreeManager.h"

namespace qzr::tools::animation {

using core::ConfigKey;
using trees::ObjectPtr;

namespace {

void SetState(ConfigKey key, bool value) {
    if (core::GuiStateHandler* state = core::GuiStateHandler::Instance();
        state != nullptr && state->GetValue<bool>(key) != value) {
        state->Set(key, value);
    }
}

}  // namespace

AnimationObject::AnimationObject() : _animation(std::make_shared<AnimationConfiguration>()) {}

AnimationObject::AnimationObject(std::shared_ptr<AnimationConfiguration> animation)
    : _animation(animation ? std::move(animation) : std::make_shared<AnimationConfiguration>()) {
    // Animations of model objects are played, never edited.
    if (_animation->GetAnimationTargetType() == AnimationTargetType::Object) {
        _currentlyEditable = false;
    }
}

AnimationObject::~AnimationObject() {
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

bool AnimationObject::IsAvailable(trees::ObjectTypes) {
    const auto tab = model::render::RenderController::CurrentTab();
    return tab == model::render::RenderController::RootTab ||
           tab == model::render::RenderController::SketchTab;
}

void AnimationObject::CreateNewInstance(const ObjectPtr&) {
    auto* manager = core::InstanceLocator::Resolve<AnimationPersistenceManager>();
    if (manager == nullptr) {
        SetCreatedSuccessfully(false);
        return;
    }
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
    if (e.Key != ConfigKey::EditingAnimation || e.GetNewValue<bool>() || !_currentlyEdited) {
        return;
    }
    if (auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>()) {
        tree->FinishEditing(shared_from_this(), false, true);
    }
}

void AnimationObject::DefaultAction() {
    if (auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>()) {
        tree->ViewObject(shared_from_this());
    }
}

void AnimationObject::LoadAnimation(std::function<void(bool)> complete) {
    auto* manager = core::InstanceLocator::Resolve<AnimationPersistenceManager>();
    if (manager == nullptr) {
        return;
    }
    if (manager->CurrentConfiguration() != _animation) {
        SetState(ConfigKey::AnimationActive, false);
        manager->Load(_animation, std::move(complete));
        return;
    }
    if (complete) {
        complete(false);
    }
}

void AnimationObject::Edit() {
    LoadAnimation([](bool) {
        SetState(ConfigKey::AnimationActive, true);
        SetState(ConfigKey::EditingAnimation, true);
    });
}

void AnimationObject::View() {
    if (_animation->GetAnimationTargetType() == AnimationTargetType::Undefined) {
        Edit();
        return;
    }
    LoadAnimation([](bool) {
        SetState(ConfigKey::EditingAnimation, false);
        SetState(ConfigKey::AnimationActive, true);
    });
}

void AnimationObject::Rename(const std::string& newName) {
    _animation->Name = newName;
}

void AnimationObject::Dispose() {
    auto* manager = core::InstanceLocator::Resolve<AnimationPersistenceManager>();
    if (manager != nullptr &&
        (!manager->CurrentConfiguration() || manager->CurrentConfiguration() == _animation)) {
        SetState(ConfigKey::AnimationActive, false);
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

ObjectPtr AnimationObject::FromContainer(const shared::SerializationContainer& container) {
    // Reading takes nothing out of the stored container, which a copy keeps whole either way.
    shared::SerializationContainer copy = container;
    auto object = trees::Make<AnimationObject>(
        std::make_shared<AnimationConfiguration>(AnimationConfiguration::Parse(&copy)));
    object->SetName(object->_animation->Name);
    object->SetCreatedSuccessfully(true);
    return object;
}

ObjectPtr AnimationObject::CreateCopy() {
    return FromContainer(*_animation->ToContainer());
}

void AnimationObject::FollowLoadedAnimations(AnimationPersistenceManager& manager) {
    manager.CurrentChanged.Subscribe([&manager] {
        const std::shared_ptr<AnimationConfiguration>& current = manager.CurrentConfiguration();
        auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>();
        if (!current || tree == nullptr) {
            return;
        }
        for (const ObjectPtr& object : tree->GetObjectList()) {
            if (const auto* animation = dynamic_cast<const AnimationObject*>(object.get());
                animation != nullptr && animation->Animation() == current) {
                return;
            }
        }
        auto object = trees::Make<AnimationObject>(current);
        object->SetName(current->Name.empty() ? object->DefaultName() : current->Name);
        object->SetCreatedSuccessfully(true);
        tree->LoadAtRoot(object);
    });
}

void AnimationObject::RegisterObjectType() {
    auto& registry = trees::ObjectTypeRegistry::Instance();
    registry.RegisterFactory(trees::ObjectTypes::Animation, [] { return trees::Make<AnimationObject>(); });
    registry.RegisterReader(shared::FeatureTypes::AnimationConfiguration,
                            [](const shared::SerializationContainer& container, const ObjectPtr&) {
                                return FromContainer(container);
                            });
    // The definition nested in a configuration is read with it, and is no object of the tree.
    registry.RegisterOwnParts(shared::FeatureTypes::AnimationConfiguration,
                              {shared::FeatureTypes::AnimationDefinition});
}

void AnimationObject::UnregisterObjectType() {
    auto& registry = trees::ObjectTypeRegistry::Instance();
    registry.UnregisterFactory(trees::ObjectTypes::Animation);
    registry.UnregisterReader(shared::FeatureTypes::AnimationConfiguration);
    registry.RegisterOwnParts(shared::FeatureTypes::AnimationConfiguration, {});
}

}  // namespace qzr::tools::animation
