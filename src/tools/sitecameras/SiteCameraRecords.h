#pragma once

// The site-camera service's records: the package file `Data/zuviveroruziz.json` that names the service and
// the cameras shown in the model, and the JSON answers of the service (account, project, camera, the days
// with images and the images of a day), with their fixed date forms.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Generator.h"
#include "tools/projection/CameraDefinition.h"

namespace qzr::tools::zuviveroruziz {

// A day or a clock time, held as UTC.
using DateTime = std::chrono::sys_seconds;

struct Configuration {
    std::optional<std::string> AuthUrl;
    std::optional<std::string> ApiUrl;
    std::int32_t Id = 0;
    std::optional<std::vector<CameraDefinition>> Cameras;
};

struct CameraInformation {
    std::int32_t Id = 0;
};

struct ProjectInformation {
    std::int32_t Id = 0;
    std::optional<std::vector<CameraInformation>> Cameras;
};

struct ClientInformation {
    std::optional<std::vector<ProjectInformation>> Projects;
};

struct AccountInformation {
    std::optional<ClientInformation> Client;
};

struct CameraImageDates {
    std::string Start;
    std::string End;
    std::optional<std::vector<std::string>> Missing;

    DateTime StartDate() const;
    DateTime EndDate() const;
    // Each listed day in the order given; none when the list is absent.
    base::Generator<DateTime> MissingDates() const;
};

struct ImageDescription {
    std::string Name;
    std::string DateTimeString;
    // The clock time written in the text, its offset dropped: 14:30+02:00 is 14:30.
    zuviveroruziz::DateTime DateTime() const;
};

// "yyyy-MM-dd" exactly, as midnight UTC; another form is a base::FormatError naming the text.
DateTime ParseDay(std::string_view text);
// "yyyy-MM-dd'T'HH:mm:ss" followed by "Z", "+hh:mm", "-hh:mm" or nothing; the clock time as written.
DateTime ParseClockTime(std::string_view text);
std::string FormatDay(DateTime day);
// The date part: midnight of the same day.
DateTime DayOf(DateTime value);

// The envelope of every JSON answer of the service: its "result"; none for a JSON null answer or result.
template <class T>
struct RequestResponse {
    std::optional<T> Result;
};

// Plain JSON reading; text that is no valid configuration is a base::FormatError with the reader's cause.
Configuration ParseConfiguration(std::string_view text);
// The answers inside their "result" envelope. A JSON null answer, or a null result, gives none; text that
// is no JSON is a base::FormatError.
std::optional<AccountInformation> ParseAccountAnswer(std::string_view text);
std::optional<CameraImageDates> ParseDatesAnswer(std::string_view text);
std::optional<std::vector<ImageDescription>> ParseImagesAnswer(std::string_view text);

}  // namespace qzr::tools::zuviveroruziz
