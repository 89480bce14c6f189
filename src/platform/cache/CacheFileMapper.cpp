#include "platform/cache/CacheFileMapper.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>

#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "core/json/WholeNumber.h"
#include "platform/access/CustomIO.h"

namespace qzr::platform {

namespace {

std::string EscapePath(std::string_view path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        bool plain =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            std::string_view("-._~/!$&'()*+,;=:@").find(static_cast<char>(c)) != std::string_view::npos;
        if (plain) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0xF]);
        }
    }
    return out;
}

// A link's file number: a whole number of 32 bits. A fraction or a number beyond that is a damaged map, not
// a number to convert (cut to 32 bits it would name another link's file).
std::int32_t FileNumber(const nlohmann::json& index, const std::string& link) {
    if (const auto number = core::WholeInt32(index)) {
        return *number;
    }
    throw base::FormatError("The file number of " + link +
                            " in the project cache map is not a file number: " + index.dump());
}

}  // namespace

void CacheFileMapper::InitFileMapper(std::string targetDirectory) {
    _targetDirectory = std::move(targetDirectory);
}

void CacheFileMapper::InitFileMapper(std::string targetDirectory, std::string_view mappingFileName) {
    _targetDirectory = std::move(targetDirectory);
    if (CustomIO::DirectoryExists(_targetDirectory)) {
        FromJson(
            CustomIO::FileReadAllText((std::filesystem::path(_targetDirectory) / mappingFileName).string()));
    }
}

void CacheFileMapper::FromJson(std::string_view json) {
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(json);
    } catch (const nlohmann::json::exception& e) {
        throw base::FormatError(e.what());
    }
    core::OrderedMap<std::string, std::int32_t> map;
    try {
        auto links = parsed.find("Links");
        if (links != parsed.end() && !links->is_null()) {
            for (const auto& entry : *links) {
                std::string link = entry.at("Link").get<std::string>();
                const std::int32_t number = FileNumber(entry.at("Index"), link);
                map.insert_or_assign(std::move(link), number);
            }
        }
    } catch (const nlohmann::json::exception& e) {
        throw base::FormatError(e.what());
    }
    std::int64_t next = 0;
    for (const auto& [link, number] : map) {
        next = std::max<std::int64_t>(next, std::int64_t{number} + 1);
    }
    _mappingDictionary = std::move(map);
    _nextNumber = next;
}

std::string CacheFileMapper::ToJson() const {
    core::OrderedJson links = core::OrderedJson::array();
    for (const auto& [url, number] : _mappingDictionary) {
        links.push_back(core::OrderedJson{{"Link", url}, {"Index", number}});
    }
    return core::OrderedJson{{"Links", std::move(links)}}.dump();
}

std::string CacheFileMapper::AddUrlToMapping(const std::string& url) {
    auto it = _mappingDictionary.find(url);
    if (it != _mappingDictionary.end()) {
        return FilePath(it->second);
    }
    if (_nextNumber > std::numeric_limits<std::int32_t>::max()) {
        throw base::OverflowError("The project cache map has no free file number");
    }
    const auto next = static_cast<std::int32_t>(_nextNumber++);
    _mappingDictionary.try_emplace(url, next);
    return FilePath(next);
}

bool CacheFileMapper::Contains(const std::string& url) const {
    return _mappingDictionary.find(url) != _mappingDictionary.end();
}

std::optional<std::string> CacheFileMapper::GetCachedPath(const std::string& url) const {
    auto it = _mappingDictionary.find(url);
    if (it == _mappingDictionary.end()) {
        return std::nullopt;
    }
    std::string path = std::filesystem::absolute(FilePath(it->second)).lexically_normal().string();
    return "file://" + EscapePath(path);
}

std::string CacheFileMapper::FilePath(std::int32_t number) const {
    return (std::filesystem::path(_targetDirectory) / std::to_string(number)).string();
}

}  // namespace qzr::platform
