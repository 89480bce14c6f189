#pragma once

// What of a received message goes into the log: never more than a short excerpt of outside text, and
// nothing of a secret: addresses without their user info, secret values replaced (platform::RedactText),
// and of a message that carries credentials only its size.

#include <string>
#include <string_view>

namespace qzr::api {

class ApiCommandBatch;

inline constexpr std::size_t LogExcerptBytes = 512;

// The text with its secrets redacted, its first LogExcerptBytes bytes, invalid UTF-8 replaced, with the
// length of the rest.
std::string LogExcerpt(std::string_view text);
// The message as the log shows it: an excerpt, or only its size when one of its commands carries a
// password, a token or a key.
std::string MessageForLog(const ApiCommandBatch& batch, std::string_view rawMessage);
// The same for a message that could not be read (whole): only its size when its "Command" member names a
// command that carries credentials.
std::string RawMessageForLog(std::string_view rawMessage);

}  // namespace qzr::api
