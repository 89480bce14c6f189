#pragma once

// What animations play on in the running program: the points of interest, the items of the open 3D
// sketches and the animated camera, whose values the view's camera follows. The editor adds the selected
// ones; a sketch animation's items are found in their open sketch again by their identifiers.

#include <functional>
#include <map>
#include <memory>

#include "core/ids/Guid.h"
#include "core/messages/Lifetime.h"
#include "interaction/selection/Selection.h"
#include "tools/animation/AnimationEditorController.h"

namespace qzr::interaction {
class IMainCameraInterface;
}  // namespace qzr::interaction
namespace qzr::sketches {
class SketchViewsController;
}
namespace qzr::tools {
class PointOfInterest;
class PointOfInterestController;
}  // namespace qzr::tools
namespace qzr::tools::animation {
class AnimatedCameraController;
class AnimationPersistenceManager;
}  // namespace qzr::tools::animation

namespace qzr::app {

class SketchAnimatable;
class PointAnimatable;

// What the scene finds its items in, each read when it acts (none while there is none): the open 3D
// sketches' views, the points of interest and the animation service of the open package.
struct AnimationSceneServices {
    std::function<sketches::SketchViewsController*()> SketchViews;
    std::function<tools::PointOfInterestController*()> PointsOfInterest;
    std::function<tools::animation::AnimationPersistenceManager*()> Animations;
};

class ProgramAnimationScene final : public tools::animation::IAnimationScene {
public:
    // `camera` (may be none) and `selection` outlive the scene; `gone` (may be empty) is called when it goes.
    ProgramAnimationScene(interaction::IMainCameraInterface* camera, interaction::Selection& selection,
                          AnimationSceneServices services, std::function<void()> gone = {});
    ~ProgramAnimationScene() override;

    // The open sketch in front, else the model.
    core::Guid SketchIdentifier() const override;
    std::string SketchDisplayName() const override;
    std::vector<tools::animation::IAnimatableItem*> Selection() const override;
    void Select(const std::vector<tools::animation::IAnimatableItem*>& items) override;
    tools::animation::IAnimatableItem* FindItem(const core::Guid& uid) const override;
    tools::animation::IAnimatableItem* CreateCameraItem() override;
    void DeleteItem(tools::animation::IAnimatableItem* item) override;
    std::array<double, 6> MainCameraPlace() const override;
    core::Guid SketchOf(const tools::animation::IAnimatableItem& item) const override;
    std::string SketchNameOf(const tools::animation::IAnimatableItem& item) const override;
    void RestoreItems(const tools::animation::AnimationConfiguration& configuration) override;
    void StartFlyAnimation() override;
    tools::animation::AnimatedCameraController* CameraControl() override { return _camera.get(); }
    // The model's items are always there; a sketch's while its view is open.
    bool SketchOpen(const core::Guid& sketch) const override;
    void SetSketchClosedHandler(std::function<void()> handler) override;

    tools::animation::AnimatedCameraController& Camera() { return *_camera; }

private:
    tools::animation::IAnimatableItem* ItemOf(tools::PointOfInterest& point) const;
    SketchAnimatable* SketchItemOf(const core::Guid& sketch, const core::Guid& item) const;
    sketches::SketchViewsController* Views() const;

    interaction::Selection& _selection;
    AnimationSceneServices _services;
    // The points of interest and the camera belong to the model (a loaded animation's model keeps its
    // identifier).
    core::Guid _model = core::Guid::NewGuid();
    std::unique_ptr<tools::animation::AnimatedCameraController> _camera;
    mutable std::map<tools::PointOfInterest*, std::unique_ptr<PointAnimatable>> _points;
    std::function<void()> _gone;
    std::function<void()> _sketchClosed;
    // The sketch views' closing, followed once they are there.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
    sketches::SketchViewsController* _viewsController = nullptr;
    core::OwnerToken _views;
    std::uint64_t _closing = 0;
    // By item identifier: an item that its sketch builds anew (undo, redo) keeps its animatable.
    mutable std::map<core::Guid, std::unique_ptr<SketchAnimatable>> _sketchItems;
    // The camera has no place in the view's selection: it counts as selected from when it is added or
    // its row is chosen in the editor until the view's selection changes.
    bool _cameraSelected = false;
    bool _selecting = false;
    interaction::SelectionSubscription _selectionChanged;
};

// Gives the animation service of the loaded model, once it is there, the program's scene (which its
// player plays and its editor edits on), and so each model's after it when the scene goes with its model;
// `camera` (may be none) and `selection` last the run.
void InstallAnimationScene(interaction::IMainCameraInterface* camera, interaction::Selection& selection,
                           AnimationSceneServices services);

}  // namespace qzr::app
