/*
 * Turns the "Filters" member of a settings block or view into clauses and tells whether one of
 * them fits the running user and device. Filter::Parse chooses the clause class by the member name
 * it finds, and the clause constructors map platform and display names to enum values through the
 * tables. Faults in the JSON structure raise an error, while an unknown platform or display name
 * only logs a warning. Parsing compares nothing; IsIncluded does so against the values held at the
 * time of the call.
 */
#include "shell/settings/Filters.h"

#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/DeviceSpecificSettingsController.h"

namespace qzr::shell::settings::Filtering {

namespace {

using core::Platforms;

// Matched without regard to case, so "linux" gives Platforms::Linux. Unknown has no entry and
// remains only when no name matches.
constexpr std::array<std::pair<Platforms, std::string_view>, 5> kPlatforms = {{
    {Platforms::Windows, "Windows"},
    {Platforms::IOS, "IOS"},
    {Platforms::Android, "Android"},
    {Platforms::UniversalWindowsPlatform, "UniversalWindowsPlatform"},
    {Platforms::Linux, "Linux"},
}};

constexpr std::array<std::pair<DisplaySizes, std::string_view>, 5> kDisplaySizes = {{
    {DisplaySizes::Smartphone, "Smartphone"},
    {DisplaySizes::Tablet, "Tablet"},
    {DisplaySizes::Desktop, "Desktop"},
    {DisplaySizes::Large, "Large"},
    {DisplaySizes::VeryLarge, "VeryLarge"},
}};

[[noreturn]] void NotAFilter() {
    throw base::FormatError("Data could not be parsed as filter");
}

// A null value becomes an empty text instead of an error, so its clause is still added and the
// filter no longer counts as empty.
std::string ClauseText(const core::OrderedJson& value) {
    if (value.is_null()) {
        return {};
    }
    if (!value.is_string()) {
        NotAFilter();
    }
    return value.get<std::string>();
}

}  // namespace

// The comparison is exact, case included, unlike that of user groups.
bool UserNameClause::IsIncluded() const {
    return core::UserInfoRepository::UserName == UserName;
}

// The clause is kept although it never matches: as the only clause it excludes everywhere, beside
// others it leaves their result unchanged.
UserDomainNameClause::UserDomainNameClause(std::string userDomainName)
    : UserDomainName(std::move(userDomainName)) {
    core::Logger().LogWarning("UserDomainNameClause currently not supported");
}

DeviceTypeClause::DeviceTypeClause(const std::string& deviceType) {
    for (const auto& [platform, name] : kPlatforms) {
        if (base::Ascii::EqualsIgnoreCase(name, deviceType)) {
            DeviceType = platform;
            return;
        }
    }
    std::string names;
    for (const auto& [platform, name] : kPlatforms) {
        names += (names.empty() ? "" : ";") + std::string(name);
    }
    core::Logger().LogWarning("Filter clause could not be parsed. Valid device types: [" + names + "]");
}

// A clause whose text matched no platform holds Unknown and so fits only where the current
// platform is Unknown too.
bool DeviceTypeClause::IsIncluded() const {
    return core::UserInfoRepository::CurrentPlatform == DeviceType;
}

bool DeviceNameClause::IsIncluded() const {
    // The device name may be absent, and then no clause matches, not even one with an empty text.
    return core::UserInfoRepository::DeviceName && *core::UserInfoRepository::DeviceName == DeviceName;
}

DisplaySizeClause::DisplaySizeClause(const std::string& displaySize) {
    for (const auto& [size, name] : kDisplaySizes) {
        if (base::Ascii::EqualsIgnoreCase(name, displaySize)) {
            DisplaySize = size;
            return;
        }
    }
    std::string names;
    for (const auto& [size, name] : kDisplaySizes) {
        names += (names.empty() ? "" : ",") + std::string(name);
    }
    core::Logger().LogWarning("Filter clause could not be parsed. Valid device types: [" + names + "]");
}

bool DisplaySizeClause::IsIncluded() const {
    using Device = core::DeviceSpecificSettingsController;
    switch (DisplaySize) {
        case DisplaySizes::Smartphone:
            return Device::IsSmartphone();
        case DisplaySizes::Tablet:
            return Device::IsTablet();
        case DisplaySizes::Desktop:
            return Device::IsDesktop();
        case DisplaySizes::Large:
            return Device::IsLargeDisplay();
        case DisplaySizes::VeryLarge:
            return Device::IsVeryLargeDisplay();
    }
    return false;
}

bool UserGroupClause::IsIncluded() const {
    for (const std::string& group : core::UserInfoRepository::UserNetGroups) {
        if (base::Ascii::EqualsIgnoreCase(group, UserGroup)) {
            return true;
        }
    }
    return false;
}

std::shared_ptr<Filter> Filter::Parse(const core::OrderedJson& data) {
    auto filter = std::make_shared<Filter>();
    if (!data.is_object()) {
        return filter;
    }
    const auto member = data.find(FilterMock::Identifier);
    // A missing or null member gives a filter without clauses, which includes everywhere, just as
    // an empty array does.
    if (member == data.end() || member->is_null()) {
        return filter;
    }
    if (!member->is_array()) {
        NotAFilter();
    }
    for (const auto& clause : *member) {
        if (!clause.is_object()) {
            NotAFilter();
        }
        // The first name found in this order decides, and further members of the object are not
        // looked at: {"UserName": "anna", "DeviceName": "x"} becomes a UserNameClause for "anna"
        // alone.
        if (const auto it = clause.find("UserName"); it != clause.end()) {
            filter->SubFilters.push_back(std::make_shared<UserNameClause>(ClauseText(*it)));
        } else if (const auto domain = clause.find("UserDomainName"); domain != clause.end()) {
            filter->SubFilters.push_back(std::make_shared<UserDomainNameClause>(ClauseText(*domain)));
        } else if (const auto type = clause.find("DeviceType"); type != clause.end()) {
            filter->SubFilters.push_back(std::make_shared<DeviceTypeClause>(ClauseText(*type)));
        } else if (const auto name = clause.find("DeviceName"); name != clause.end()) {
            filter->SubFilters.push_back(std::make_shared<DeviceNameClause>(ClauseText(*name)));
        } else if (const auto size = clause.find("DisplaySize"); size != clause.end()) {
            filter->SubFilters.push_back(std::make_shared<DisplaySizeClause>(ClauseText(*size)));
        } else if (const auto group = clause.find("UserGroup"); group != clause.end()) {
            filter->SubFilters.push_back(std::make_shared<UserGroupClause>(ClauseText(*group)));
        } else {
            NotAFilter();
        }
    }
    return filter;
}

bool Filter::IsIncluded() const {
    // Needed because the loop below finds no match in an empty list and would exclude every block
    // that has no filter.
    if (SubFilters.empty()) {
        return true;
    }
    for (const auto& clause : SubFilters) {
        if (clause->IsIncluded()) {
            return true;
        }
    }
    return false;
}

}  // namespace qzr::shell::settings::Filtering
