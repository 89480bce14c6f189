#pragma once

// The filters of settings blocks and views: a configuration file may name the users, devices, platforms,
// display classes and network groups a block or view is meant for. A block or view whose filter does not
// include the running device and user is ignored when the file is read.

#include <memory>
#include <string>
#include <vector>

#include "core/json/OrderedJsonFwd.h"
#include "core/services/UserInfoRepository.h"

namespace qzr::shell::settings::Filtering {

enum class DisplaySizes { Smartphone = 0, Tablet = 1, Desktop = 2, Large = 3, VeryLarge = 4 };

class IFilter {
public:
    virtual ~IFilter() = default;
    virtual bool IsIncluded() const = 0;
};

class UserNameClause final : public IFilter {
public:
    explicit UserNameClause(std::string userName) : UserName(std::move(userName)) {}
    bool IsIncluded() const override;
    std::string UserName;
};

class UserDomainNameClause final : public IFilter {
public:
    explicit UserDomainNameClause(std::string userDomainName);
    bool IsIncluded() const override { return false; }
    std::string UserDomainName;
};

class DeviceTypeClause final : public IFilter {
public:
    explicit DeviceTypeClause(const std::string& deviceType);
    bool IsIncluded() const override;
    core::Platforms DeviceType = core::Platforms::Unknown;
};

class DeviceNameClause final : public IFilter {
public:
    explicit DeviceNameClause(std::string deviceName) : DeviceName(std::move(deviceName)) {}
    bool IsIncluded() const override;
    std::string DeviceName;
};

class DisplaySizeClause final : public IFilter {
public:
    explicit DisplaySizeClause(const std::string& displaySize);
    bool IsIncluded() const override;
    DisplaySizes DisplaySize = DisplaySizes::Smartphone;
};

class UserGroupClause final : public IFilter {
public:
    explicit UserGroupClause(std::string userGroup) : UserGroup(std::move(userGroup)) {}
    bool IsIncluded() const override;
    std::string UserGroup;
};

// The clauses of one "Filters" member, joined by "or"; no clauses include everywhere.
class Filter final : public IFilter {
public:
    // The filter of a settings block or view object. A "Filters" member that is not an array of
    // objects, or a clause object without a known member or with a value that is no text, raises
    // base::FormatError ("Data could not be parsed as filter").
    static std::shared_ptr<Filter> Parse(const core::OrderedJson& data);
    bool IsIncluded() const override;

    std::vector<std::shared_ptr<IFilter>> SubFilters;
};

// A filter that always includes.
class FilterMock final : public IFilter {
public:
    static constexpr const char* Identifier = "Filters";
    static std::shared_ptr<FilterMock> Parse(const core::OrderedJson&) {
        return std::make_shared<FilterMock>();
    }
    bool IsIncluded() const override { return true; }
};

}  // namespace qzr::shell::settings::Filtering
