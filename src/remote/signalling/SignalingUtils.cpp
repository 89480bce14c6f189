/*
 * Free functions without shared state that shorten identifiers, convert times, rewrite addresses
 * and fill records. SplitUri is the base of the address handling: GetUriWithoutUserInfo turns its
 * empty result into a FormatError, while TrimEndingDirectorySeparator then treats the text as a
 * plain path. BuildHubUrl strips user information only for its warning, not from the address it
 * returns. CreateModelData stores paths in the same normalised form that ComparePaths compares.
 */
#include "remote/signalling/SignalingUtils.h"

#include <array>
#include <cctype>
#include <cstdio>

#include "base/Errors.h"
#include "remote/signalling/SignalingLog.h"

namespace qzr::remote::signalling {

// Exactly 8 characters come back whole, while 7 give an empty string.
std::string Cut8(std::string_view identifier) {
    return identifier.size() < 8 ? std::string() : std::string(identifier.substr(0, 8));
}

// Times before 1970 are negative: 1.5 ms before the epoch gives -1, not -2.
std::int64_t DateTimeExtension::ToJsMilliseconds(std::chrono::system_clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

namespace {

// The order matters: the index is compared with the weekday number, where Sunday is 0.
constexpr std::array<std::string_view, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// The index plus 1 is the month's number, so the order must stay that of the calendar.
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

[[noreturn]] void NotAnHttpDate(std::string_view text) {
    throw base::FormatError("'" + std::string(text) + "' is no HTTP date (ddd, dd MMM yyyy HH:mm:ss GMT)");
}

// Reads exactly `count` digits and accepts no sign or blank; "1994" builds up as 1, 19, 199, 1994.
// `whole` serves only the error message. The cast to unsigned char is needed because isdigit is
// undefined for negative values.
int Digits(std::string_view text, std::size_t at, std::size_t count, std::string_view whole) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) {
            NotAnHttpDate(whole);
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

// Works by fixed positions: day name at 0, day at 5, month at 8, year at 12, time at 17, zone at
// 26. The shortest valid text therefore has 27 characters, the one ending in "Z"; with "GMT" it
// has 29. The length is tested first, so the separators can be read by index.
std::chrono::system_clock::time_point DateTimeExtension::ParseHttpDate(std::string_view text) {
    // "Sun, 06 Nov 1994 08:49:37 GMT"
    if (text.size() < 27 || text[3] != ',' || text[4] != ' ' || text[7] != ' ' || text[11] != ' ' ||
        text[16] != ' ' || text[19] != ':' || text[22] != ':' || text[25] != ' ') {
        NotAnHttpDate(text);
    }
    // The whole remainder is compared, so anything after the zone makes the text invalid.
    const std::string_view zone = text.substr(26);
    if (zone != "GMT" && zone != "Z") {
        NotAnHttpDate(text);
    }
    // An index equal to the array's size means the name was not found; the comparison is
    // case-sensitive.
    std::size_t day = 0;
    while (day < kDays.size() && kDays[day] != text.substr(0, 3)) {
        ++day;
    }
    std::size_t month = 0;
    while (month < kMonths.size() && kMonths[month] != text.substr(8, 3)) {
        ++month;
    }
    if (day == kDays.size() || month == kMonths.size()) {
        NotAnHttpDate(text);
    }
    const int dayOfMonth = Digits(text, 5, 2, text);
    const int year = Digits(text, 12, 4, text);
    const int hour = Digits(text, 17, 2, text);
    const int minute = Digits(text, 20, 2, text);
    const int second = Digits(text, 23, 2, text);
    using namespace std::chrono;
    const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month + 1)),
                              std::chrono::day(static_cast<unsigned>(dayOfMonth))};
    // This has to come before the conversion to days, which would carry 30 Feb 1994 over to 2
    // March instead of refusing it. A leap second written as 60 is refused too.
    if (!date.ok() || hour > 23 || minute > 59 || second > 59) {
        NotAnHttpDate(text);
    }
    const sys_days days(date);
    // For 6 Nov 1994 the weekday number is 0, which matches the index of "Sun"; any other day name
    // is refused.
    if (weekday(days).c_encoding() != day) {
        NotAnHttpDate(text);
    }
    return system_clock::time_point(days) + hours(hour) + minutes(minute) + seconds(second);
}

namespace {

struct UriParts {
    std::string Scheme;
    std::string UserInfo;  // without the "@"
    std::string Rest;      // host, port, path, query and fragment
};

// Accepts only a scheme followed by "//". A Windows path such as "C:\models" has a colon but no
// "//" after it, so it yields nothing.
std::optional<UriParts> SplitUri(std::string_view url) {
    const std::size_t colon = url.find(':');
    // Empty text has no colon and stops at the first test, before `url[0]` is read.
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0]))) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = url[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
            return std::nullopt;
        }
    }
    if (url.substr(colon + 1, 2) != "//") {
        return std::nullopt;
    }
    UriParts parts;
    parts.Scheme = std::string(url.substr(0, colon));
    std::string_view rest = url.substr(colon + 3);
    // The authority ends at the first "/", "?" or "#", so an "@" in a path or query is not taken
    // for the end of user information.
    const std::size_t authorityEnd = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, authorityEnd);
    // The last "@" counts: for the authority "a@b@host" the user information is "a@b" and the host
    // is "host".
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        parts.UserInfo = std::string(authority.substr(0, at));
        rest.remove_prefix(at + 1);
    }
    parts.Rest = std::string(rest);
    return parts;
}

}  // namespace

std::string GetUriWithoutUserInfo(std::string_view url) {
    const auto parts = SplitUri(url);
    if (!parts) {
        throw base::FormatError("'" + std::string(url) + "' is no absolute address");
    }
    // Empty user information alone is not enough to return the text as it is: a bare "@" before
    // the host still has to go, which the rebuilding below does.
    if (parts->UserInfo.empty() && url.find('@') == std::string_view::npos) {
        return std::string(url);
    }
    return parts->Scheme + "://" + parts->Rest;
}

std::string BuildHubUrl(std::string_view signalingUrl, const SignalingLog& log) {
    constexpr std::string_view marker = "/signaling";
    // The last marker decides, and what follows it is dropped: "host/signaling/a/signaling/b"
    // becomes "host/signaling/a/sighub/qzr".
    const std::size_t at = signalingUrl.rfind(marker);
    if (at == std::string_view::npos) {
        std::string shown;
        try {
            shown = GetUriWithoutUserInfo(signalingUrl);
        } catch (const base::FormatError&) {
            // Text that cannot be split cannot have its user information cut out either, so the
            // log gets a placeholder instead.
            shown = "(no absolute address)";
        }
        log.Warning("The signalling address " + shown + " does not end in " + std::string(marker) +
                    "; the hub is taken at " + shown + "/sighub/qzr");
        return std::string(signalingUrl) + "/sighub/qzr";
    }
    return std::string(signalingUrl.substr(0, at)) + "/sighub/qzr";
}

std::string TrimEndingDirectorySeparator(std::string_view path) {
    if (path.empty()) {
        return std::string(path);
    }
    std::string trimmed(path);
    // All trailing separators go, so a path made only of them ends up empty and passes through the
    // tests below unchanged.
    while (!trimmed.empty() && (trimmed.back() == '/' || trimmed.back() == '\\')) {
        trimmed.pop_back();
    }
    if (!trimmed.empty() && trimmed.front() == '/') {
        return "file://" + trimmed;
    }
    if (auto parts = SplitUri(trimmed)) {
        std::string canonical;
        for (char c : parts->Scheme) {
            canonical += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        canonical += "://";
        if (!parts->UserInfo.empty()) {
            canonical += parts->UserInfo + "@";
        }
        // `Rest` begins with the host, so lower case applies up to the first "/", "?" or "#":
        // "HOST:80/Dir" has its end at 7 and becomes "host:80/Dir". Without such a character the
        // whole of it is host and port. User information and path keep their case.
        const std::size_t hostEnd = parts->Rest.find_first_of("/?#");
        for (std::size_t i = 0; i < parts->Rest.size(); ++i) {
            const char c = parts->Rest[i];
            canonical += i < hostEnd ? static_cast<char>(std::tolower(static_cast<unsigned char>(c))) : c;
        }
        return canonical;
    }
    return trimmed;
}

bool ComparePaths(std::string_view path, std::string_view other) {
    return TrimEndingDirectorySeparator(path) == TrimEndingDirectorySeparator(other);
}

ModelData CreateModelData(std::string_view fullPath, std::string displayName, std::int32_t instancesCount,
                          std::int64_t size,
                          std::optional<std::chrono::system_clock::time_point> lastModificationUtc) {
    ModelData data;
    data.path = TrimEndingDirectorySeparator(fullPath);
    data.name = std::move(displayName);
    data.instancesCount = instancesCount < 0 ? 0 : instancesCount;
    data.size = size;
    if (lastModificationUtc) {
        using namespace std::chrono;
        // Rounding down instead of towards zero keeps the time of day positive before 1970: 1 ms
        // before the epoch is day -1 at 23:59:59.999.
        const auto days = floor<std::chrono::days>(*lastModificationUtc);
        const year_month_day date(days);
        const hh_mm_ss time(floor<milliseconds>(*lastModificationUtc - days));
        // A four-digit year gives 24 characters and the closing null, which fits in 32; snprintf
        // cuts off anything longer.
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                      static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                      static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
        data.lastModificationTimeUtc = text;
    }
    return data;
}

// The last four flags share one type, so swapping two of them in a call compiles without
// complaint. The model's path is not normalised here; CreateModelData does that.
QzrInstanceData CreateQzrInstanceData(ModelData model, bool softwareEncoder, std::string instanceId,
                                      bool hasSignalingConnection, bool isInUse, bool abandoned,
                                      bool blocked) {
    QzrInstanceData data;
    data.model = std::move(model);
    data.softwareEncoder = softwareEncoder;
    data.id = std::move(instanceId);
    data.hasSignalingConnection = hasSignalingConnection;
    data.isInUse = isInUse;
    data.isAbandoned = abandoned;
    data.isBlocked = blocked;
    return data;
}

}  // namespace qzr::remote::signalling
