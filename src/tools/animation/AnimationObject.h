#pragma once

// The user-tree object of one animation: adding it starts a new animation and opens the editor on it,
// viewing loads it into the player (the editor closes), editing loads it and opens both; animations of
// model objects can only be viewed. Renaming renames the animation, and project files keep it as the
// animation's own container. An animation the player loads from a file joins the tree as one.

#include <functional>
#include <memory>
#include <string>

#include "core/state/GuiStateHandler.h"
#include "tools/animation/AnimationFiles.h"
#include "trees/BaseQZRObject.h"
#include "trees/EditableState.h"

namespace qzr::trees {
class ObjectTypeRegistry;
class TreeManager;
}  // namespace qzr::trees

namespace qzr::tools::animation {

class AnimationPersistenceManager;

class AnimationObject : public trees::BaseQZRObject,
                        public trees::IViewable,
                        public trees::EditableState,
                        public trees::IRenameable {
public:
    // What an animation object works with, handed by its kind's registration to each object and its
    // copies: the animations' manager (the player's current animation), the tree and the GUI state
    // (the player's and the editor's switches).
    struct Services {
        std::function<AnimationPersistenceManager*()> Animations;
        std::function<trees::TreeManager*()> Tree;
        std::function<core::GuiStateHandler*()> GuiState;
    };
    using ServicesPtr = std::shared_ptr<const Services>;

    explicit AnimationObject(ServicesPtr services);
    AnimationObject(ServicesPtr services, std::shared_ptr<AnimationConfiguration> animation);
    ~AnimationObject() override;

    trees::ObjectTypes Type() const override { return trees::ObjectTypes::Animation; }
    std::string DefaultName() const override;
    void CreateNewInstance(const trees::ObjectPtr& parent) override;
    void DefaultAction() override;
    trees::ObjectPtr CreateCopy() override;
    core::Routine ToContainer(trees::ContainerCallback callback) override;
    void Dispose() override;

    void View() override;
    bool CurrentlyEditable() const override { return _currentlyEditable; }
    void Edit() override;
    void FinishEditing() override {
        _currentlyEdited = false;
        _hasChanges = false;
    }
    void Rename(const std::string& newName) override;

    const std::shared_ptr<AnimationConfiguration>& Animation() const { return _animation; }

    static bool IsAvailable(trees::ObjectTypes parentType);
    static trees::ObjectPtr FromContainer(const shared::SerializationContainer& container,
                                          const ServicesPtr& services);
    static void RegisterObjectType(trees::ObjectTypeRegistry& registry, Services services);
    static void UnregisterObjectType(trees::ObjectTypeRegistry& registry);
    // An animation that becomes the player's current one (a file loaded) without a tree object gets one at
    // the tree's root (of `services`, whose objects it is). Until the manager goes.
    static void FollowLoadedAnimations(AnimationPersistenceManager& manager, Services services);

protected:
    void SetQuickActionTypes() override;

private:
    // Loads the animation into the player unless it is the current one; `complete` hears whether it was
    // loaded (false at once when it was current already).
    void LoadAnimation(std::function<void(bool)> complete);
    void OnGuiStateChanged(const core::GuiStateChangedEventArgs& e);

    ServicesPtr _services;
    std::shared_ptr<AnimationConfiguration> _animation;
    bool _currentlyEditable = true;
    std::optional<core::GuiStateHandler::ChangedEvent::Token> _stateToken;
};

}  // namespace qzr::tools::animation
