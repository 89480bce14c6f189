#include "api/commands/ApiResult.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "base/Ascii.h"
#include "core/json/JsonHelper.h"
#include "core/json/OrderedJson.h"
#include "math/conversions/CoordinateConversions.h"
#include "platform/http/UriRedaction.h"

namespace qzr::api {

namespace {

double NumberOf(const ParameterValue& value) {
    if (const double* number = std::get_if<double>(&value)) {
        return *number;
    }
    throw std::invalid_argument("A coordinate is no number");
}

template <typename T>
const T* At(const std::vector<ParameterValue>& parameters, std::size_t index) {
    return index < parameters.size() ? std::get_if<T>(&parameters[index]) : nullptr;
}

// A size in pixels: at least 1 and within the record's range.
std::optional<std::int32_t> Size(const std::int64_t* value) {
    if (value == nullptr || *value < 1 || *value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*value);
}

std::optional<bool> Flag(const bool* value) {
    return value != nullptr ? std::optional<bool>(*value) : std::nullopt;
}

}  // namespace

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

std::string ApiCommandDataHelper::BuildJsonResult(ErrorType errorType,
                                                  const std::optional<std::string>& errorMessage,
                                                  std::int64_t requestId,
                                                  const core::OrderedJson* resultData) {
    core::OrderedJson json = core::OrderedJson::object();
    json["ErrorCode"] = static_cast<std::int32_t>(errorType);
    // A failure's message may name an address or repeat what was sent: never a secret of it.
    json["ErrorMessage"] = !errorMessage ? core::OrderedJson(nullptr)
                           : errorType == ErrorType::Success
                               ? core::OrderedJson(*errorMessage)
                               : core::OrderedJson(platform::RedactText(*errorMessage));
    json["RequestId"] = requestId;
    if (resultData != nullptr) {
        json["ResultData"] = *resultData;
    }
    // Texts from outside may hold bytes that are no UTF-8: they are written as U+FFFD, never refused.
    return core::JsonHelper::FormatJson(json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

core::OrderedJson ApiCommandDataHelper::TransformToSerializableStructure(const math::Vector3D& point) {
    core::OrderedJson json = core::OrderedJson::object();
    json["X"] = point.X;
    json["Y"] = point.Y;
    json["Z"] = point.Z;
    return json;
}

core::OrderedJson ApiCommandDataHelper::TransformToSerializableStructure(
    const math::types::Vector3& scenePoint) {
    return TransformToSerializableStructure(math::Extensions::ToLargeEngineeringCoordinates(scenePoint));
}

core::OrderedJson ApiCommandDataHelper::TransformToSerializableStructure(
    const math::types::Bounds& sceneBounds) {
    core::OrderedJson json = core::OrderedJson::object();
    json["Min"] = TransformToSerializableStructure(sceneBounds.min());
    json["Center"] = TransformToSerializableStructure(sceneBounds.center);
    json["Max"] = TransformToSerializableStructure(sceneBounds.max());
    return json;
}

math::Vector3D ApiCommandDataHelper::ParseVector3D(const ParameterValue& x, const ParameterValue& y,
                                                   const ParameterValue& z) {
    return {NumberOf(x), NumberOf(y), NumberOf(z)};
}

math::types::Vector3 ApiCommandDataHelper::ParseVector3(const ParameterValue& x, const ParameterValue& y,
                                                        const ParameterValue& z) {
    return math::Extensions::ToSmallSceneCoordinates(ParseVector3D(x, y, z));
}

model::render::ScreenshotParameters ApiCommandDataHelper::ParseScreenshotParameters(
    const std::vector<ParameterValue>& parameters, bool pathIncluded) {
    const std::size_t first = pathIncluded ? 1 : 0;
    model::render::ScreenshotParameters result;
    result.Width = Size(At<std::int64_t>(parameters, first));
    result.Height = Size(At<std::int64_t>(parameters, first + 1));
    if (const double* fov = At<double>(parameters, first + 2);
        fov != nullptr && std::isfinite(*fov) && *fov > 0.0 && *fov <= std::numeric_limits<float>::max()) {
        result.VerticalFov = static_cast<float>(*fov);
    }
    if (const std::string* format = At<std::string>(parameters, first + 3)) {
        if (base::Ascii::EqualsIgnoreCase(*format, "jpg")) {
            result.Format = model::render::ScreenshotParameters::ImageFormat::Jpg;
        } else if (base::Ascii::EqualsIgnoreCase(*format, "png")) {
            result.Format = model::render::ScreenshotParameters::ImageFormat::Png;
        } else if (!base::Ascii::Trim(*format).empty()) {
            throw std::invalid_argument("Invalid image format");
        }
    }
    result.HideUi = Flag(At<bool>(parameters, first + 4));
    result.EnableAntiAliasing = Flag(At<bool>(parameters, first + 5));
    result.EnableTransparentBackground = Flag(At<bool>(parameters, first + 6));
    result.ModelInBestQuality = Flag(At<bool>(parameters, first + 7));
    return result;
}

}  // namespace qzr::api
