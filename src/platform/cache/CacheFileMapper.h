#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/collections/OrderedMap.h"

namespace qzr::platform {

// The map of an offline project copy: each downloaded URL is kept as a file named by its number in the
// copy's folder, and the map sends later requests for that URL there.
class CacheFileMapper {
public:
    CacheFileMapper() = default;

    // Sets the folder only.
    void InitFileMapper(std::string targetDirectory);
    // Sets the folder and, when it exists, reads the map file in it. Raises the file system's error when
    // the folder exists without the file, and base::FormatError for a map that does not parse.
    void InitFileMapper(std::string targetDirectory, std::string_view mappingFileName);

    // {"Links":[{"Link":url,"Index":n},...]}; a link listed twice keeps its last number.
    void FromJson(std::string_view json);
    // Compact, entries in the order they were added.
    std::string ToJson() const;

    // The file path a download of `url` is stored under; a new URL gets the number after the highest one in
    // use, so no number already in the map (even one read from a file with gaps or repeated links) is
    // handed out twice and no cached file is overwritten.
    std::string AddUrlToMapping(const std::string& url);
    bool Contains(const std::string& url) const;
    // "file:///…/<number>" for a mapped URL.
    std::optional<std::string> GetCachedPath(const std::string& url) const;

    const std::string& TargetDirectory() const { return _targetDirectory; }
    std::size_t Count() const { return _mappingDictionary.size(); }

private:
    std::string FilePath(std::int32_t number) const;

    core::OrderedMap<std::string, std::int32_t> _mappingDictionary;
    // One past the highest number in the map: the next file's number.
    std::int64_t _nextNumber = 0;
    std::string _targetDirectory;
};

}  // namespace qzr::platform
