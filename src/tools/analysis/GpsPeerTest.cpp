#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/jobs/ExecutionController.h"
#include "core/json/OrderedJson.h"
#include "core/services/InstanceLocator.h"
#include "core/time/Time.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "shell/settings/SettingsTargets.h"
#include "testing/base/RunCommand.h"
#include "testing/core/LoopbackPorts.h"
#include "testing/core/TempFolder.h"
#include "tools/analysis/GpsController.h"
#include "tools/analysis/LocationService.h"

extern char** environ;

namespace qzr::tools {
namespace {

// geographiclib on a sphere whose minute of arc is 1853.159616 m: the geodesic distance is the great
// circle's, and the azimuth of the great circle at the midpoint is the rhumb line's bearing to within a
// millionth of a degree over the few kilometres of a plant site.
TEST(GpsLocationPeerTest, DistancesAndBearingsAgreeWithGeographiclib) {
    const struct {
        double lat1, lon1, lat2, lon2;
    } pairs[] = {
        {48.1, 11.6, 48.1009, 11.6},    {48.1, 11.6, 48.1, 11.6013},    {48.1, 11.6, 48.0991, 11.5987},
        {-33.9, 18.4, -33.912, 18.431}, {64.15, -21.94, 64.153, -21.9}, {10.0, 179.9995, 10.001, -179.9995},
        {0.0, 0.0, 0.01, 0.01},         {51.5, -0.12, 51.48, -0.1},     {35.0, 139.0, 35.0, 138.99},
    };
    std::ostringstream script;
    script << "from geographiclib.geodesic import Geodesic\nimport math\n"
              "g = Geodesic(60 * 1853.159616 * 180 / math.pi, 0)\n"
              "for a, b, c, d in [";
    for (const auto& p : pairs) {
        script.precision(17);
        script << "(" << p.lat1 << "," << p.lon1 << "," << p.lat2 << "," << p.lon2 << "),";
    }
    script << "]:\n"
              "    line = g.InverseLine(a, b, c, d)\n"
              "    mid = line.Position(line.s13 / 2)\n"
              "    print(repr(line.s13), repr(mid['azi2'] % 360))\n";
    testing::TempFolder folder("qzr-gps");
    const auto path = folder.Path() / "oracle.py";
    std::ofstream(path) << script.str();
    int status = 0;
    std::istringstream output(testing::CommandOutput("/usr/bin/python3 " + path.string(), &status));
    ASSERT_EQ(status, 0);
    for (const auto& p : pairs) {
        double distance = 0.0;
        double bearing = 0.0;
        ASSERT_TRUE(output >> distance >> bearing);
        const GpsLocation a(p.lat1, p.lon1, 0, 0);
        const GpsLocation b(p.lat2, p.lon2, 0, 0);
        SCOPED_TRACE(a.ToString() + " to " + b.ToString());
        EXPECT_NEAR(GpsLocation::GetDistance(a, b), distance, 1e-3 + distance * 1e-9);
        double difference = std::fmod(GpsLocation::AngularDistance(a, b) - bearing + 540.0, 360.0) - 180.0;
        EXPECT_NEAR(difference, 0.0, 1e-5);
    }
}

// An NMEA sentence with its checksum.
std::string Sentence(const std::string& body) {
    unsigned char sum = 0;
    for (const char c : body) {
        sum ^= static_cast<unsigned char>(c);
    }
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

// gpsd's replay of an NMEA log on a loopback port of its own, for as long as the test runs.
class Gpsfake {
public:
    Gpsfake(const std::filesystem::path& log, int port) {
        const std::string portText = std::to_string(port);
        const std::string logText = log.string();
        std::vector<std::string> args{"/usr/bin/gpsfake", "-1", "-q", "-c", "0.1", "-P", portText, logText};
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // Its own process group, so that gpsd goes with it.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        if (posix_spawn(&_pid, argv[0], nullptr, &attributes, argv.data(), environ) != 0) {
            _pid = -1;
        }
        posix_spawnattr_destroy(&attributes);
    }
    ~Gpsfake() {
        if (_pid <= 0) {
            return;
        }
        // gpsfake tidies up its gpsd on a terminate; a replay stuck on its dead daemon is killed.
        kill(-_pid, SIGTERM);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (waitpid(_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(-_pid, SIGKILL);
                waitpid(_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(-_pid, SIGKILL);  // whatever of the group is left
    }
    bool Started() const { return _pid > 0; }

private:
    pid_t _pid = -1;
};

// The frames of the program, in real time.
bool RunFramesUntil(core::ExecutionController& executor, const std::function<bool()>& condition,
                    double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        core::Time::BeginFrame();
        executor.Step();
        executor.EndOfFrame();
        std::this_thread::sleep_for(
            std::chrono::milliseconds(5));  // a frame's pause, not a wait for a result
    }
    return true;
}

TEST(GpsControllerPeerTest, ACalibratedModelIsShownFromTheMostAccurateFixThatGpsdReports) {
    testing::TempFolder folder("qzr-gps");
    // Epochs a few metres apart, in a pattern of four of which the third is the most accurate (the smallest
    // horizontal dilution), so that any four fixes in a row hold exactly one such; gpsd replays the log
    // whether or not a client listens.
    std::string log;
    for (int i = 0; i < 60; ++i) {
        char time[16];
        std::snprintf(time, sizeof time, "12%02d%02d.00", i / 60, i % 60);
        char latitude[16];
        std::snprintf(latitude, sizeof latitude, "4806.%04d", 100 + (i % 4) * 100);
        const std::string hdop = i % 4 == 2 ? "0.6" : "1.9";
        log += Sentence(std::string("GPGGA,") + time + "," + latitude + ",N,01136.0000,E,1,08," + hdop +
                        ",520.0,M,47.0,M,,");
        log +=
            Sentence(std::string("GPRMC,") + time + ",A," + latitude + ",N,01136.0000,E,0.0,0.0,020127,,,A");
        log += Sentence("GPGSA,A,3,01,02,03,04,05,06,07,08,,,,,1.9," + hdop + ",1.9");
    }
    const auto logPath = folder.Path() / "walk.nmea";
    std::ofstream(logPath, std::ios::binary) << log;
    const int port = testing::FreePort();
    ASSERT_GT(port, 0);
    Gpsfake gpsfake(logPath, port);
    ASSERT_TRUE(gpsfake.Started());

    core::ExecutionController executor;
    engine::Scene scene;
    shell::settings::SettingsTargets targets;
    core::InstanceLocator::RegisterInstance<shell::settings::SettingsTargets>(&targets, true);
    // The calibration as a configuration gives it: the model point (0, 0, 0) stands at 48.1° N 11.6° E, and
    // the model's north is geographic north.
    targets.GpsCalibration = core::OrderedJson::parse(
        R"({"Latitude":48.1,"Longitude":11.6,"Altitude":520,"Bearing":0,"ModelLocation":{"x":0,"y":0,"z":0}})");
    auto compass = std::make_shared<ScriptedCompass>();
    compass->Heading = 90.0F;
    auto* gps = engine::SceneObject::Create("Gps")->AddComponent<GpsController>(
        nullptr, std::make_shared<GpsdLocationService>("127.0.0.1", std::to_string(port)), compass,
        GpsController::Services{[&targets] { return &targets; }, {}, &executor});
    scene.RunUpdate();
    ASSERT_TRUE(gps->Calibration());
    ASSERT_TRUE(RunFramesUntil(
        executor, [port] { return testing::Accepts(port); }, 30.0));

    gps->StartLocate();
    ASSERT_TRUE(gps->IsLocating());
    ASSERT_TRUE(RunFramesUntil(
        executor, [gps] { return !gps->IsLocating(); }, 60.0));
    ASSERT_TRUE(gps->UserLocation());
    const GpsLocation& user = *gps->UserLocation();
    // The third of the pattern: 6.0300 minutes north.
    EXPECT_NEAR(user.Latitude, 48.0 + 6.0300 / 60.0, 1e-5);
    EXPECT_NEAR(user.Longitude, 11.6, 1e-5);
    EXPECT_NEAR(user.Altitude, 520.0, 1e-3);
    EXPECT_EQ(user.Bearing, 90.0);
    // 0.030 minutes north of the calibration point: 55.59 m along the scene's +z, at eye height (the device's
    // fixes are single precision: some decimetres at this latitude).
    const auto alignment = GpsController::ComputeAlignment(*gps->Calibration(), user, false);
    EXPECT_NEAR(alignment.Position.x, 0.0F, 0.5F);
    EXPECT_NEAR(alignment.Position.y, 1.8F, 1e-4F);
    EXPECT_NEAR(alignment.Position.z, 0.030F * 1853.159616F, 0.5F);
    core::InstanceLocator::UnregisterInstance<shell::settings::SettingsTargets>(&targets);
}

}  // namespace
}  // namespace qzr::tools
