/*
 * Turns JSON text about site cameras, and dates in fixed forms, into plain records, refusing
 * malformed input with base::FormatError. Text goes through Parse into a JSON tree, from which
 * Member, Text, Number and List pick the values that fill a record. The answer parsers share
 * ReadResponse, which opens the envelope and hands its result to ReadAccount, ReadDates or
 * ReadImages. These helpers treat an absent member and a JSON null alike, while Text, Number and
 * List fail on a value of the wrong type. Days and clock times in an answer stay text until a
 * record's date method is called.
 */
#include "tools/sitecameras/SiteCameraRecords.h"

#include <cctype>

#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "tools/textures/CameraDefinitionJson.h"

namespace qzr::tools::zuviveroruziz {

namespace {

using core::OrderedJson;
using namespace std::chrono;

// Reads exactly `count` decimal digits from `at`. The bounds test sits inside the loop, so a text
// that ends too early gives false instead of a read past its end. After a false, `value` may hold
// the digits read so far.
bool Digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (i >= text.size() || std::isdigit(static_cast<unsigned char>(text[i])) == 0) {
            return false;
        }
        // "07" runs 0, then 0 * 10 + 7 = 7.
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// Looks at the first ten characters and ignores what follows, which lets ParseClockTime use it on
// a longer text; ParseDay checks the length itself.
std::optional<sys_days> ReadDay(std::string_view text) {
    int year = 0;
    int month = 0;
    int day = 0;
    if (text.size() < 10 || !Digits(text, 0, 4, year) || text[4] != '-' || !Digits(text, 5, 2, month) ||
        text[7] != '-' || !Digits(text, 8, 2, day)) {
        return std::nullopt;
    }
    const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                              std::chrono::day(static_cast<unsigned>(day))};
    // The digits alone would let 2023-02-29 or month 13 through; ok() checks them against the
    // calendar, and sys_days needs a valid date.
    if (!date.ok()) {
        return std::nullopt;
    }
    return sys_days(date);
}

// The pointer leads into `object`, so it is good only while that JSON tree lives. Anything but an
// object has no members and gives nullptr rather than an error.
const OrderedJson* Member(const OrderedJson& object, const char* name) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto found = object.find(name);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

std::optional<std::string> Text(const OrderedJson& object, const char* name) {
    const OrderedJson* member = Member(object, name);
    if (member == nullptr) {
        return std::nullopt;
    }
    if (!member->is_string()) {
        throw base::FormatError(std::string("\"") + name + "\" is no text");
    }
    return member->get<std::string>();
}

// An absent number reads as 0, so callers cannot tell it from a written 0. A fraction fails, and
// so does 5.0, which the JSON library holds as a floating-point number.
std::int32_t Number(const OrderedJson& object, const char* name) {
    const OrderedJson* member = Member(object, name);
    if (member == nullptr) {
        return 0;
    }
    if (!member->is_number_integer()) {
        throw base::FormatError(std::string("\"") + name + "\" is no whole number");
    }
    return member->get<std::int32_t>();
}

// The members of a list; none when it is absent.
const OrderedJson* List(const OrderedJson& object, const char* name) {
    const OrderedJson* member = Member(object, name);
    if (member != nullptr && !member->is_array()) {
        throw base::FormatError(std::string("\"") + name + "\" is no list");
    }
    return member;
}

// Turns the JSON library's own exceptions into base::FormatError, so that callers have one error
// type to catch for bad text.
OrderedJson Parse(std::string_view text) {
    try {
        return OrderedJson::parse(text);
    } catch (const nlohmann::json::exception& error) {
        throw base::FormatError(error.what());
    }
}

// The "result" of the envelope; none for a JSON null answer or result.
const OrderedJson* Result(const OrderedJson& answer) {
    if (answer.is_null()) {
        return nullptr;
    }
    if (!answer.is_object()) {
        throw base::FormatError("The answer is no JSON object");
    }
    return Member(answer, "result");
}

// The answer's envelope, its result read by `read` when there is one.
template <class T, class Read>
RequestResponse<T> ReadResponse(std::string_view text, Read read) {
    // `json` owns the tree that `result` points into and goes when this returns, so `read` must
    // copy out what it keeps.
    const OrderedJson json = Parse(text);
    const OrderedJson* result = Result(json);
    if (result == nullptr) {
        return {};
    }
    return {read(*result)};
}

}  // namespace

DateTime ParseDay(std::string_view text) {
    // The length is tested first because ReadDay would accept "2024-05-01T10:00:00" as a day.
    const auto day = text.size() == 10 ? ReadDay(text) : std::nullopt;
    if (!day) {
        throw base::FormatError("\"" + std::string(text) + "\" is no day in the form yyyy-MM-dd");
    }
    return DateTime(*day);
}

DateTime ParseClockTime(std::string_view text) {
    // The lambda only throws; its DateTime return type lets the checks below end in `return
    // fail()`.
    const auto fail = [&]() -> DateTime {
        throw base::FormatError("\"" + std::string(text) + "\" is no time in the form yyyy-MM-ddTHH:mm:ssK");
    };
    const auto day = ReadDay(text);
    int hour = 0;
    int minute = 0;
    int second = 0;
    // The size test comes before the fixed positions are indexed, and || stops at the first
    // failure. Hour 24 and second 60 are refused.
    if (!day || text.size() < 19 || text[10] != 'T' || !Digits(text, 11, 2, hour) || text[13] != ':' ||
        !Digits(text, 14, 2, minute) || text[16] != ':' || !Digits(text, 17, 2, second) || hour > 23 ||
        minute > 59 || second > 59) {
        return fail();
    }
    const std::string_view zone = text.substr(19);
    int zoneHour = 0;
    int zoneMinute = 0;
    // The offset is read only to check its form and range, up to 14:59 either way; zoneHour and
    // zoneMinute do not enter the result.
    const bool zoneOk =
        zone.empty() || zone == "Z" ||
        (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && Digits(zone, 1, 2, zoneHour) &&
         zone[3] == ':' && Digits(zone, 4, 2, zoneMinute) && zoneHour <= 14 && zoneMinute <= 59);
    if (!zoneOk) {
        return fail();
    }
    return DateTime(*day) + hours(hour) + minutes(minute) + seconds(second);
}

// A clock time in `day` is dropped: 14:30 on 5 March 2024 gives "2024-03-05", which ParseDay reads
// back as midnight.
std::string FormatDay(DateTime day) {
    const year_month_day date{floor<days>(day)};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

DateTime DayOf(DateTime value) {
    // floor rounds to the earlier day even before 1970: 18:00 on 1969-12-31 is -21600 seconds and
    // stays on that day, where rounding toward zero would give 1970-01-01.
    return DateTime(floor<days>(value));
}

// The text is parsed at each call, so a malformed day fails here and not in ParseDatesAnswer.
DateTime CameraImageDates::StartDate() const {
    return ParseDay(Start);
}

DateTime CameraImageDates::EndDate() const {
    return ParseDay(End);
}

// A coroutine that reads Missing through `this`: the record must outlive the generator, and the
// list must not change while it runs. A malformed day fails when its turn comes, after the earlier
// ones were handed out.
base::Generator<DateTime> CameraImageDates::MissingDates() const {
    if (!Missing) {
        co_return;
    }
    for (const std::string& day : *Missing) {
        co_yield ParseDay(day);
    }
}

DateTime ImageDescription::DateTime() const {
    return ParseClockTime(DateTimeString);
}

Configuration ParseConfiguration(std::string_view text) {
    const OrderedJson json = Parse(text);
    // Unlike the service's answers, a JSON null is an error here. Single members may still be
    // absent.
    if (!json.is_object()) {
        throw base::FormatError("The site-camera configuration is no JSON object");
    }
    Configuration configuration;
    configuration.AuthUrl = Text(json, "authUrl");
    configuration.ApiUrl = Text(json, "apiUrl");
    configuration.Id = Number(json, "id");
    if (const OrderedJson* cameras = List(json, "cameras")) {
        // Made before the loop, so an empty list in the file gives an empty vector and an absent
        // one gives none.
        configuration.Cameras.emplace();
        for (const OrderedJson& camera : *cameras) {
            configuration.Cameras->push_back(textures::CameraDefinitionFromJson(camera));
        }
    }
    return configuration;
}

namespace {

// Walks client, its "project" list and each project's "camera" list. A level that is absent stays
// empty in the record, while a list with no entries becomes an empty vector.
AccountInformation ReadAccount(const OrderedJson& result) {
    AccountInformation account;
    const OrderedJson* client = Member(result, "client");
    if (client == nullptr) {
        return account;
    }
    account.Client.emplace();
    if (const OrderedJson* projects = List(*client, "project")) {
        account.Client->Projects.emplace();
        for (const OrderedJson& project : *projects) {
            ProjectInformation information;
            information.Id = Number(project, "id");
            if (const OrderedJson* cameras = List(project, "camera")) {
                information.Cameras.emplace();
                for (const OrderedJson& camera : *cameras) {
                    information.Cameras->push_back({Number(camera, "id")});
                }
            }
            account.Client->Projects->push_back(std::move(information));
        }
    }
    return account;
}

// "finish" fills End and "disabled" fills Missing. The list's entries are checked to be text here,
// but not to be days.
CameraImageDates ReadDates(const OrderedJson& result) {
    CameraImageDates dates;
    dates.Start = Text(result, "start").value_or("");
    dates.End = Text(result, "finish").value_or("");
    if (const OrderedJson* missing = List(result, "disabled")) {
        dates.Missing.emplace();
        for (const OrderedJson& day : *missing) {
            if (!day.is_string()) {
                throw base::FormatError("\"disabled\" holds a day that is no text");
            }
            dates.Missing->push_back(day.get<std::string>());
        }
    }
    return dates;
}

std::vector<ImageDescription> ReadImages(const OrderedJson& result) {
    if (!result.is_array()) {
        throw base::FormatError("\"result\" is no list of images");
    }
    std::vector<ImageDescription> images;
    for (const OrderedJson& image : result) {
        // An entry lacking either member still gets a record, so the images keep the number and
        // order of the answer's list.
        images.push_back({Text(image, "image").value_or(""), Text(image, "datetime").value_or("")});
    }
    return images;
}

}  // namespace

std::optional<AccountInformation> ParseAccountAnswer(std::string_view text) {
    return ReadResponse<AccountInformation>(text, ReadAccount).Result;
}

std::optional<CameraImageDates> ParseDatesAnswer(std::string_view text) {
    return ReadResponse<CameraImageDates>(text, ReadDates).Result;
}

std::optional<std::vector<ImageDescription>> ParseImagesAnswer(std::string_view text) {
    return ReadResponse<std::vector<ImageDescription>>(text, ReadImages).Result;
}

}  // namespace qzr::tools::zuviveroruziz
