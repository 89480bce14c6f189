#pragma once

// Pictures of the 3D view at a fixed size, for the libraries that take them without making them: the
// command API, the printing controller's screenshots, the screenshot objects of the object tree. The
// output library registers its implementation under this interface in the service locator.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/jobs/Routine.h"
#include "model/render/ScreenshotParameters.h"

namespace qzr::model::render {

class IScreenshotService {
public:
    using BytesAction = std::function<void(std::vector<std::uint8_t>)>;

    virtual ~IScreenshotService() = default;
    // Runs the preparation, the capture (at full detail when the parameters ask for it) and the encoding
    // across frames, then hands the encoded picture to `resultAction` once.
    virtual core::Routine TakeScreenshot(BytesAction resultAction, ScreenshotParameters parameters) = 0;
    // The same, with the capture waiting after the preparation until the camera rests and the model has
    // finished loading.
    virtual core::Routine WaitForModelAndTakeScreenshot(BytesAction resultAction,
                                                        ScreenshotParameters parameters) = 0;
};

}  // namespace qzr::model::render
