/*
 * Checks that measurements survive the way through snapshot, container and JSON and back into a
 * controller, and that unsuitable containers and entries are refused. The tests share a fixture
 * with a real controller, so they build and restore actual nodes and segments. Expected
 * coordinates differ between the two sides: the scene's y is the engineering Z.
 */
#include <gtest/gtest.h>

#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "shared/containers/FeatureTypes.h"
#include "shared/containers/SerializationContainer.h"
#include "tools/ToolsInstaller.h"
#include "tools/measuring/MeasureController.h"
#include "tools/measuring/MeasurementSnapshot.h"

namespace qzr::tools {
namespace {

using math::types::Vector3;

// The GUI state is declared before the controller, so it exists before SetUp builds the controller
// and is destroyed after it.
class MeasurementSnapshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        controller = std::make_unique<MeasureController>(nullptr, ProgramMeasureRaycasting());
        // A fixed default pose stands in for a main camera, so no scene is needed.
        controller->SetCameraProvider([] { return MeasureCameraPose{}; });
    }
    void TearDown() override {
        // The controller is destroyed before the locator is emptied, so its destructor still finds
        // whatever is registered there.
        controller.reset();
        core::InstanceLocator::ClearAll();
    }
    core::GuiStateHandler state;
    std::unique_ptr<MeasureController> controller;
};

// Follows one point and one chain through the whole round trip. The second snapshot's JSON must
// equal the first one's, which covers type names, order and positions together.
TEST_F(MeasurementSnapshotTest, PointsAndChainsAreWrittenInEngineeringCoordinatesAndComeBackAsTheyWere) {
    // A point, and a chain of three segments in a crooked order of creation.
    controller->CreatePointMeasurement()->Node()->SetPosition({1, 2, 3});
    // Created in the order middle, one end, other end: the first segment is extended from its node
    // B and then from its node A. Writing the segments in list order would not give a path, so
    // this needs the walk along the chain.
    const auto chain = controller->CreateChainedMeasurement();
    auto first = chain->Segments().front();
    first->NodeA()->SetPosition({0, 0, 0});
    first->NodeB()->SetPosition({1, 0, 0});
    chain->Extend(first->NodeB())->NodeB()->SetPosition({1, 1, 0});
    chain->Extend(first->NodeA())->NodeB()->SetPosition({0, 0, -2});

    MeasurementSnapshot snapshot;
    snapshot.Name = "Pipe rack";
    snapshot.Identifier = core::Guid::NewGuid();
    snapshot.CurrentCameraPosition = {10, 20, 30};
    snapshot.TakeMeasurements(*controller);
    // Remembered to show that the reader takes the stored Version and does not make a new one.
    const core::Guid version = snapshot.Version;
    // The controller holds four measurements, a point and three segments, but the segments share
    // one chain and so give one entry.
    ASSERT_EQ(snapshot.ContainedMeasurements.size(), 2u) << "the chain is written once";
    EXPECT_EQ(snapshot.ContainedMeasurements[0].Type, "Point");
    // The scene position (1, 2, 3) is saved as (1, 3, 2).
    EXPECT_EQ(snapshot.ContainedMeasurements[0].NodePositions.front().Y, 3.0) << "engineering Y is scene z";
    const auto& positions = snapshot.ContainedMeasurements[1].NodePositions;
    // Three segments have six ends, but two nodes are shared, which leaves four positions.
    ASSERT_EQ(positions.size(), 4u);
    // From one end to the other: (1, 1, 0) - (1, 0, 0) - (0, 0, 0) - (0, 0, -2) or the reverse.
    EXPECT_TRUE((positions.front().X == 1 && positions.front().Z == 1) ||
                (positions.back().X == 1 && positions.back().Z == 1));

    const auto container = snapshot.ToContainer();
    EXPECT_EQ(container->Info->FeatureType, shared::FeatureTypes::MeasurementSnapshot);
    EXPECT_EQ(container->Info->MajorVersion, 1);
    EXPECT_EQ(container->Info->Name, "Pipe rack");
    const auto json = core::OrderedJson::parse(*container->Content);
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) {
        keys.push_back(key);
    }
    // Compares names and order at once, since the ordered JSON lists members as they were written.
    EXPECT_EQ(keys, (std::vector<std::string>{"ContainedMeasurements", "CurrentCameraPosition",
                                              "CurrentCameraRotation"}));
    // Compares the text itself, which fixes the member order and the written form of the numbers
    // as well as the swapped axes.
    EXPECT_EQ(json["ContainedMeasurements"][0]["NodePositions"][0].dump(), R"({"X":1.0,"Y":3.0,"Z":2.0})");
    EXPECT_NE(container->Content->find("\n  "), std::string::npos) << "indented";

    const MeasurementSnapshot read = MeasurementSnapshot::Parse(container.get());
    EXPECT_EQ(read.Name, "Pipe rack");
    EXPECT_EQ(read.Version, version);
    EXPECT_EQ(read.Identifier, snapshot.Identifier);
    EXPECT_EQ(read.CurrentCameraPosition.Z, 30.0);

    // Restored with every axis locked: the nodes stand exactly where they were saved.
    state.Set(core::ConfigKey::LockMeasureAxisX, core::Value(true));
    state.Set(core::ConfigKey::LockMeasureAxisZ, core::Value(true));
    // Switching measuring on and off again clears the controller's list, as the check below
    // confirms, so what is found later comes from the restore alone.
    state.Set(core::ConfigKey::Measure, core::Value(true));
    state.Set(core::ConfigKey::Measure, core::Value(false));
    ASSERT_TRUE(controller->GetMeasurements().empty());
    read.RestoreMeasurements(*controller);
    ASSERT_EQ(controller->GetMeasurements().size(), 4u) << "a point and three segments";
    // Entries are restored in order, so the point comes first and the chain's segments follow from
    // index 1.
    const auto point = std::dynamic_pointer_cast<PointMeasurement>(controller->GetMeasurements().front());
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->Node()->Position(), Vector3(1, 2, 3));
    const auto restored =
        std::dynamic_pointer_cast<DistanceMeasurement>(controller->GetMeasurements()[1])->Parent();
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->Count(), 3);
    // The segments measure 1, 1 and 2 in the scene, which adds up to 4.
    EXPECT_FLOAT_EQ(restored->CalculateCumulativeDistance(), 4.0F);
    MeasurementSnapshot again;
    again.TakeMeasurements(*controller);
    // TakeMeasurements leaves the camera alone, so the position is copied to make the two texts
    // comparable. The new Version does not matter, as it is not part of the JSON.
    again.CurrentCameraPosition = read.CurrentCameraPosition;
    EXPECT_EQ(again.ToJson(), read.ToJson());
}

// Runs the refusals in the order Parse makes them, then the lenient cases, then the types that
// only the restore refuses. One container is altered step by step, so each part builds on the
// state the previous one left.
TEST_F(MeasurementSnapshotTest, ContainersOfAnotherKindOrMajorVersionAndUnknownEntriesAreRefused) {
    MeasurementSnapshot empty;
    auto container = empty.ToContainer();
    // Even without measurements the list is written, as an empty array.
    EXPECT_NE(container->Content->find(R"("ContainedMeasurements": [])"), std::string::npos);
    EXPECT_THROW(MeasurementSnapshot::Parse(nullptr), base::ArgumentNullError);
    struct Case {
        shared::FeatureTypes Type;
        int Major;
        int Minor;
        // The exact message expected, or null where the container must be accepted. A higher minor
        // version, 1.7, is the accepted case.
        const char* Message;
    } cases[] = {
        {shared::FeatureTypes::Sketch, 1, 0, "Wrong feature type: Sketch"},
        {shared::FeatureTypes::MeasurementSnapshot, 2, 0, "Unsupported version: 2.0"},
        {shared::FeatureTypes::MeasurementSnapshot, 1, 7, nullptr},
    };
    for (const Case& c : cases) {
        container->Info->FeatureType = c.Type;
        container->Info->MajorVersion = c.Major;
        container->Info->MinorVersion = c.Minor;
        if (c.Message == nullptr) {
            EXPECT_NO_THROW(MeasurementSnapshot::Parse(container.get()));
            continue;
        }
        try {
            MeasurementSnapshot::Parse(container.get());
            // Reached only if Parse did not throw; the test then fails but goes on with the next
            // case.
            ADD_FAILURE() << c.Message;
        } catch (const base::ArgumentError& error) {
            EXPECT_STREQ(error.what(), c.Message);
        }
    }
    // Missing members take their defaults; members of the wrong kind are refused.
    container->Info->MajorVersion = 1;
    container->Content =
        R"({"ContainedMeasurements":[{"Type":"Chain","NodePositions":[{"X":1}]},{"Type":"Point"}]})";
    // The first position has only an X, so its Y reads as 0; the second entry has no positions at
    // all. Both pass the parser.
    const auto sparse = MeasurementSnapshot::Parse(container.get());
    ASSERT_EQ(sparse.ContainedMeasurements.size(), 2u);
    EXPECT_EQ(sparse.ContainedMeasurements[0].NodePositions.front().Y, 0.0);
    // A chain of one position and a point without one make nothing.
    sparse.RestoreMeasurements(*controller);
    EXPECT_TRUE(controller->GetMeasurements().empty());
    // An object where the array belongs: valid JSON of the wrong shape, unlike the text below,
    // which does not parse.
    container->Content = R"({"ContainedMeasurements":{"Type":"Point"}})";
    EXPECT_THROW(MeasurementSnapshot::Parse(container.get()), base::FormatError);
    container->Content = "not json";
    EXPECT_THROW(MeasurementSnapshot::Parse(container.get()), base::FormatError);
    MeasurementSnapshot unknown;
    // Two positions would be enough for a chain, so the refusal can only come from the type name.
    unknown.ContainedMeasurements.push_back({"Line", {{0, 0, 0}, {1, 0, 0}}});
    EXPECT_THROW(unknown.RestoreMeasurements(*controller), base::ArgumentOutOfRangeError);
    EXPECT_THROW(MeasurementSnapshot::ParseMeasurementType("point"), base::ArgumentOutOfRangeError);
    // A value cast from outside the enumeration must throw and not yield some default name.
    EXPECT_THROW(MeasurementSnapshot::ConvertMeasurementTypeToString(static_cast<MeasurementType>(5)),
                 base::ArgumentOutOfRangeError);
}

}  // namespace
}  // namespace qzr::tools
