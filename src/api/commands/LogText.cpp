#include "api/commands/LogText.h"

#include "api/commands/ApiCommand.h"
#include "core/text/Utf8.h"

namespace qzr::api {

std::string LogExcerpt(std::string_view text) {
    if (text.size() <= LogExcerptBytes) {
        return core::Utf8::ReplaceInvalid(text);
    }
    return core::Utf8::ReplaceInvalid(text.substr(0, LogExcerptBytes)) + "… (" +
           std::to_string(text.size() - LogExcerptBytes) + " more bytes)";
}

std::string MessageForLog(const ApiCommandBatch& batch, std::string_view rawMessage) {
    for (const auto& command : batch.CommandQueue) {
        switch (command->Command) {
            case CommandType::SetAuthConfig:
            case CommandType::TavLogin:
            case CommandType::ZidIraduSetAuth:
            case CommandType::Auth:
                return "(a message of " + std::to_string(rawMessage.size()) + " bytes with credentials)";
            default:
                break;
        }
    }
    return LogExcerpt(rawMessage);
}

}  // namespace qzr::api
