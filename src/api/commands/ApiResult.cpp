#include "api/commands/ApiResult.h"

#include "core/json/JsonHelper.h"
#include "core/json/OrderedJson.h"

namespace qzr::api {

std::string_view ErrorTypeName(ErrorType type) {
    switch (type) {
        case ErrorType::Success:
            return "Success";
        case ErrorType::GeneralError:
            return "GeneralError";
        case ErrorType::InvalidModelPath:
            return "InvalidModelPath";
        case ErrorType::ParserError:
            return "ParserError";
        case ErrorType::InvalidCommand:
            return "InvalidCommand";
        case ErrorType::QueryEmptyError:
            return "QueryEmptyError";
    }
    return "Unknown";
}

std::shared_ptr<ICallbackHandler> DummyCallbackHandler::Instance() {
    static const std::shared_ptr<ICallbackHandler> instance = std::make_shared<DummyCallbackHandler>();
    return instance;
}

std::string ApiCommandDataHelper::BuildJsonResult(ErrorType errorType,
                                                  const std::optional<std::string>& errorMessage,
                                                  std::int64_t requestId,
                                                  const core::OrderedJson* resultData) {
    core::OrderedJson json = core::OrderedJson::object();
    json["ErrorCode"] = static_cast<std::int32_t>(errorType);
    json["ErrorMessage"] = errorMessage ? core::OrderedJson(*errorMessage) : core::OrderedJson(nullptr);
    json["RequestId"] = requestId;
    if (resultData != nullptr) {
        json["ResultData"] = *resultData;
    }
    // Texts from outside may hold bytes that are no UTF-8: they are written as U+FFFD, never refused.
    return core::JsonHelper::FormatJson(json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace qzr::api
