/*
 * Keeps one shared record, returned by S(), of two collider planes and of the box round the plant
 * that sizes and places them. The box is worked out either at once by GetPlantBounds or ahead on a
 * worker through PreparePlantBounds; both paths end in the GetPlantBounds overload that adds the
 * user's objects and stores the result. GetPlantBoundsPosition derives the ground point from that
 * box, and UpdateFloorPosition turns box and point into the planes' scale and position.
 * SetFloorCollider switches the planes on and off, and Raycast borrows it for the length of one
 * query.
 */
#include "interaction/views/FloorController.h"

#include <cmath>
#include <limits>
#include <memory>

#include "core/jobs/AsyncJob.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PlaneCollider.h"
#include "engine/scene/SceneObject.h"
#include "model/elements/MasterElementStorage.h"

namespace qzr::interaction::views {

namespace {

struct State {
    engine::Ref<engine::SceneObject> floor;
    engine::Ref<engine::SceneObject> minimumSetFloor;
    std::optional<math::types::Vector3> plantPosition;
    std::optional<math::types::Bounds> plantBounds;
    // The last flags given to SetFloorCollider, kept apart from the planes so that planes made
    // later start in the wanted state and Raycast can restore them.
    bool floorEnabled = false;
    bool minimumFloorEnabled = false;
    bool listening = false;
    // The element store the plant's box was computed from: another model computes it anew.
    const void* boundsSource = nullptr;
    // The box round the model's elements being worked out on a worker (PreparePlantBounds).
    struct ModelBoundsWork {
        // Shared with the job, so dropping `pending` while the worker runs leaves its input and
        // its result alive.
        std::shared_ptr<const model::elements::ElementStorage> model;
        // The outer optional stays empty until the job has run; the inner one is empty when the
        // model has no elements.
        std::shared_ptr<std::optional<std::optional<math::types::Bounds>>> result;
        std::shared_ptr<core::AsyncJob> job;
    };
    std::optional<ModelBoundsWork> pending;
};

// Forgets the kept box when the element store is another one than the box's.
void FollowStore(State& s, const model::elements::MasterElementStorage* store) {
    // A null store leaves the kept box alone. The position and the pending work go with the box,
    // since both belong to the former store.
    if (store != nullptr && store != s.boundsSource) {
        s.plantBounds.reset();
        s.plantPosition.reset();
        s.pending.reset();
        s.boundsSource = store;
    }
}

State& S() {
    static State state;
    return state;
}

// Widens the box to hold `bounds`; the first bounds become the box.
void Include(std::optional<math::types::Bounds>& box, const math::types::Bounds& bounds) {
    if (!box) {
        box = bounds;
    } else {
        box->Encapsulate(bounds);
    }
}

engine::SceneObject* MakePlane(const char* name, bool active) {
    engine::SceneObject* plane = engine::SceneObject::Create(name);
    // A collider of 10 by 10 at unit scale; no renderer: the ground is never drawn.
    plane->AddComponent<engine::PlaneCollider>();
    plane->SetActive(active);
    return plane;
}

}  // namespace

engine::SceneObject* FloorController::Floor() {
    return S().floor.Get();
}

engine::SceneObject* FloorController::MinimumSetFloor() {
    return S().minimumSetFloor.Get();
}

// The planes stay where they are; the next UpdateFloorPosition computes the box anew and moves
// them.
void FloorController::Reset() {
    S().plantBounds.reset();
    S().plantPosition.reset();
    S().pending.reset();
    S().boundsSource = nullptr;
}

void FloorController::CreateGroundPlane() {
    State& s = S();
    if (s.floor || s.minimumSetFloor) {
        return;
    }
    s.floor = MakePlane("AvatarFloor", s.floorEnabled);
    s.minimumSetFloor = MakePlane("AvatarMinimumSetFloor", s.floorEnabled && s.minimumFloorEnabled);
    UpdateFloorPosition();
    // Planes can be made again once the old ones are gone, but the subscription must be made just
    // once.
    if (!s.listening) {
        // Kept for the run: the update touches only planes that still exist.
        core::GuiStateHandler::OnGuiStateChanged().Subscribe(
            [](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
                if (args.Key == core::ConfigKey::AdditionalObjectsMinimumElevation) {
                    UpdateFloorPosition();
                }
            });
        s.listening = true;
    }
}

void FloorController::SetFloorCollider(bool state, bool considerMinimumFloor) {
    State& s = S();
    // Stored before CreateGroundPlane, which gives new planes their active state from these flags.
    s.floorEnabled = state;
    s.minimumFloorEnabled = considerMinimumFloor;
    CreateGroundPlane();
    if (engine::SceneObject* floor = s.floor.Get()) {
        floor->SetActive(state);
    }
    if (engine::SceneObject* minimum = s.minimumSetFloor.Get()) {
        minimum->SetActive(state && considerMinimumFloor);
    }
}

bool FloorController::Raycast(const math::types::Ray& ray, engine::RaycastHit& hitInfo, float maxDistance) {
    // SetFloorCollider overwrites both flags, so they are read before it and put back after the
    // query. The minimum floor is off meanwhile, so the ray cannot stop at it.
    const bool floor = S().floorEnabled;
    const bool minimum = S().minimumFloorEnabled;
    SetFloorCollider(true, false);
    const bool hit = engine::Physics::Raycast(ray, hitInfo, maxDistance);
    SetFloorCollider(floor, minimum);
    return hit;
}

float FloorController::MinHeight() {
    if (const auto* gui = core::GuiStateHandler::Instance()) {
        const auto value =
            gui->GetValue<std::optional<float>>(core::ConfigKey::AdditionalObjectsMinimumElevation);
        // Negative infinity counts as not set, like an empty value; 0 is a real height and is
        // returned.
        if (value && !(std::isinf(*value) && *value < 0.0F)) {
            return *value;
        }
    }
    return GetPlantBoundsPosition().y;
}

std::optional<math::types::Bounds> FloorController::ModelBounds(
    const model::elements::ElementStorage& model) {
    std::optional<math::types::Bounds> box;
    for (const auto& id : model.Ids()) {
        Include(box, model.GetBounds(id.Id()));
    }
    return box;
}

math::types::Bounds FloorController::GetPlantBounds() {
    State& s = S();
    const auto* store = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    // A box kept from another store fails this test and is computed again. After Reset the source
    // is null, so a default box kept while there was no store is replaced as soon as one appears.
    if (s.plantBounds && (store == nullptr || store == s.boundsSource)) {
        return *s.plantBounds;
    }
    return GetPlantBounds(store != nullptr ? ModelBounds(store->GetThreeDElementStorage())
                                           : std::optional<math::types::Bounds>());
}

bool FloorController::PreparePlantBounds(core::JobScope& jobs) {
    State& s = S();
    const auto* store = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    if (store == nullptr) {
        return false;
    }
    // Runs before the pending work is looked at, so that a result from a former store is not taken
    // for this one.
    FollowStore(s, store);
    if (s.plantBounds) {
        return true;
    }
    if (s.pending) {
        if (!s.pending->job->IsDone()) {
            return false;
        }
        // Copied out first, because the reset lets go of the shared result.
        const std::optional<std::optional<math::types::Bounds>> result = *s.pending->result;
        s.pending.reset();
        // A job whose scope stopped before it ran leaves no box: it is started again.
        if (result) {
            GetPlantBounds(*result);
            return true;
        }
    }
    State::ModelBoundsWork work;
    work.model = store->SharedThreeDElementStorage();
    work.result = std::make_shared<std::optional<std::optional<math::types::Bounds>>>();
    // The job works on its own two shared pointers and touches nothing in State, which belongs to
    // the main thread.
    work.job = jobs.Start([model = work.model, result = work.result] { *result = ModelBounds(*model); });
    s.pending = std::move(work);
    return false;
}

math::types::Bounds FloorController::GetPlantBounds(const std::optional<math::types::Bounds>& modelBounds) {
    State& s = S();
    const auto* store = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    FollowStore(s, store);
    // FollowStore has already cleared a box of another store, so one still present is used and
    // `modelBounds` is ignored.
    if (!s.plantBounds) {
        // The model's elements first, then the user's own objects, as AllThreeDElements walks them.
        std::optional<math::types::Bounds> box = modelBounds;
        if (store != nullptr) {
            for (auto* own : {store->GetSketchElementStorage(), store->GetPointOfInterestElementStorage()}) {
                if (own == nullptr) {
                    continue;
                }
                for (const auto& id : own->Ids()) {
                    Include(box, own->GetBounds(id.Id()));
                }
            }
        }
        // With no elements at all a default box is kept, so the walk is not repeated. Objects
        // added later do not widen a kept box; work still pending is no longer needed.
        s.plantBounds = box.value_or(math::types::Bounds());
        s.pending.reset();
    }
    return *s.plantBounds;
}

math::types::Vector3 FloorController::GetPlantBoundsPosition() {
    // Called for its effect: when the store has changed it clears plantPosition, so the test below
    // cannot pass with the former model's point.
    GetPlantBounds();
    State& s = S();
    if (!s.plantPosition) {
        const math::types::Bounds box = GetPlantBounds();
        // A box centred at (10, 5, -4) whose lowest y is -1 gives (10, -1, -4).
        s.plantPosition = math::types::Vector3(box.center.x, box.min().y, box.center.z);
    }
    return *s.plantPosition;
}

void FloorController::UpdateFloorPosition() {
    State& s = S();
    // The collider measures 10 by 10 at unit scale, so an extents.x of 100 makes the plane 1000
    // wide.
    const math::types::Vector3 scale = GetPlantBounds().extents;
    const math::types::Vector3 position = GetPlantBoundsPosition();
    if (engine::SceneObject* floor = s.floor.Get()) {
        floor->transform().setLocalScale(scale);
        floor->transform().setPosition(position);
    }
    if (engine::SceneObject* minimum = s.minimumSetFloor.Get()) {
        minimum->transform().setLocalScale(scale);
        // Shares the ground's x and z; only the height differs, and it equals the ground's while
        // the elevation key is not set.
        minimum->transform().setPosition({position.x, MinHeight(), position.z});
    }
}

}  // namespace qzr::interaction::views
