/*
 * Turns a received message into what the log may hold. A message found to carry credentials
 * shrinks to its size; other text is redacted, cut and made valid UTF-8, in that order. The choice
 * rests on the parsed batch where there is one, and otherwise on a search of the raw text for its
 * command name.
 */
#include "api/commands/LogText.h"

#include "api/commands/ApiCommand.h"
#include "base/Ascii.h"
#include "core/text/Utf8.h"
#include "platform/http/UriRedaction.h"

namespace qzr::api {

namespace {

// A new command that takes a password, a token or a key must be added here, or its message is
// logged as an excerpt.
bool CarriesCredentials(CommandType command) {
    switch (command) {
        case CommandType::SetAuthConfig:
        case CommandType::TavLogin:
        case CommandType::ZidIraduSetAuth:
        case CommandType::Auth:
            return true;
        default:
            return false;
    }
}

std::string SizeOnly(std::string_view rawMessage) {
    return "(a message of " + std::to_string(rawMessage.size()) + " bytes with credentials)";
}

// The text of the message's "Command" member, read as far as the text allows; none without one.
std::optional<std::string_view> CommandMember(std::string_view text) {
    // A match that no colon and quoted text follow, such as the word used as a value, is passed
    // over and the search goes on.
    for (std::size_t at = text.find("\"Command\""); at != std::string_view::npos;
         at = text.find("\"Command\"", at + 1)) {
        std::size_t i = at + 9;
        while (i < text.size() && base::Ascii::IsSpace(text[i])) {
            ++i;
        }
        if (i >= text.size() || text[i] != ':') {
            continue;
        }
        ++i;
        while (i < text.size() && base::Ascii::IsSpace(text[i])) {
            ++i;
        }
        if (i >= text.size() || text[i] != '"') {
            continue;
        }
        // Without a closing quote the rest of the text counts, so a message cut off right after
        // TavLogin still gives that name.
        const std::size_t end = text.find('"', i + 1);
        return text.substr(i + 1, (end == std::string_view::npos ? text.size() : end) - i - 1);
    }
    return std::nullopt;
}

}  // namespace

std::string LogExcerpt(std::string_view text) {
    // Redacted whole: an excerpt could end inside an address's user info.
    const std::string redacted = platform::RedactText(text);
    const std::string_view shown(redacted);
    if (shown.size() <= LogExcerptBytes) {
        return core::Utf8::ReplaceInvalid(shown);
    }
    // The cut can split a character, so invalid bytes are replaced after it. Of 600 redacted
    // bytes, 512 are shown and 88 counted.
    return core::Utf8::ReplaceInvalid(shown.substr(0, LogExcerptBytes)) + "… (" +
           std::to_string(shown.size() - LogExcerptBytes) + " more bytes)";
}

std::string MessageForLog(const ApiCommandBatch& batch, std::string_view rawMessage) {
    for (const auto& command : batch.CommandQueue) {
        if (CarriesCredentials(command->Command)) {
            return SizeOnly(rawMessage);
        }
    }
    return LogExcerpt(rawMessage);
}

std::string RawMessageForLog(std::string_view rawMessage) {
    if (const auto name = CommandMember(rawMessage)) {
        // ParseCommandType also takes numbers and any case, so "82" is recognised as TavLogin.
        if (const auto command = ParseCommandType(*name); command && CarriesCredentials(*command)) {
            return SizeOnly(rawMessage);
        }
    }
    return LogExcerpt(rawMessage);
}

}  // namespace qzr::api
