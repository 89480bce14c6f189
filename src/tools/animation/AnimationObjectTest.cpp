/*
 * Drives AnimationObject against a real manager, tree and GUI state, with a test clock and an
 * executor stepped by hand. The fixture registers the animation kind, and the tests build objects
 * around small configurations, act on them and then check the switches, the current configuration
 * or the tree. Since the manager loads in a routine that waits a frame, a test has to call Frames
 * between a load and its checks. The cases cover viewing and editing, saving and copying, repeated
 * project round trips, disposal, and animations that reach the player without a tree object.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/time/Time.h"
#include "shared/containers/FeatureTypes.h"
#include "shared/containers/SerializationContainer.h"
#include "testing/core/CapturingLogger.h"
#include "testing/core/TestClock.h"
#include "tools/animation/AnimationObject.h"
#include "tools/animation/AnimationPersistenceManager.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"

namespace qzr::tools::animation {
namespace {

using core::ConfigKey;

// Finds no object, so animations of model objects can be loaded here without a 3D model.
class NoObjects final : public IObjectColorTarget {
public:
    std::optional<std::int64_t> Find(const core::Guid&) const override { return std::nullopt; }
    void SetFillColor(std::int64_t, const std::optional<math::types::Color32>&) override {}
};

// The flag decides the target type: with an entry for a model object the configuration counts as
// an Object animation, without one it stays empty and has no target yet.
std::shared_ptr<AnimationConfiguration> Animation(const std::string& name, bool ofModelObjects) {
    auto configuration = std::make_shared<AnimationConfiguration>();
    configuration->Name = name;
    if (ofModelObjects) {
        Animates pump;
        auto colour = std::make_unique<AnimateColor>("0s", "10s", 0, Fill::Freeze, 0);
        // Two values pair with two key times: opaque red at the start and opaque blue at the end
        // of the ten seconds, written as RRGGBBAA.
        colour->Values = "FF0000FF;0000FFFF";
        colour->KeyTimes = "0;1";
        pump.Append(std::move(colour));
        configuration->ResolvedAnimations.Animations["0f8fad5b-d9cb-469f-a165-70867728950e"] =
            std::move(pump);
    }
    return configuration;
}

class AnimationObjectTest : public ::testing::Test {
protected:
    // The kinds the test's trees are made of; first, so that it outlives them.
    trees::ObjectTypeRegistry kinds;
    void SetUp() override {
        core::Time::BeginFrame();
        // The registry keeps its own copy of the services, whose functions read the fixture's
        // members when asked.
        AnimationObject::RegisterObjectType(kinds, services);
    }
    void TearDown() override { AnimationObject::UnregisterObjectType(kinds); }
    void Frames() {
        // Clock, frame and executor advance in this order, so a routine sees the new frame's time.
        // One frame carries a load past its wait; three leave some slack and add up to 0.06
        // seconds, far from the end of a ten second animation.
        for (int i = 0; i < 3; ++i) {
            clock.Advance(0.02);
            core::Time::BeginFrame();
            executor.Step();
        }
    }
    bool Is(ConfigKey key) { return gui.GetValue<bool>(key); }

    testing::TestClock clock;
    core::ExecutionController executor;
    core::GuiStateHandler gui;
    // Members are destroyed in reverse order, so the manager goes while the executor still exists,
    // and its destructor can stop its routines.
    std::shared_ptr<AnimationPersistenceManager> manager =
        std::make_shared<AnimationPersistenceManager>(std::make_shared<NoObjects>());
    trees::TreeManager tree{"Plant", kinds};
    // The objects work with this test's manager, tree and GUI state.
    const AnimationObject::Services services{[this] { return manager.get(); }, [this] { return &tree; },
                                             [this] { return &gui; }};
    const AnimationObject::ServicesPtr held = std::make_shared<const AnimationObject::Services>(services);
};

TEST_F(AnimationObjectTest, ViewingOpensThePlayerAndEditingBothWithoutReloadingTheCurrentAnimation) {
    const auto sketch = trees::Make<AnimationObject>(held, Animation("Sketch flight", false));
    const auto pumps = trees::Make<AnimationObject>(held, Animation("Pumps", true));
    struct Step {
        const char* name;
        std::shared_ptr<AnimationObject> object;
        bool edit;
        bool editing;
    };
    // An animation with no target yet (an empty sketch animation) opens the editor even when viewed.
    const Step steps[] = {
        {"view the model objects' animation", pumps, false, false},
        {"view it again: nothing reloads", pumps, false, false},
        {"view the empty animation: the editor opens", sketch, false, true},
        {"edit the model objects' animation", pumps, true, true},
        {"view it: the editor closes", pumps, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const auto before = manager->CurrentConfiguration();
        // Edit does not consult CurrentlyEditable, so the view-only pumps can still be opened in
        // the editor this way.
        s.edit ? s.object->Edit() : s.object->View();
        Frames();
        EXPECT_EQ(manager->CurrentConfiguration(), s.object->Animation());
        EXPECT_TRUE(Is(ConfigKey::AnimationActive));
        EXPECT_EQ(Is(ConfigKey::EditingAnimation), s.editing);
        if (before == s.object->Animation()) {
            EXPECT_EQ(manager->CurrentConfiguration(), before) << "the same configuration stays";
        }
    }
}

TEST_F(AnimationObjectTest, ProjectFilesKeepTheRenamedAnimationAndModelAnimationsStayViewOnly) {
    const auto pumps = trees::Make<AnimationObject>(held, Animation("Pumps", true));
    // The single action is View; Edit is added for editable objects alone.
    EXPECT_EQ(pumps->QuickActions().size(), 1U) << "model object animations are only viewed";
    EXPECT_FALSE(pumps->CurrentlyEditable());
    pumps->Rename("Pump colours");
    std::shared_ptr<shared::SerializationContainer> saved;
    core::Routine routine = pumps->ToContainer([&saved](trees::ContainerPtr c) { saved = std::move(c); });
    // The routine is stepped by hand, without the executor, until it has handed over the
    // container.
    while (!routine.Done()) {
        routine.Step();
    }
    ASSERT_NE(saved, nullptr);
    // The project loader reads a container through the reader of its feature type.
    const auto* reader = kinds.FindReader(shared::FeatureTypes::AnimationConfiguration);
    ASSERT_NE(reader, nullptr);
    // The animation reader ignores its second argument, the parent, so null will do.
    const trees::ObjectPtr read = (*reader)(*saved, nullptr);
    const auto* object = dynamic_cast<const AnimationObject*>(read.get());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Name(), "Pump colours");
    EXPECT_EQ(object->Animation()->Name, "Pump colours");
    EXPECT_EQ(object->Animation()->ResolvedAnimations.Animations.size(), 1U);
    EXPECT_EQ(object->QuickActions(), pumps->QuickActions());
    EXPECT_FALSE(object->CurrentlyEditable());
    const auto copy = std::dynamic_pointer_cast<AnimationObject>(pumps->CreateCopy());
    ASSERT_NE(copy, nullptr);
    // The copy has its own configuration, so renaming one leaves the other alone, but both carry
    // the same Identifier.
    EXPECT_NE(copy->Animation(), pumps->Animation());
    EXPECT_EQ(copy->Animation()->Identifier, pumps->Animation()->Identifier);
    const auto sketch = trees::Make<AnimationObject>(held, Animation("Sketch flight", false));
    // Without model objects the animation is editable, which gives View and Edit.
    EXPECT_EQ(sketch->QuickActions().size(), 2U);
}

TEST_F(AnimationObjectTest, AProjectSavedAndOpenedAgainAndAgainHoldsTheAnimationOnce) {
    // SetUp registers the animation kind alone; a whole project also needs the base kinds.
    trees::RegisterBaseObjectTypes(kinds);
    const auto pumps = trees::Make<AnimationObject>(held, Animation("Pumps", true));
    tree.LoadAtRoot(pumps);
    trees::SaveLoadManager projects(tree);
    std::vector<std::uint8_t> bytes = projects.SaveToBytes(tree.DocumentRoot());
    const std::size_t first = bytes.size();
    qzr::testing::ScopedLogCapture log;
    // Each round opens the bytes the round before saved, so a part written twice would pile up and
    // show in the counts or the size.
    for (int round = 0; round < 5; ++round) {
        trees::TreeManager reopened("Plant", kinds);
        trees::SaveLoadManager reader(reopened);
        ASSERT_TRUE(reader.LoadData(bytes, "p.qzrf", reopened.DocumentRoot()));
        ASSERT_EQ(reopened.DocumentRoot()->Children().size(), 1U);
        const auto* read = dynamic_cast<const AnimationObject*>(reopened.DocumentRoot()->Children()[0].get());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->Animation()->ResolvedAnimations.Animations.size(), 1U);
        bytes = reader.SaveToBytes(reopened.DocumentRoot());
        const auto project = shared::SerializationContainer::Parse(bytes);
        // The project must hold the animation alone, and the animation just its nested definition.
        // If the definition were also saved as an object of its own, the first count would grow.
        ASSERT_EQ(project.Dependencies.size(), 1U) << "round " << round;
        const auto& animation = *project.Dependencies.begin()->second;
        ASSERT_EQ(animation.Dependencies.size(), 1U) << "round " << round;
        EXPECT_EQ(animation.Dependencies.begin()->first, AnimationConfiguration::AnimationContainerName);
        // The fresh version identifiers and dates deflate a few bytes longer or shorter.
        EXPECT_LT(bytes.size(), first + 64) << "round " << round;
    }
    // The nested definition is registered as the configuration's own part; this message would mean
    // that some container was taken for an object of no known kind.
    EXPECT_FALSE(log->Contains("Unknown object type"))
        << ::testing::PrintToString(log->Texts(core::LogLevel::Error));
}

TEST_F(AnimationObjectTest, RemovingTheCurrentAnimationClosesThePlayerAndAnotherDoesNot) {
    const auto shown = trees::Make<AnimationObject>(held, Animation("Shown", true));
    const auto other = trees::Make<AnimationObject>(held, Animation("Other", true));
    shown->View();
    Frames();
    ASSERT_TRUE(Is(ConfigKey::AnimationActive));
    // The current animation is another one, so Dispose leaves the switch alone. Dispose works at
    // once, which is why no frames are run before the checks.
    other->Dispose();
    EXPECT_TRUE(Is(ConfigKey::AnimationActive));
    shown->Dispose();
    EXPECT_FALSE(Is(ConfigKey::AnimationActive));
}

TEST_F(AnimationObjectTest, AnAnimationLoadedIntoThePlayerJoinsTheTreeOnce) {
    AnimationObject::FollowLoadedAnimations(*manager, services);
    const auto loaded = Animation("From a file", true);
    // No tree object holds this configuration, so the follower has to make one when it becomes
    // current.
    manager->Load(loaded);
    Frames();
    int found = 0;
    for (const trees::ObjectPtr& object : tree.GetObjectList()) {
        if (const auto* animation = dynamic_cast<const AnimationObject*>(object.get())) {
            ++found;
            // The new object shares the loaded configuration and is not built from a copy; the
            // second load below relies on that to recognise it.
            EXPECT_EQ(animation->Animation(), loaded);
            EXPECT_EQ(animation->Name(), "From a file");
        }
    }
    EXPECT_EQ(found, 1);
    // Viewing it from the tree loads nothing new into it.
    manager->CloseAnimation();
    // Closing raised CurrentChanged without a configuration, which the follower ignores. This load
    // raises it with the pointer the tree object already holds, so the count stays at one.
    manager->Load(loaded);
    Frames();
    found = 0;
    for (const trees::ObjectPtr& object : tree.GetObjectList()) {
        found += dynamic_cast<const AnimationObject*>(object.get()) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(found, 1);
}

}  // namespace
}  // namespace qzr::tools::animation
