#include "remote/streaming/VideoCadence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qzr::remote::streaming {
namespace {

// The pictures a 30-frame video takes in three seconds of view frames that come `pattern` apart in turn
// (milliseconds).
int PicturesInThreeSeconds(const std::vector<double>& pattern) {
    VideoCadence cadence(30);
    int pictures = 0;
    double now = 100.0;
    for (std::size_t i = 0; now < 103.0; ++i) {
        pictures += cadence.Take(now) ? 1 : 0;
        now += pattern[i % pattern.size()] / 1000.0;
    }
    return pictures;
}

TEST(VideoCadenceTest, ViewFramesAtLeastAsFrequentAsTheVideoKeepItsRateAndSlowerOnesGiveEveryFrame) {
    struct Case {
        std::string what;
        std::vector<double> pattern;
        int pictures;
    };
    const Case cases[] = {
        {"60 view frames a second", {1000.0 / 60.0}, 90},
        {"50 view frames a second, each a little later than every other video frame", {20.0}, 90},
        {"view frames of uneven length", {15.0, 25.0, 18.0, 30.0}, 90},
        {"exactly the video's rate", {1000.0 / 30.0}, 90},
        {"20 view frames a second: one picture each", {50.0}, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(PicturesInThreeSeconds(c.pattern), c.pictures, 1);
    }
}

TEST(VideoCadenceTest, APauseIsNotMadeUpAndTheCadenceStartsAgainAfterIt) {
    VideoCadence cadence(30);
    EXPECT_TRUE(cadence.Take(10.0)) << "the first picture at once";
    EXPECT_FALSE(cadence.Take(10.02));
    EXPECT_TRUE(cadence.Take(10.04));
    // Half a second without a view frame: the next one gives a picture, the one right after it none.
    EXPECT_TRUE(cadence.Take(10.54));
    EXPECT_FALSE(cadence.Take(10.55));
    EXPECT_FALSE(cadence.Take(10.57));
    EXPECT_TRUE(cadence.Take(10.58));

    VideoCadence everyFrame(0);
    for (const double now : {1.0, 1.0, 1.001}) {
        EXPECT_TRUE(everyFrame.Take(now));
    }
}

}  // namespace
}  // namespace qzr::remote::streaming
