#pragma once

// The user-tree object of one animation: adding it starts a new animation and opens the editor on it,
// viewing loads it into the player (the editor closes), editing loads it and opens both; animations of
// model objects can only be viewed. Renaming renames the animation, and project files keep it as the
// animation's own container. An animation the player loads from a file joins the tree as one.

#include <memory>
#include <string>

#include "core/state/GuiStateHandler.h"
#include "tools/animation/AnimationFiles.h"
#include "trees/BaseQZRObject.h"

namespace qzr::trees {
class TreeManager;
}

namespace qzr::tools::animation {

class AnimationPersistenceManager;

class AnimationObject : public trees::BaseQZRObject,
                        public trees::IViewable,
                        public trees::IEditable,
                        public trees::IRenameable {
public:
    AnimationObject();
    explicit AnimationObject(std::shared_ptr<AnimationConfiguration> animation);
    ~AnimationObject() override;

    trees::ObjectTypes Type() const override { return trees::ObjectTypes::Animation; }
    std::string DefaultName() const override;
    void CreateNewInstance(const trees::ObjectPtr& parent) override;
    void DefaultAction() override;
    trees::ObjectPtr CreateCopy() override;
    core::Routine ToContainer(trees::ContainerCallback callback) override;
    void Dispose() override;

    void View() override;
    bool ParallelEditingAllowed() const override { return false; }
    bool CurrentlyEditable() const override { return _currentlyEditable; }
    bool CurrentlyEdited() const override { return _currentlyEdited; }
    void SetCurrentlyEdited(bool value) override { _currentlyEdited = value; }
    void Edit() override;
    void FinishEditing() override {
        _currentlyEdited = false;
        _hasChanges = false;
    }
    bool HasChanges() const override { return _hasChanges; }
    void SetHasChanges(bool value) override { _hasChanges = value; }
    void Rename(const std::string& newName) override;

    const std::shared_ptr<AnimationConfiguration>& Animation() const { return _animation; }

    static bool IsAvailable(trees::ObjectTypes parentType);
    static trees::ObjectPtr FromContainer(const shared::SerializationContainer& container);
    static void RegisterObjectType();
    static void UnregisterObjectType();
    // An animation that becomes the player's current one (a file loaded) without a tree object gets one at
    // the tree's root. Until the manager goes.
    static void FollowLoadedAnimations(AnimationPersistenceManager& manager);

protected:
    void SetQuickActionTypes() override;

private:
    // Loads the animation into the player unless it is the current one; `complete` hears whether it was
    // loaded (false at once when it was current already).
    void LoadAnimation(std::function<void(bool)> complete);
    void OnGuiStateChanged(const core::GuiStateChangedEventArgs& e);

    std::shared_ptr<AnimationConfiguration> _animation;
    bool _currentlyEditable = true;
    bool _currentlyEdited = false;
    bool _hasChanges = false;
    std::optional<core::GuiStateHandler::ChangedEvent::Token> _stateToken;
};

}  // namespace qzr::tools::animation
