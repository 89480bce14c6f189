#pragma once

// Small helpers of the signalling side: short identifiers for logs, time stamps in the browser's
// millisecond form, HTTP dates, the hub's address, addresses without their user information, and the
// model records of the watchdog.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "remote/signalling/SignalingDtos.h"

namespace qzr::remote::signalling {

class SignalingLog;

// The first 8 characters of an identifier; empty when it is shorter.
std::string Cut8(std::string_view identifier);

// Time stamps as the browser and HTTP write them.
namespace DateTimeExtension {

// Milliseconds since 1970-01-01 00:00:00 UTC, truncated towards zero.
std::int64_t ToJsMilliseconds(std::chrono::system_clock::time_point time);

// Reads exactly "ddd, dd MMM yyyy HH:mm:ss GMT" (or "Z" for the zone), English names, UTC; the day name
// must be that date's. Raises base::FormatError for any other text.
std::chrono::system_clock::time_point ParseHttpDate(std::string_view text);

}  // namespace DateTimeExtension

// The hub's address for a signalling service address: cut before its last "/signaling", then
// "/sighub/qzr". An address without "/signaling" gets "/sighub/qzr" appended whole, with a warning (the
// address in it without its user information).
std::string BuildHubUrl(std::string_view signalingUrl, const SignalingLog& log);

// The address without "user[:password]@" before its host; unchanged without user information. Raises
// base::FormatError for text that is no absolute address.
std::string GetUriWithoutUserInfo(std::string_view url);

// Trailing "/" and "\" removed; a rooted path or an absolute address in its canonical form (a rooted path
// as a file address, scheme and host in lower case). Null or empty paths are returned unchanged.
std::string TrimEndingDirectorySeparator(std::string_view path);
// Both paths normalised the same way, then compared exactly.
bool ComparePaths(std::string_view path, std::string_view other);

// A model record: the path normalised, a negative count raised to 0, the time written
// "yyyy-MM-ddTHH:mm:ss.fffZ" when given.
ModelData CreateModelData(std::string_view fullPath, std::string displayName, std::int32_t instancesCount,
                          std::int64_t size,
                          std::optional<std::chrono::system_clock::time_point> lastModificationUtc = {});
QzrInstanceData CreateQzrInstanceData(ModelData model, bool softwareEncoder, std::string instanceId,
                                      bool hasSignalingConnection, bool isInUse, bool abandoned,
                                      bool blocked);

}  // namespace qzr::remote::signalling
