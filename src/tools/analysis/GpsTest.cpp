/*
 * Checks the location type, the choice among samples and the view alignment by direct calls, and
 * the query and the controller by running them in an executor with a scripted location service and
 * compass. Fixes appear at set times of a test clock that moves on with the frames, a tenth of a
 * second each, so a test decides exactly what the query sees and when. The fixture's tests also
 * check that the services are released after a success, a failure, an abort and the loss of the
 * controller.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/json/OrderedJson.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "math/conversions/CoordinateConversions.h"
#include "math/conversions/IGeometryTranslationProvider.h"
#include "testing/core/FrameDriver.h"
#include "tools/analysis/GpsController.h"
#include "tools/analysis/LocationService.h"

namespace qzr::tools {
namespace {

// The three amounts differ, so a swapped axis shows up in the sums.
class Translation final : public math::IGeometryTranslationProvider {
public:
    std::optional<math::Vector3D> GeometryTranslation() const override { return math::Vector3D(10, 20, 30); }
};

// A location service that the test scripts: its status, and fixes that appear at given times of the test
// clock.
class ScriptedLocation final : public engine::LocationService {
public:
    bool Enabled = true;
    // Start and Stop only count and leave this as it is, so a service set to Initializing stays so
    // until the test changes it.
    engine::LocationServiceStatus State = engine::LocationServiceStatus::Running;
    std::vector<std::pair<double, engine::LocationInfo>> Fixes;  // (clock time it appears, fix)
    int Starts = 0;
    int Stops = 0;
    // Not owned. It has to be set before lastData runs with fixes listed, because the loop there
    // reads it.
    testing::TestClock* Clock = nullptr;

    bool isEnabledByUser() const override { return Enabled; }
    engine::LocationServiceStatus status() const override { return State; }
    void Start(float, float) override { ++Starts; }
    void Stop() override { ++Stops; }
    engine::LocationInfo lastData() const override {
        // The last entry whose time has come wins, so Fixes must be listed in order of time.
        // Before the first one appears, the answer is a default LocationInfo.
        engine::LocationInfo last;
        for (const auto& [at, fix] : Fixes) {
            if (at <= Clock->Now()) {
                last = fix;
            }
        }
        return last;
    }
};

engine::LocationInfo Fix(float latitude, float accuracy, double timestamp) {
    engine::LocationInfo fix;
    fix.latitude = latitude;
    fix.longitude = 11.6F;
    fix.altitude = 520.0F;
    // Both accuracies get the same value, so the ranking in a test does not hinge on which of them
    // is compared.
    fix.horizontalAccuracy = accuracy;
    fix.verticalAccuracy = accuracy;
    fix.timestamp = timestamp;
    return fix;
}

TEST(GpsLocationTest, ParseReadsFourNumbersSeparatedBySingleBlanks) {
    const auto location = GpsLocation::Parse("48.1 11.6 520 15");
    ASSERT_TRUE(location);
    // The parser reads single precision, so the expected value is the widened float and not the
    // double 48.1.
    EXPECT_EQ(location->Latitude, static_cast<double>(48.1F));
    EXPECT_EQ(location->Longitude, static_cast<double>(11.6F));
    EXPECT_EQ(location->Altitude, 520.0);
    EXPECT_EQ(location->Bearing, 15.0);
    EXPECT_FALSE(GpsLocation::Parse(""));
    // Too few parts and a doubled blank fail the count and report the whole text; a word among
    // four parts is reported alone.
    const struct {
        const char* text;
        const char* message;
    } bad[] = {
        {"48.1 11.6 520", "GpsLocation parsing error at [48.1 11.6 520]"},
        {"48.1  11.6 520 15", "GpsLocation parsing error at [48.1  11.6 520 15]"},
        {"48.1 11.6 high 15", "GpsLocation parsing error at [high]"},
    };
    for (const auto& b : bad) {
        try {
            GpsLocation::Parse(b.text);
            ADD_FAILURE() << b.text;
        } catch (const base::FormatError& error) {
            EXPECT_STREQ(error.what(), b.message);
        }
    }
    EXPECT_EQ(GpsLocation(48.5, 11.25, 520, 15).ToString(), "la:48.5 lo:11.25 alt:520 bear:15");
    EXPECT_EQ(GpsLocation(48.5, 11.25, 0, 0).BuildGoogleMapsUrl(),
              "https://www.google.com/maps/search/?api=1&query=48.5,11.25");
}

TEST(GpsLocationTest, ACalibrationWrittenAndReadBackKeepsItsNumbersAndScenePoint) {
    const auto translation = std::make_shared<Translation>();
    // The provider stays set beyond this test unless it is taken back, hence the reset to null at
    // the end.
    math::Extensions::SetGeometryTranslationProvider(translation);
    // Longitude is given as text on purpose: it must read as a number and be written back as one.
    core::OrderedJson stored = core::OrderedJson::parse(
        R"({"Latitude":48.1,"Longitude":"11.6","Altitude":520,"Bearing":15,"ModelLocation":{"x":1,"y":2,"z":3}})");
    const auto read = GpsLocation::FromDict(&stored);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Longitude, 11.6);
    // Engineering (1, 2, 3) is scene (1, 3, 2) plus the translation.
    EXPECT_EQ(*read->SceneLocation, math::types::Vector3(11, 23, 32));
    // The exact text is compared, which also fixes the order of the keys and shows that whole
    // numbers come back as doubles, 520 as 520.0.
    const core::OrderedJson written = read->ToDictionary();
    EXPECT_EQ(
        written.dump(),
        R"({"Latitude":48.1,"Longitude":11.6,"Altitude":520.0,"Bearing":15.0,"ModelLocation":{"x":1.0,"y":2.0,"z":3.0}})");
    const auto again = GpsLocation::FromDict(&written);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again->SceneLocation, *read->SceneLocation);

    // In turn: no model point at all, a model point that is an array, and a latitude whose text is
    // not a number.
    for (const char* bad : {R"({"Latitude":48.1})", R"({"ModelLocation":[1,2,3]})",
                            R"({"Latitude":"north","ModelLocation":{"x":1,"y":2,"z":3}})"}) {
        const core::OrderedJson json = core::OrderedJson::parse(bad);
        EXPECT_FALSE(GpsLocation::FromDict(&json)) << bad;
    }
    EXPECT_FALSE(GpsLocation::FromDict(nullptr));
    math::Extensions::SetGeometryTranslationProvider(nullptr);
}

TEST(GpsLocationTest, TheResultIsTheOneFixOrTheMostAccurateOfSeveralWithItsBearingMapped) {
    const auto sample = [](double latitude, double accuracy, double bearing) {
        GpsLocation l(latitude, 11.6, 520, bearing);
        l.HorizontalAccuracy = accuracy;
        l.VerticalAccuracy = accuracy;
        return l;
    };
    std::string log;
    // A single sample is returned whatever its accuracy, with 350 mapped to 350 - 360 = -10.
    const GpsLocation one = GpsQuery::Approximate({sample(48.0, 3, 350)}, log);
    EXPECT_EQ(one.Latitude, 48.0);
    EXPECT_EQ(one.Bearing, -10.0);
    EXPECT_EQ(log.rfind("Google Maps URL Average: ", 0), 0U);
    // The second and third samples tie at accuracy 2 and the earlier one wins; its bearing of 200
    // becomes 200 - 360 = -160.
    const GpsLocation best =
        GpsQuery::Approximate({sample(48.0, 3, 10), sample(48.1, 2, 200), sample(48.2, 2, 10)}, log);
    EXPECT_EQ(best.Latitude, 48.1);
    EXPECT_EQ(best.Bearing, -160.0);
    EXPECT_NE(log.find("\nGoogle Maps URL Most Recent: "), std::string::npos);
    EXPECT_NE(log.find("\nGoogle Maps URL Accuracy: "), std::string::npos);
}

TEST(GpsLocationTest, AUserDueNorthOfAModelTurnedNinetyDegreesStandsAlongSceneMinusX) {
    // With a bearing of 90 the model's north points east, so geographic north lies to its left,
    // which is scene -x. The calibration point is off the origin so that a forgotten offset would
    // show.
    GpsLocation calibration(48.0, 11.0, 500, 90);
    calibration.SceneLocation = math::types::Vector3(5, 0, 7);
    // 100 m north: a degree of latitude is 60 × 1853.159616 m here.
    GpsLocation user(48.0 + 100.0 / (60 * 1853.159616), 11.0, 530, 90);
    // The arc cosine of a cosine this close to 1 keeps about seven digits.
    ASSERT_NEAR(GpsLocation::GetDistance(calibration, user), 100.0, 1e-3);
    const auto alignment = GpsController::ComputeAlignment(calibration, user, false);
    EXPECT_NEAR(alignment.Position.x, 5.0F - 100.0F, 2e-3F);
    EXPECT_NEAR(alignment.Position.y, 1.8F, 1e-5F);
    EXPECT_NEAR(alignment.Position.z, 7.0F, 1e-3F);
    // The device points where the model's north points: the camera looks along scene +z.
    EXPECT_NEAR((alignment.LookAt - alignment.Position - math::types::Vector3(0, 0, 1)).magnitude(), 0.0F,
                1e-5F);
    // With elevation the height difference comes on top of the eye height: 530 - 500 + 1.8 = 31.8.
    EXPECT_NEAR(GpsController::ComputeAlignment(calibration, user, true).Position.y, 31.8F, 1e-4F);
}

// Holds what a query shares with its asker, and the frames that drive it. The executor is declared
// before the frame driver because the driver is built from it.
class GpsQueryTest : public ::testing::Test {
protected:
    void SetUp() override { location->Clock = &frames.Clock(); }

    // Runs one query to its end; the frames are a tenth of a second apart.
    GpsQuery& Run() {
        // Each run makes a new query on the same service, compass and counter, so the start and
        // stop counts add up over several runs. The reference returned is good until the next run
        // replaces the query.
        query = std::make_shared<GpsQuery>(
            location, compass, running, false, [this](std::optional<GpsLocation> r) { result = r; }, 1.0F);
        executor.EnqueueJob(query);
        EXPECT_TRUE(frames.RunUntil([this] { return query->IsFinished(); }, 1000));
        return *query;
    }

    core::ExecutionController executor;
    testing::FrameDriver frames{executor, 0.1};
    std::shared_ptr<ScriptedLocation> location = std::make_shared<ScriptedLocation>();
    std::shared_ptr<ScriptedCompass> compass = std::make_shared<ScriptedCompass>();
    std::shared_ptr<int> running = std::make_shared<int>(0);
    std::shared_ptr<GpsQuery> query;
    std::optional<GpsLocation> result;
};

TEST_F(GpsQueryTest, FourNewFixesAreTakenOnceEachAndTheMostAccurateWins) {
    compass->Heading = 350.0F;
    // The fixes have different time stamps and come half a second apart, well inside the two
    // seconds after which sampling gives up. The second and fourth tie at accuracy 2, so the
    // second must win; the fifth, with accuracy 1, would beat both if it were taken.
    location->Fixes = {{0.0, Fix(48.0F, 5, 1)},
                       {0.5, Fix(48.1F, 2, 2)},
                       {1.0, Fix(48.2F, 4, 3)},
                       {1.5, Fix(48.3F, 2, 4)},
                       {2.0, Fix(48.4F, 1, 5)}};
    GpsQuery& q = Run();
    EXPECT_FALSE(q.Error);
    ASSERT_TRUE(result);
    // The fifth fix came after four were taken.
    EXPECT_EQ(result->Latitude, static_cast<double>(48.1F));
    EXPECT_EQ(result->Bearing, -10.0);
    // A count back at 0 with one start and one stop shows that the query took the services once
    // and gave them back once.
    EXPECT_EQ(*running, 0);
    EXPECT_EQ(location->Starts, 1);
    EXPECT_EQ(location->Stops, 1);
    EXPECT_FALSE(compass->enabled());
}

TEST_F(GpsQueryTest, SamplingStopsWhenTwoSecondsPassWithoutANewFix) {
    // The last fix has the best accuracy and would win if it were taken, but it appears at 3.0,
    // when more than two seconds have passed since the only new one.
    location->Fixes = {{0.0, Fix(48.0F, 5, 1)}, {0.5, Fix(48.1F, 6, 1)}, {3.0, Fix(48.2F, 1, 2)}};
    Run();
    ASSERT_TRUE(result);
    // The second fix repeats the first one's time stamp, the third comes too late: one sample.
    EXPECT_EQ(result->Latitude, static_cast<double>(48.0F));
}

TEST_F(GpsQueryTest, FailuresEndTheQueryWithTheirMessageAndReleaseTheServices) {
    // One case for each way to fail: location switched off by the user, a service that does not
    // get ready, one that has failed, and one that delivers no fix.
    const struct {
        bool enabled;
        engine::LocationServiceStatus status;
        bool fixes;
        const char* error;
    } cases[] = {
        {false, engine::LocationServiceStatus::Running, true, "Not available on device"},
        {true, engine::LocationServiceStatus::Initializing, true, "Timed out"},
        {true, engine::LocationServiceStatus::Failed, true, "Connection lost"},
        {true, engine::LocationServiceStatus::Stopped, false, "No measure point could be captured"},
    };
    for (const auto& c : cases) {
        location->Enabled = c.enabled;
        location->State = c.status;
        location->Fixes.clear();
        if (c.fixes) {
            location->Fixes = {{0.0, Fix(48.0F, 5, 1)}};
        }
        // Filled beforehand, so that an empty result afterwards proves the query answered with
        // none and did not merely stay silent.
        result = GpsLocation();
        GpsQuery& q = Run();
        EXPECT_EQ(q.Error.value_or(""), c.error);
        EXPECT_FALSE(result);
        EXPECT_EQ(*running, 0);
        // The two counters are compared with each other because they run on through the cases.
        EXPECT_EQ(location->Starts, location->Stops);
    }
}

TEST_F(GpsQueryTest, AQueryDroppedWhileWaitingStillReleasesTheServices) {
    location->State = engine::LocationServiceStatus::Initializing;
    query = std::make_shared<GpsQuery>(
        location, compass, running, false, [this](std::optional<GpsLocation> r) { result = r; }, 1.0F);
    executor.EnqueueJob(query);
    // A few frames let the query begin and count itself; with the service still initializing it
    // can get no further than waiting.
    frames.RunFrames(3);
    EXPECT_EQ(*running, 1);
    // This only raises a flag, so the executor must go on running frames until the query has wound
    // down. An abort is not an error, hence no message.
    query->SetAbort(true);
    ASSERT_TRUE(frames.RunUntil([this] { return query->IsFinished(); }, 100));
    EXPECT_EQ(*running, 0);
    EXPECT_FALSE(query->Error);
    EXPECT_FALSE(result);
}

TEST_F(GpsQueryTest, AControllerDestroyedWhileItLocatesLeavesTheQueryToWindDownAndAnswerNoOne) {
    location->State = engine::LocationServiceStatus::Initializing;
    engine::Scene scene;
    engine::SceneObject* object = engine::SceneObject::Create("Gps");
    // The getters for settings and message boxes are left empty, so no settings can supply a
    // calibration and the test sets one itself below.
    auto* gps = object->AddComponent<GpsController>(nullptr, location, compass,
                                                    GpsController::Services{{}, {}, &executor});
    scene.RunUpdate();
    GpsLocation calibration(48.0, 11.0, 500, 0);
    calibration.SceneLocation = math::types::Vector3(0, 0, 0);
    gps->SetModelCalibration(calibration);
    gps->StartLocate();
    frames.RunFrames(3);
    // Makes sure the query has really started the service before its controller goes; otherwise
    // there would be nothing to release.
    ASSERT_EQ(location->Starts, 1);
    // Neither the object nor gps may be used from here on. The query lives on because it shares
    // ownership of the service, the compass and the counter.
    scene.DestroyImmediate(object);
    ASSERT_TRUE(frames.RunUntil([this] { return location->Stops == 1; }, 100));
    EXPECT_FALSE(compass->enabled());
    // The finished query must also have left the executor, which outlives the controller.
    EXPECT_EQ(executor.JobCount(), 0u);
}

}  // namespace
}  // namespace qzr::tools
