#include "model/streaming/ShapeList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "base/Errors.h"
#include "math/shapes/BoxShapeDefinition.h"

namespace qzr::model::streaming {
namespace {

using math::types::Quaternion;
using math::types::Vector3;

// A box that counts the boxes alive, so that a test sees when the list destroys what it built.
class CountedBox final : public math::BoxShapeDefinition {
public:
    explicit CountedBox(double length, int& alive)
        : BoxShapeDefinition(1, length, 2, 3, math::Vector3D(), math::Vector3D(length, 0, 0)), _alive(alive) {
        ++_alive;
    }
    ~CountedBox() override { --_alive; }
    CountedBox(const CountedBox&) = delete;
    CountedBox& operator=(const CountedBox&) = delete;

private:
    int& _alive;
};

// Builds box `index` of length index + 1, placed at x = index + 1 and scaled by index along x, or fails
// at `failAt`.
class Boxes final : public ShapeList::Builder {
public:
    Boxes(int& alive, std::size_t failAt = SIZE_MAX) : _alive(alive), _failAt(failAt) {}
    math::ShapeDefinition* Build(std::size_t index, void* storage) override {
        if (index == _failAt) {
            throw std::runtime_error("damaged record");
        }
        return new (storage) CountedBox(static_cast<double>(index + 1), _alive);
    }
    Vector3 ScaleOf(std::size_t index, const math::ShapeDefinition& /*definition*/) override {
        return {static_cast<float>(index), 1, 1};
    }

private:
    int& _alive;
    std::size_t _failAt;
};

// Slots of unusual sizes and alignments: each definition must land aligned, apart from the others.
std::vector<ShapeList::Slot> Slots(std::size_t count) {
    std::vector<ShapeList::Slot> slots;
    for (std::size_t i = 0; i < count; ++i) {
        slots.push_back({sizeof(CountedBox) + (i % 3) * 8 + 1, i % 2 == 0 ? alignof(CountedBox) : 16U});
    }
    return slots;
}

TEST(ShapeListTest, ABuiltListHoldsItsDefinitionsInOrderUntilItsLastOwnerGoes) {
    int alive = 0;
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{5}}) {
        Boxes builder(alive);
        const auto slots = Slots(count);
        auto list = ShapeList::Build(slots, builder);
        ASSERT_EQ(list->size(), count);
        EXPECT_EQ(list->empty(), count == 0);
        EXPECT_EQ(alive, static_cast<int>(count));
        for (std::size_t i = 0; i < count; ++i) {
            const auto entry = (*list)[i];
            ASSERT_NE(entry.Definition, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(entry.Definition) % slots[i].Alignment, 0U);
            EXPECT_EQ(dynamic_cast<const math::BoxShapeDefinition&>(*entry.Definition).Length1,
                      static_cast<double>(i + 1));
            // The mesh is placed where the definition is, as the scene places it.
            EXPECT_EQ(entry.Transform.Translation, Vector3(static_cast<float>(i + 1), 0, 0));
            EXPECT_EQ(entry.Transform.Scale, Vector3(static_cast<float>(i), 1, 1));
        }

        // The shared definitions keep the list, and with it every definition, alive.
        auto shapes = ShapeList::Shapes(list);
        list.reset();
        EXPECT_EQ(alive, static_cast<int>(count));
        ASSERT_EQ(shapes.size(), count);
        for (std::size_t i = 0; i < count; ++i) {
            EXPECT_EQ(dynamic_cast<const math::BoxShapeDefinition&>(*shapes[i].ShapeDefinition).Length1,
                      static_cast<double>(i + 1));
            EXPECT_EQ(shapes[i].Transform.Scale.x, static_cast<float>(i));
        }
        shapes.clear();
        EXPECT_EQ(alive, 0);
    }
    EXPECT_TRUE(ShapeList::Shapes(nullptr).empty());
}

TEST(ShapeListTest, AFailingBuildDestroysWhatItBuiltAndReportsTheFailure) {
    int alive = 0;
    Boxes builder(alive, 2);
    EXPECT_THROW(ShapeList::Build(Slots(4), builder), std::runtime_error);
    EXPECT_EQ(alive, 0);

    const std::vector<ShapeList::Slot> overAligned{{sizeof(CountedBox), 2 * alignof(std::max_align_t)}};
    EXPECT_THROW(ShapeList::Build(overAligned, builder), base::ArgumentOutOfRangeError);
    const std::vector<ShapeList::Slot> oddAlignment{{sizeof(CountedBox), 12}};
    EXPECT_THROW(ShapeList::Build(oddAlignment, builder), base::ArgumentOutOfRangeError);
    EXPECT_EQ(alive, 0);
}

TEST(ShapeListTest, AListOfDefinitionsMadeElsewhereKeepsThemAsGiven) {
    int alive = 0;
    auto box = std::make_shared<const CountedBox>(4.0, alive);
    const MeshTransform moved(Vector3(1, 2, 3), Quaternion::identity, Vector3(2, 2, 2));
    auto list = ShapeList::Make({ShapeWithTransform(box, moved), ShapeWithTransform(nullptr, {})});
    box.reset();
    ASSERT_EQ(list->size(), 2U);
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(list->front().Transform.Translation, Vector3(1, 2, 3));
    EXPECT_EQ((*list)[1].Definition, nullptr);
    const auto shapes = ShapeList::Shapes(list);
    EXPECT_EQ(shapes[1].ShapeDefinition, nullptr);
    list.reset();
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(dynamic_cast<const math::BoxShapeDefinition&>(*shapes[0].ShapeDefinition).Length1, 4.0);
}

}  // namespace
}  // namespace qzr::model::streaming
