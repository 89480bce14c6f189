#include "model/streaming/ModelStats.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace qzr::model::streaming {
namespace {

class ModelStatsTest : public ::testing::Test {
protected:
    ModelStatsTest() {
        Clear();
        _token = ModelStats::StoppedWork().Subscribe([this] { ++stopped; });
    }
    ~ModelStatsTest() override {
        ModelStats::StoppedWork().Unsubscribe(_token);
        Clear();
    }
    static void Clear() {
        ModelStats::SetMeshControllerWorking(false);
        ModelStats::SetMeshCombinerWorking(false);
        ModelStats::SetPanoramaProjectionControllerWorking(false);
        ModelStats::SetShapeRendererWorking(false);
    }

    int stopped = 0;

private:
    core::ConcurrentEvent<>::Token _token{};
};

TEST_F(ModelStatsTest, StoppedWorkIsRaisedOnceWhenTheLastWorkingFlagClears) {
    using Setter = void (*)(bool);
    const std::vector<Setter> flags = {
        &ModelStats::SetMeshControllerWorking, &ModelStats::SetMeshCombinerWorking,
        &ModelStats::SetPanoramaProjectionControllerWorking, &ModelStats::SetShapeRendererWorking};
    for (std::size_t first = 0; first < flags.size(); ++first) {
        const auto second = (first + 1) % flags.size();
        stopped = 0;
        flags[first](true);
        EXPECT_TRUE(ModelStats::Working());
        EXPECT_EQ(stopped, 0) << "starting work raises nothing";
        flags[second](true);
        flags[first](false);
        EXPECT_EQ(stopped, 0) << "another flag is still set";
        flags[second](false);
        EXPECT_FALSE(ModelStats::Working());
        EXPECT_EQ(stopped, 1);
        flags[second](false);
        flags[first](false);
        EXPECT_EQ(stopped, 1) << "clearing a clear flag raises nothing";
    }
}

TEST_F(ModelStatsTest, AHandlerUnsubscribedHearsNothingMore) {
    int other = 0;
    const auto token = ModelStats::StoppedWork().Subscribe([&] { ++other; });
    ModelStats::SetMeshControllerWorking(true);
    ModelStats::SetMeshControllerWorking(false);
    EXPECT_TRUE(ModelStats::StoppedWork().Unsubscribe(token));
    ModelStats::SetShapeRendererWorking(true);
    ModelStats::SetShapeRendererWorking(false);
    EXPECT_EQ(other, 1);
    EXPECT_EQ(stopped, 2);
}

}  // namespace
}  // namespace qzr::model::streaming
