#include "core/time/DateTime.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/time/ScopedTimeZoneTestSupport.h"
#include "testing/base/RunCommand.h"

namespace qzr::core {
namespace {

// Runs a Python script with Debian's interpreter and returns what it printed.
std::string RunPython(const std::string& script) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("qzr_datetime_peer_" + std::to_string(::getpid()) + ".py");
    {
        std::ofstream file(path);
        file << script;
    }
    const std::string out = testing::CommandOutput("/usr/bin/python3 " + path.string() + " 2>&1");
    std::filesystem::remove(path);
    return out;
}

// Python's date type is the same proleptic Gregorian calendar over the same years, computed by code
// of its own.
TEST(DateTimePeerTest, CalendarMatchesPythonDates) {
    const std::string out = RunPython(R"(
from datetime import date
last = date(9999, 12, 31).toordinal()
for n in list(range(1, last + 1, 997)) + [59, 60, 61, 1460, 1461, 36524, 36525, 146097, 146098, last]:
    d = date.fromordinal(n)
    print(n, d.year, d.month, d.day, d.isoweekday() % 7, d.timetuple().tm_yday)
)");
    std::istringstream lines(out);
    std::int64_t ordinal = 0;
    int year = 0, month = 0, day = 0, weekday = 0, dayOfYear = 0;
    int count = 0;
    while (lines >> ordinal >> year >> month >> day >> weekday >> dayOfYear) {
        const DateTime value((ordinal - 1) * TimeSpan::TicksPerDay);
        ASSERT_EQ(value.Year(), year) << ordinal;
        ASSERT_EQ(value.Month(), month) << ordinal;
        ASSERT_EQ(value.Day(), day) << ordinal;
        ASSERT_EQ(static_cast<int>(value.DayOfWeek()), weekday) << ordinal;
        ASSERT_EQ(value.DayOfYear(), dayOfYear) << ordinal;
        ASSERT_EQ(DateTime(year, month, day), value) << ordinal;
        ++count;
    }
    EXPECT_GT(count, 3000) << out;
}

// Python reads the zone database with its own code; our conversions go through the C library. Both
// directions are compared around every change of offset and at spread-out instants, for zones with
// half-hour shifts, half-hour daylight saving and a skipped calendar day. A wall time that clocks
// skipped or repeated is read as Python's second reading (fold=1): the offset after the change.
TEST(DateTimePeerTest, LocalTimeMatchesPythonZoneInfo) {
    const std::string out = RunPython(R"(
from datetime import datetime, timedelta, timezone
from zoneinfo import ZoneInfo
zones = ["Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "Asia/Kolkata",
         "America/St_Johns", "Pacific/Apia", "Europe/Dublin"]
epoch = datetime(1970, 1, 1, tzinfo=timezone.utc)
for name in zones:
    zone = ZoneInfo(name)
    instants = []
    t = datetime(1900, 1, 1, tzinfo=timezone.utc)
    while t < datetime(2100, 1, 1, tzinfo=timezone.utc):
        instants.append(t)
        t += timedelta(minutes=99991)
    t = datetime(2010, 1, 1, tzinfo=timezone.utc)
    previous = t.astimezone(zone).utcoffset()
    while t < datetime(2023, 1, 1, tzinfo=timezone.utc):
        offset = t.astimezone(zone).utcoffset()
        if offset != previous:
            for k in range(-8, 9):
                instants.append(t + timedelta(minutes=15 * k))
            previous = offset
        t += timedelta(hours=1)
    for u in instants:
        local = u.astimezone(zone)
        print("U", name, int((u - epoch).total_seconds()), local.strftime("%Y %m %d %H %M %S"))
        wall = local.replace(tzinfo=None)
        for delta in (timedelta(0), timedelta(minutes=30)):
            w = (wall + delta).replace(tzinfo=zone, fold=1)
            print("L", name, w.strftime("%Y %m %d %H %M %S"), int((w - epoch).total_seconds()))
)");
    std::istringstream lines(out);
    std::string line;
    int count = 0;
    std::string currentZone;
    std::unique_ptr<ScopedTimeZone> zone;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string kind, name;
        fields >> kind >> name;
        if (name != currentZone) {
            zone.reset();
            zone = std::make_unique<ScopedTimeZone>(":" + name);
            currentZone = name;
        }
        std::int64_t seconds = 0;
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        if (kind == "U" && (fields >> seconds >> year >> month >> day >> hour >> minute >> second)) {
            const DateTime local = DateTime::FromUnixTimeSeconds(seconds).ToLocalTime();
            ASSERT_EQ(local, DateTime(year, month, day, hour, minute, second)) << line;
            ASSERT_EQ(local.ToUniversalTime().ToUnixTimeSeconds(), seconds) << line;
        } else if (kind == "L" && (fields >> year >> month >> day >> hour >> minute >> second >> seconds)) {
            const DateTime local(year, month, day, hour, minute, second, DateTimeKind::Local);
            ASSERT_EQ(local.ToUniversalTime().ToUnixTimeSeconds(), seconds) << line;
        } else {
            FAIL() << "unexpected output: " << line;
        }
        ++count;
    }
    EXPECT_GT(count, 10000) << out.substr(0, 2000);
}

}  // namespace
}  // namespace qzr::core
