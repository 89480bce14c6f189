/*
 * Checks how the calculator filters, orders and batches parts. Storage turns short part
 * descriptions into an element storage, Batch runs one pass and names its meshes, and AllBatches
 * alternates passes with releases until nothing is pending. The fixture's GUI state holds the
 * triangle budget, which a test sets before it asks for a batch.
 */
#include "output/screenshots/PrintingLoadOrderCalculator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/state/GuiStateHandler.h"
#include "model/elements/ElementStorage.h"
#include "model/files/OctreeRepository.h"
#include "model/meshes/AspectController.h"

namespace qzr::output {
namespace {

using math::types::Vector3;
using model::elements::ElementIdentifier;
using model::elements::ElementSource;
using model::streaming::MeshIdentifier;
using model::streaming::PartIdentifier;

// One part of element `element`, a unit cube at `x` on the x axis, seen from the origin.
struct PartSpec {
    std::int32_t element = 0;
    float x = 0.0F;
    // The same count is used for each level of the part.
    std::int32_t triangles = 10;
    std::uint8_t alpha = 255;
    // The highest level; -1 gives the part no level at all, not even level 0.
    std::int8_t maxLod = 0;
};

// Elements numbered from 0 as their parts name them, each with its parts in the order given.
std::shared_ptr<model::elements::ElementStorage> Storage(const std::vector<PartSpec>& specs,
                                                         const std::vector<std::int32_t>& disabled = {}) {
    std::int32_t elements = 0;
    for (const PartSpec& spec : specs) {
        // The highest number plus one, so a number that no spec names becomes an element without
        // parts.
        elements = std::max(elements, spec.element + 1);
    }
    std::vector<model::elements::ElementData> rows;
    auto parts = std::make_shared<std::vector<model::streaming::PartInfoData>>();
    auto levels = std::make_shared<std::vector<model::streaming::PartLodInfo>>();
    for (std::int32_t element = 0; element < elements; ++element) {
        const auto start = static_cast<std::int32_t>(parts->size());
        std::int32_t count = 0;
        // An element's row holds only a start index and a count, so its parts must lie side by
        // side; the specs are therefore scanned in full for each element.
        for (const PartSpec& spec : specs) {
            if (spec.element != element) {
                continue;
            }
            model::streaming::PartInfoData part;
            part.PartIdentifier = PartIdentifier(ElementIdentifier(element, ElementSource::ThreeD), count++);
            part.Bounds = math::types::Bounds(Vector3(spec.x, 0, 0), Vector3(1, 1, 1));
            part.DefaultColor = math::types::Color32(200, 200, 200, spec.alpha);
            part.MaxLod = spec.maxLod;
            // Taken before this part's levels are appended, so it is the index of its level 0.
            part.LodInfoStartIndex = static_cast<std::int32_t>(levels->size());
            for (std::int8_t lod = 0; lod <= spec.maxLod; ++lod) {
                levels->emplace_back(spec.triangles, 0);
            }
            parts->push_back(part);
        }
        rows.emplace_back(core::Guid::NewGuid(), start, count, u'/');
    }
    auto storage = std::make_shared<model::elements::ElementStorage>(std::move(rows), parts, levels,
                                                                     std::nullopt, std::nullopt);
    for (const std::int32_t element : disabled) {
        storage->SetEnabled(element, false);
    }
    return storage;
}

// A box from -limit to limit on every axis, its planes facing inwards.
model::streaming::FrustumPlanes Box(float limit) {
    // Each plane is a normal and a point on it; with limit 1000 the first one keeps x ≥ -1000.
    return {math::types::ScenePlane(Vector3(1, 0, 0), Vector3(-limit, 0, 0)),
            math::types::ScenePlane(Vector3(-1, 0, 0), Vector3(limit, 0, 0)),
            math::types::ScenePlane(Vector3(0, 1, 0), Vector3(0, -limit, 0)),
            math::types::ScenePlane(Vector3(0, -1, 0), Vector3(0, limit, 0)),
            math::types::ScenePlane(Vector3(0, 0, 1), Vector3(0, 0, -limit)),
            math::types::ScenePlane(Vector3(0, 0, -1), Vector3(0, 0, limit))};
}

// "element.part" of each mesh, all at level 0.
std::vector<std::string> Batch(PrintingLoadOrderCalculator& calculator, float limit = 1000.0F) {
    // Running the generator to its end takes the whole batch. Nothing is released here, so a
    // second call gives the same names.
    std::vector<std::string> names;
    for (const MeshIdentifier& mesh : calculator.GetMeshesToLoad(Vector3(), Box(limit))) {
        EXPECT_EQ(mesh.Lod, 0);
        names.push_back(std::to_string(mesh.PartIdentifier.ElementIdentifier.Id()) + "." +
                        std::to_string(mesh.PartIdentifier.PartId));
    }
    return names;
}

// Every batch until none is pending, each released after it was handed out.
std::vector<std::vector<std::string>> AllBatches(PrintingLoadOrderCalculator& calculator) {
    std::vector<std::vector<std::string>> batches;
    // The body runs first because nothing is pending until a pass has built the list. The limit of
    // 100 ends the loop if the pending count never falls to 0.
    do {
        batches.push_back(Batch(calculator));
        calculator.RemoveLastRequestedMeshes();
    } while (calculator.PendingPartsCount() > 0 && batches.size() < 100);
    return batches;
}

class PrintingLoadOrderCalculatorTest : public ::testing::Test {
protected:
    // The calculator reads the limit when it starts a new batch, so this has to be called before
    // the batch is asked for.
    void Budget(std::int64_t triangles) {
        gui.Set(core::ConfigKey::LodTrianglesLimit, core::Value(triangles));
    }
    core::GuiStateHandler gui;
};

TEST_F(PrintingLoadOrderCalculatorTest, BatchesStayUnderTheBudgetAndTakeAtLeastOnePart) {
    using Batches = std::vector<std::vector<std::string>>;
    struct Case {
        const char* name;
        std::int64_t budget;
        std::vector<std::int32_t> triangles;  // of parts 0.0, 1.0, ... from near to far
        Batches batches;
    };
    // The farthest part loads first, so the counts are used from right to left: {10, 20, 30} with
    // budget 60 takes 30 and 20, and the 10 that would make 60 opens the next batch. In {5, 0, 0}
    // with budget 0 the sum is still 0 when the 5 is reached, so all three go together.
    const std::vector<Case> cases = {
        {"all in one", 1000, {10, 20, 30}, {{"2.0", "1.0", "0.0"}}},
        {"the sum ends before it reaches the budget", 60, {10, 20, 30}, {{"2.0", "1.0"}, {"0.0"}}},
        {"a sum just under it stays", 61, {10, 20, 30}, {{"2.0", "1.0", "0.0"}}},
        {"a part over the budget alone", 50, {10, 500, 10}, {{"2.0"}, {"1.0"}, {"0.0"}}},
        {"budget 0: up to the first part with triangles", 0, {5, 0, 0}, {{"2.0", "1.0", "0.0"}}},
        {"budget 0, one part each", 0, {1, 1}, {{"1.0"}, {"0.0"}}},
    };
    for (const Case& c : cases) {
        Budget(c.budget);
        std::vector<PartSpec> specs;
        for (std::size_t i = 0; i < c.triangles.size(); ++i) {
            // Part i stands at x = 10 × (i + 1), so the highest number is the farthest.
            specs.push_back(
                {static_cast<std::int32_t>(i), 10.0F * static_cast<float>(i + 1), c.triangles[i]});
        }
        PrintingLoadOrderCalculator calculator(true, {Storage(specs), {}, nullptr});
        EXPECT_EQ(AllBatches(calculator), c.batches) << c.name;
        EXPECT_EQ(calculator.TotalPartsCount(), static_cast<std::int32_t>(c.triangles.size())) << c.name;
        EXPECT_EQ(calculator.PendingPartsCount(), 0) << c.name;
    }
}

TEST_F(PrintingLoadOrderCalculatorTest, OpaquePartsComeFirstFarthestFirstThenTheTransparentOnes) {
    // Large enough for all parts to fit in one batch, so a single Batch call shows the complete
    // order.
    Budget(std::int64_t{1} << 40);
    struct Case {
        const char* name;
        std::vector<PartSpec> parts;
        std::vector<std::string> order;
    };
    // Alpha 254 already makes a part transparent: 3.0 at 50 comes after the opaque 0.0 at 10.
    // Alpha 0 does not drop a part, it only places it behind the opaque ones.
    const std::vector<Case> cases = {
        {"farther first", {{0, 10}, {1, 30}, {2, 20}}, {"1.0", "2.0", "0.0"}},
        {"behind the camera counts by distance too", {{0, -40}, {1, 30}}, {"0.0", "1.0"}},
        {"a transparent part after every opaque one, however far",
         {{0, 10}, {1, 90, 10, 128}, {2, 20}, {3, 50, 10, 254}},
         {"2.0", "0.0", "1.0", "3.0"}},
        {"parts of one element", {{0, 10}, {0, 30}, {0, 20, 10, 0}}, {"0.1", "0.0", "0.2"}},
    };
    for (const Case& c : cases) {
        PrintingLoadOrderCalculator calculator(false, {Storage(c.parts), {}, nullptr});
        EXPECT_EQ(Batch(calculator), c.order) << c.name;
    }
}

TEST_F(PrintingLoadOrderCalculatorTest, PartsTheViewCannotShowAreNeverLoaded) {
    Budget(std::int64_t{1} << 40);
    const PartIdentifier clippedPart(ElementIdentifier(2, ElementSource::ThreeD), 0);
    // Element 0 is disabled, 1 has a part without levels, 2 a clipped part, 3 lies outside the box.
    const std::vector<PartSpec> specs = {
        {0, 10}, {1, 20, 10, 255, -1}, {1, 30}, {2, 40}, {2, 50}, {3, 5000}, {4, 60},
    };
    struct Case {
        const char* name;
        bool culling;
        bool aspectsOff;
        std::vector<std::string> order;
    };
    // With culling 1.1 at 30, 2.1 at 50 and 4.0 at 60 remain; 3.0 at 5000 lies beyond the box
    // limit of 1000 and appears only without culling.
    const std::vector<Case> cases = {
        {"culled", true, false, {"4.0", "2.1", "1.1"}},
        {"not culled", false, false, {"3.0", "4.0", "2.1", "1.1"}},
        {"aspects off", false, true, {}},
    };
    for (const Case& c : cases) {
        // Declared before the calculator, which keeps only a raw pointer to the aspects and must
        // not outlive them.
        model::OctreeRepository octree;
        auto aspects = std::make_shared<model::meshes::AspectController>(octree, nullptr);
        aspects->SetAllAspectStates(!c.aspectsOff);
        PrintingLoadOrderCalculator calculator(c.culling,
                                               {Storage(specs, {0}), {clippedPart}, aspects.get()});
        EXPECT_EQ(Batch(calculator), c.order) << c.name;
        EXPECT_EQ(calculator.TotalPartsCount(), static_cast<std::int32_t>(c.order.size())) << c.name;
    }
}

TEST_F(PrintingLoadOrderCalculatorTest, NothingInTheFrustumGivesOneEmptyBatch) {
    Budget(100);
    // The cubes begin at 499.5 and 599.5, the box of this test ends at 100, so both are culled.
    PrintingLoadOrderCalculator calculator(true, {Storage({{0, 500}, {1, 600}}), {}, nullptr});
    EXPECT_FALSE(calculator.IsInitialized());
    EXPECT_TRUE(Batch(calculator, 100.0F).empty());
    EXPECT_TRUE(calculator.IsInitialized());
    EXPECT_EQ(calculator.TotalPartsCount(), 0);
    EXPECT_EQ(calculator.PendingPartsCount(), 0);
    // Releasing an empty batch must not throw: the high detail capture does so when no part is in
    // view.
    calculator.RemoveLastRequestedMeshes();
}

TEST_F(PrintingLoadOrderCalculatorTest, ABatchNotYetReleasedIsHandedOutAgain) {
    // At 10 triangles a part, two parts make 20 and a third would make 30, which is over 25.
    Budget(25);
    PrintingLoadOrderCalculator calculator(true, {Storage({{0, 10}, {1, 20}, {2, 30}}), {}, nullptr});
    const auto first = Batch(calculator);
    EXPECT_EQ(first, (std::vector<std::string>{"2.0", "1.0"}));
    EXPECT_EQ(Batch(calculator), first) << "a pass before the batch was drawn loads nothing new";
    // A consumer that stops early leaves the batch whole.
    for (const MeshIdentifier& mesh : calculator.GetMeshesToLoad(Vector3(), Box(1000))) {
        (void)mesh;
        break;
    }
    EXPECT_EQ(Batch(calculator), first);
    // Handing a batch out leaves the pending count alone; the release lowers it from 3 to 1.
    EXPECT_EQ(calculator.PendingPartsCount(), 3);
    calculator.RemoveLastRequestedMeshes();
    EXPECT_EQ(calculator.PendingPartsCount(), 1);
    EXPECT_EQ(Batch(calculator), (std::vector<std::string>{"0.0"}));
}

}  // namespace
}  // namespace qzr::output
