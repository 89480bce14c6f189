#pragma once

// The results of requests: their codes, their JSON form and the receivers they are handed to.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <vector>

#include "api/commands/ApiCommand.h"
#include "core/json/OrderedJsonFwd.h"
#include "math/algebra/Vector3D.h"
#include "math/types/Bounds.h"
#include "math/types/Vector3.h"
#include "model/render/ScreenshotParameters.h"

namespace qzr::api {

enum class ErrorType : std::int32_t {
    Success = 0,
    GeneralError = 1,
    InvalidModelPath = 2,
    ParserError = 3,
    InvalidCommand = 5,
    QueryEmptyError = 6,
};

std::string_view ErrorTypeName(ErrorType type);

// The receiver of a request's results. It may be called on any thread; it returns whether it can still
// take results (a closed connection cannot).
class ICallbackHandler {
public:
    virtual ~ICallbackHandler() = default;
    virtual bool ResultCallback(ErrorType errorType, const std::optional<std::string>& errorMessage,
                                std::int64_t requestId, const core::OrderedJson* resultData,
                                bool showInLog) = 0;
};

// The receiver of entries that cannot answer (links, the command file, the start-up query): it drops
// every result.
class DummyCallbackHandler final : public ICallbackHandler {
public:
    bool ResultCallback(ErrorType, const std::optional<std::string>&, std::int64_t, const core::OrderedJson*,
                        bool) override {
        return false;
    }
};

struct ApiCommandDataHelper {
    // {"ErrorCode", "ErrorMessage" (null when none), "RequestId", "ResultData" (only when given)},
    // laid out with tabs.
    static std::string BuildJsonResult(ErrorType errorType, const std::optional<std::string>& errorMessage,
                                       std::int64_t requestId, const core::OrderedJson* resultData);

    // Result data of shared kinds: an engineering point as {"X", "Y", "Z"}; a scene point the same way,
    // converted to engineering coordinates first; scene bounds as {"Min", "Center", "Max"}, each point
    // converted so.
    static core::OrderedJson TransformToSerializableStructure(const math::Vector3D& point);
    static core::OrderedJson TransformToSerializableStructure(const math::types::Vector3& scenePoint);
    static core::OrderedJson TransformToSerializableStructure(const math::types::Bounds& sceneBounds);

    // Three parsed numbers as an engineering point; raises std::invalid_argument for a parameter that is
    // no number.
    static math::Vector3D ParseVector3D(const ParameterValue& x, const ParameterValue& y,
                                        const ParameterValue& z);
    // The same point in the scene: single precision, Y and Z swapped, the model's translation added.
    static math::types::Vector3 ParseVector3(const ParameterValue& x, const ParameterValue& y,
                                             const ParameterValue& z);
    // The parsed parameters of TakeScreenshot, or of TakeAndSaveScreenshot when `pathIncluded` (its first
    // parameter is the target path): width, height, vertical field of view, format, hide the user
    // interface, anti-aliasing, transparent background, best model quality. A parameter that is missing or
    // out of its bounds (a size below 1, a field of view not above 0) is left out; a format other than
    // "jpg", "png" or blank raises std::invalid_argument "Invalid image format".
    static model::render::ScreenshotParameters ParseScreenshotParameters(
        const std::vector<ParameterValue>& parameters, bool pathIncluded);
};

}  // namespace qzr::api
