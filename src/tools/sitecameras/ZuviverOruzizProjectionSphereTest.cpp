// The site-camera sphere's choice of the day and of the image: the nearest day with images (earlier
// before later), and the image taken nearest to the requested time.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tools/sitecameras/ZuviverOruzizProjectionSphere.h"

namespace qzr::tools::zuviveroruziz {
namespace {

using namespace std::chrono;

// Without hour and minute this is the start of the day, the form in which the search compares
// days.
DateTime At(int y, unsigned m, unsigned d, int hour = 0, int minute = 0) {
    return DateTime(sys_days(year_month_day{year(y), month(m), day(d)})) + hours(hour) + minutes(minute);
}

TEST(ZuviverOruzizProjectionSphereTest, TheNearestDayWithImagesIsFoundEarlierDaysFirst) {
    struct Case {
        const char* what;
        std::vector<std::string> missing;
        DateTime requested;
        std::optional<DateTime> found;
    };
    const CameraImageDates base{"2021-05-01", "2021-05-10", std::nullopt};
    // In the row after the last day, 2 June less 23 days is 10 May, which is missing, so 24 days
    // back gives 9 May at the same 08:00. Where 1 and 2 May are missing, the earlier days lie
    // outside the range and 3 May is found.
    for (const Case& c : {
             Case{"a day with images", {}, At(2021, 5, 5, 9, 15), At(2021, 5, 5, 9, 15)},
             Case{"missing, two days either way",
                  {"2021-05-04", "2021-05-05", "2021-05-06"},
                  At(2021, 5, 5, 9, 15),
                  At(2021, 5, 3, 9, 15)},
             Case{"missing, only later",
                  {"2021-05-01", "2021-05-02"},
                  At(2021, 5, 1, 23, 0),
                  At(2021, 5, 3, 23, 0)},
             Case{"before the first day", {}, At(2021, 4, 20, 8, 0), At(2021, 5, 1, 8, 0)},
             Case{"after the last day", {"2021-05-10"}, At(2021, 6, 2, 8, 0), At(2021, 5, 9, 8, 0)},
             Case{"no day has images",
                  {"2021-05-01", "2021-05-02", "2021-05-03", "2021-05-04", "2021-05-05", "2021-05-06",
                   "2021-05-07", "2021-05-08", "2021-05-09", "2021-05-10"},
                  At(2021, 5, 5),
                  std::nullopt},
         }) {
        CameraImageDates dates = base;
        // Each row works on its own copy of the range, so missing days do not carry over to the
        // next.
        dates.Missing = c.missing;
        EXPECT_EQ(ZuviverOruzizProjectionSphere::TryFindNearestValidDate(dates, c.requested), c.found)
            << c.what;
    }
}

TEST(ZuviverOruzizProjectionSphereTest, TheImageTakenNearestToTheTimeIsChosenTheFirstOfEqualOnes) {
    const std::vector<ImageDescription> images{{"a", "2021-05-05T08:00:00+02:00"},
                                               {"b", "2021-05-05T12:00:00+02:00"},
                                               {"c", "2021-05-05T16:00:00Z"}};
    struct Case {
        DateTime date;
        const char* name;
    };
    // The clock times count as written, without their offsets: 10:00 is two hours from both 08:00
    // and 12:00 and gives "a", one minute later gives "b". At 14:30 "c" is 90 minutes away and "b"
    // 150.
    for (const Case& c :
         {Case{At(2021, 5, 5, 0, 0), "a"}, Case{At(2021, 5, 5, 10, 0), "a"}, Case{At(2021, 5, 5, 10, 1), "b"},
          Case{At(2021, 5, 5, 14, 30), "c"}, Case{At(2021, 5, 6, 0, 0), "c"}}) {
        const ImageDescription* nearest = ZuviverOruzizProjectionSphere::FindNearestImage(images, c.date);
        ASSERT_NE(nearest, nullptr);
        EXPECT_EQ(nearest->Name, c.name) << FormatDay(c.date);
    }
    // An empty list has no nearest image, so callers must check for null or, as the sphere does,
    // rule out the empty list first.
    EXPECT_EQ(ZuviverOruzizProjectionSphere::FindNearestImage({}, At(2021, 5, 5)), nullptr);
}

}  // namespace
}  // namespace qzr::tools::zuviveroruziz
