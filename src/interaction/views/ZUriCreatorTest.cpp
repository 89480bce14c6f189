// The novelty actors: the creature of the Q, Z and R chord from the chord to its removal, its animation
// player, and the selection watcher.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Animation.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "interaction/InteractionTestSupport.h"
#include "interaction/selection/ISelectable.h"
#include "interaction/selection/SelectionController.h"
#include "interaction/views/ZUriCreator.h"
#include "interaction/views/ZUriStateMachine.h"
#include "model/render/RenderController.h"

namespace qzr::interaction::views {
namespace {

using engine::KeyCode;
using math::types::Vector3;

// Runs the creator in a whole scene, with simulated keys and frames of a sixtieth of a second
// unless a test passes its own length.
class ZUriCreatorTest : public testing::InteractionTest {
protected:
    // The base set-up has to run first, as the rig's camera is handed to the creator. The closing
    // frame gives the new components one update before a test presses any key.
    void SetUp() override {
        InteractionTest::SetUp();
        creatorObject = AddZUriCreator(nullptr, rig.Camera);
        creator = creatorObject->GetComponent<ZUriCreator>();
        Frame();
    }
    void HoldChord(std::initializer_list<KeyCode> keys) {
        for (KeyCode key : keys) {
            input.PressKey(key);
        }
    }
    void ReleaseChord() {
        for (KeyCode key : {KeyCode::Q, KeyCode::Z, KeyCode::R}) {
            input.ReleaseKey(key);
        }
    }
    // The creature's state machine once it is made, after the chord and the second's wait.
    ZUriStateMachine* Summon() {
        HoldChord({KeyCode::Q, KeyCode::Z, KeyCode::R});
        Frame();
        ReleaseChord();
        for (int i = 0; i < 70 && creator->zUriStatemachine() == nullptr; ++i) {
            Frame();
        }
        return creator->zUriStatemachine();
    }
    // Looks at root objects, since the creature is made without a parent, and leaves out those
    // already marked as destroyed.
    int Creatures() const {
        int count = 0;
        for (engine::SceneObject* root : engine::Scene::current().rootObjects()) {
            count += root->name() == "ZUri" && !root->isDestroyed() ? 1 : 0;
        }
        return count;
    }

    engine::SceneObject* creatorObject = nullptr;
    ZUriCreator* creator = nullptr;
};

TEST_F(ZUriCreatorTest, TwoOfTheThreeKeysDoNothingAndAllThreeMoveTheCameraThenMakeTheCreatureASecondLater) {
    HoldChord({KeyCode::Q, KeyCode::Z});
    // Ninety frames are a second and a half, longer than the creation delay, so a countdown
    // wrongly started by two keys would have produced a creature by now.
    for (int i = 0; i < 90; ++i) {
        Frame();
    }
    EXPECT_FALSE(creator->initialised());
    EXPECT_EQ(Creatures(), 0);

    input.PressKey(KeyCode::R);
    Frame();
    EXPECT_TRUE(creator->initialised());
    EXPECT_TRUE(Vector3::Distance(camera->transform().position(), {1.0F, -3.0F, 30.0F}) < 1e-3F);
    EXPECT_TRUE(Vector3::Distance(camera->transform().forward(),
                                  math::types::Quaternion::Euler(10.0F, 180.0F, 0.0F) * Vector3::forward) <
                1e-3F);
    // Fifty frames are about 0.83 seconds and the twenty after them bring the total to about 1.17,
    // so the two checks lie on either side of the one-second delay.
    for (int i = 0; i < 50; ++i) {
        Frame();
    }
    EXPECT_EQ(Creatures(), 0) << "not before the second is over";
    for (int i = 0; i < 20; ++i) {
        Frame();
    }
    ASSERT_EQ(Creatures(), 1);
    ASSERT_NE(creator->zUriStatemachine(), nullptr);
    EXPECT_TRUE(Vector3::Distance(creator->zUriStatemachine()->transform().position(),
                                  creatorObject->transform().position()) < 1e-3F)
        << "made at the creator's place";

    // Two more seconds with the chord held, twice the delay, so a second countdown would have run
    // out.
    for (int i = 0; i < 120; ++i) {
        Frame();
    }
    EXPECT_EQ(Creatures(), 1) << "the keys still held while it is on its way make no second one";
}

TEST_F(ZUriCreatorTest, TheCreatureWalksInRoarsRunsOutIsRemovedAndTheChordWorksAgain) {
    ZUriStateMachine* machine = Summon();
    ASSERT_NE(machine, nullptr);
    auto* animation = machine->ZUriAnimaton;
    ASSERT_NE(animation, nullptr);
    Frame();
    EXPECT_EQ(machine->CurrentState, ZUriState::Idle);
    EXPECT_TRUE(animation->IsPlaying("idle")) << "from the frame after it was made";

    // Gains an entry only when the state changes, so the finished list is the order of the states
    // without repeats from frame to frame.
    std::vector<ZUriState> states{machine->CurrentState};
    const Vector3 first = engine::SceneObject::Find("ZUriFirstTarget")->transform().position();
    const Vector3 second = engine::SceneObject::Find("ZUriSecondTarget")->transform().position();
    // The limit is 30 seconds of frames. The way in is 20 units at 5 units a second, about four
    // seconds, so reaching the limit means the creature got stuck.
    for (int i = 0; i < 60 * 30 && creator->zUriStatemachine() != nullptr; ++i) {
        const Vector3 before = machine->transform().position();
        Frame();
        // The frame may have removed the creature, and `machine` is a plain pointer, so the
        // creator's reference is checked before the pointer is used again.
        if (creator->zUriStatemachine() == nullptr) {
            break;
        }
        EXPECT_EQ(model::render::RenderController::PendingUpdateType(),
                  model::render::RenderController::UpdateType::Responsive);
        const float moved = Vector3::Distance(before, machine->transform().position());
        // Both the previous and the present state must be walking in, because the frame in which
        // the state changes need not cover a full step. A full step is 5 / 60, about 0.083 units.
        if (machine->CurrentState == ZUriState::WalkingIn && states.back() == ZUriState::WalkingIn) {
            EXPECT_NEAR(moved, 5.0F / 60.0F, 1e-3F);
            EXPECT_TRUE(animation->IsPlaying("walk"));
        }
        if (machine->CurrentState != states.back()) {
            states.push_back(machine->CurrentState);
            if (machine->CurrentState == ZUriState::Roaring) {
                // The allowed distance of 0.2 is more than two walking steps, so stopping a little
                // short of the target still counts as arriving.
                EXPECT_LE(Vector3::Distance(machine->transform().position(), first), 0.2F);
                EXPECT_TRUE(animation->IsPlaying("roar"));
            }
            if (machine->CurrentState == ZUriState::WalkingOut) {
                EXPECT_TRUE(animation->IsPlaying("run"));
            }
            if (machine->CurrentState == ZUriState::Finish) {
                EXPECT_LE(Vector3::Distance(machine->transform().position(), second), 0.2F);
                EXPECT_FALSE(machine->stateMachineActive());
            }
        }
    }
    EXPECT_EQ(states, (std::vector<ZUriState>{ZUriState::Idle, ZUriState::WalkingIn, ZUriState::Roaring,
                                              ZUriState::WalkingOut, ZUriState::Finish}));
    // The creator needs one more update after its reference has become empty to clear its flags;
    // without this frame the checks below could come too early.
    Frame();
    EXPECT_EQ(Creatures(), 0);
    EXPECT_FALSE(creator->initialised());
    EXPECT_FALSE(creator->invoked());

    ASSERT_NE(Summon(), nullptr) << "the whole sequence starts again";
    EXPECT_EQ(Creatures(), 1);
}

// At 5 units a second a frame of half a second is a step of 2.5 units, far more than the 0.2 that
// counts as arriving. A step that was not held back at the target could jump over it and leave the
// creature walking on, and the loop would then run out with the creature still there.
TEST_F(ZUriCreatorTest, LongFramesDoNotCarryTheCreaturePastItsDestination) {
    ZUriStateMachine* machine = Summon();
    ASSERT_NE(machine, nullptr);
    for (int i = 0; i < 200 && creator->zUriStatemachine() != nullptr; ++i) {
        Frame(0.5);
    }
    EXPECT_EQ(creator->zUriStatemachine(), nullptr) << "reached both targets and was removed";
}

// Summon uses up all of its 70 frames here, because no state machine ever appears. The creator
// must still clear its flags, or the second Summon, with a valid template, would find the chord
// blocked.
TEST_F(ZUriCreatorTest, AMissingTemplateLeavesTheChordWorking) {
    creator->ZUriTemplate = "Prefabs/Novelty/Nothing";
    EXPECT_EQ(Summon(), nullptr);
    Frame();
    Frame();
    EXPECT_FALSE(creator->initialised());
    creator->ZUriTemplate = RegisterZUriTemplate();
    EXPECT_NE(Summon(), nullptr);
}

// Uses its own clock and scene instead of the fixture, so the clip times depend on nothing but the
// steps given here.
TEST(AnimationTest, ClipsStopAtTheirEndLoopOnOrAreRefused) {
    qzr::testing::TestClock clock;
    engine::Scene scene;
    auto* object = engine::SceneObject::Create("Animated");
    auto* animation = object->AddComponent<engine::Animation>();
    std::vector<float> poses;
    animation->AddClip({"once", 1.0F, false, [&](engine::SceneObject&, float t) { poses.push_back(t); }});
    // A clip without a pose function is accepted: it moves no part, but its time still runs.
    animation->AddClip({"again", 0.5F, true, nullptr});
    animation->setDefaultClip("once");
    auto frame = [&](double seconds) {
        clock.Advance(seconds);
        engine::Application::Frame(nullptr);
    };
    frame(0.1);
    EXPECT_TRUE(animation->IsPlaying("once")) << "the default clip starts with the component";
    // With the frame before, this makes 1.3 seconds for a clip of one second. The last pose must
    // be given exactly 1.0, so the time is cut to the clip's length before the clip stops.
    for (int i = 0; i < 12; ++i) {
        frame(0.1);
    }
    EXPECT_FALSE(animation->isPlaying());
    ASSERT_FALSE(poses.empty());
    EXPECT_FLOAT_EQ(poses.back(), 1.0F) << "left at its last moment";

    EXPECT_FALSE(animation->Play("missing"));
    EXPECT_FALSE(animation->isPlaying());
    EXPECT_TRUE(animation->Play("again"));
    // Two seconds are four lengths of this clip, so a time still below 0.5 shows that it wraps
    // round instead of growing.
    for (int i = 0; i < 20; ++i) {
        frame(0.1);
    }
    EXPECT_TRUE(animation->IsPlaying("again"));
    EXPECT_LT(animation->time(), 0.5F);
    animation->Stop();
    EXPECT_EQ(animation->currentClip(), "");
}

// Every item reports the same identifier, so a watcher that compared identifiers could not tell
// two of them apart; the test below passes because objects are compared by address.
class Item final : public ISelectable {
public:
    void OnSelect() override {}
    void OnDeselect() override {}
    bool MultiSelectable() const override { return false; }
    model::elements::ElementIdentifier Id() const override {
        return model::elements::ElementIdentifier::Empty;
    }
};

// One watcher goes through all the steps, so each expected answer depends on the steps before it
// and their order matters. No frame runs in between: the watcher's own update would see a new
// selection first, and the direct call would then no longer report it as new.
TEST_F(ZUriCreatorTest, TheUfoAnswersTrueOnlyForASelectionItHasNotSeen) {
    auto* ufo = eye->AddComponent<Ufo>(rig.Selection);
    Item a;
    Item b;
    struct Step {
        Item* select;  // null: clear the selection
        bool newSelection;
        bool expected;
    };
    const Step steps[] = {
        {nullptr, false, false}, {nullptr, true, true},  // nothing selected: the caller's answer
        {&a, false, true},       {&a, false, false},     // seen once, then known
        {&a, true, true},        {&b, false, true},      // the caller's answer passes; another item is new
        {nullptr, false, false}, {&b, false, false},     // clearing forgets nothing
        {&a, false, true},
    };
    for (const Step& step : steps) {
        if (step.select != nullptr) {
            rig.Selection->SetSelection(step.select, SelectOperation::Exclusive);
        } else {
            rig.Selection->ClearSelection(false);
        }
        EXPECT_EQ(ufo->CheckSelection(step.newSelection), step.expected) << (step.select == &a   ? "a"
                                                                             : step.select == &b ? "b"
                                                                                                 : "none")
                                                                         << " " << step.newSelection;
    }
    // The items are local to this test, so the selection lets go of them before they go out of
    // scope.
    rig.Selection->ClearSelection(false);
}

}  // namespace
}  // namespace qzr::interaction::views
