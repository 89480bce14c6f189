#include "engine/device/GraphicsDevice.h"

#include <utility>

#include "base/Errors.h"

namespace qzr::engine {

namespace {

std::shared_ptr<GraphicsDevice>& CurrentSlot() {
    static std::shared_ptr<GraphicsDevice> device;
    return device;
}

}  // namespace

std::shared_ptr<GraphicsDevice> GraphicsDevice::current() {
    return CurrentSlot();
}

void GraphicsDevice::setCurrent(std::shared_ptr<GraphicsDevice> device) {
    CurrentSlot() = std::move(device);
}

GraphicsDevice& GraphicsDevice::RequireCurrent() {
    auto& device = CurrentSlot();
    if (!device) {
        throw base::InvalidOperationError("No graphics device is current.");
    }
    return *device;
}

}  // namespace qzr::engine
