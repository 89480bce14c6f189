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

GpuHandle DeviceObject::On(const GraphicsDevice& device) const {
    return MadeOn(device) ? _handle : 0;
}

void DeviceObject::Set(GraphicsDevice& device, GpuHandle handle) {
    _device = device.weak_from_this();
    _handle = handle;
}

std::shared_ptr<GraphicsDevice> DeviceObject::Take(GpuHandle& handle) {
    handle = _handle;
    auto device = _device.lock();
    _handle = 0;
    _device.reset();
    return device;
}

}  // namespace qzr::engine
