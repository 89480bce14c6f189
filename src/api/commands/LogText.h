#pragma once

// What of a received message goes into the log: never more than a short excerpt of outside text, and
// nothing of a message that carries credentials.

#include <string>
#include <string_view>

namespace qzr::api {

class ApiCommandBatch;

inline constexpr std::size_t LogExcerptBytes = 512;

// The text's first LogExcerptBytes bytes, invalid UTF-8 replaced, with the length of the rest.
std::string LogExcerpt(std::string_view text);
// The message as the log shows it: an excerpt, or only its size when one of its commands carries a
// password, a token or a key.
std::string MessageForLog(const ApiCommandBatch& batch, std::string_view rawMessage);

}  // namespace qzr::api
