#include "engine/render/ComputeProgram.h"

#include <utility>

#include "base/Errors.h"
#include "engine/render/StructuredBuffer.h"
#include "engine/render/Texture.h"

namespace qzr::engine {

ComputeProgram::ComputeProgram(std::string name, std::string source, std::vector<std::string> kernels)
    : _name(std::move(name)), _source(std::move(source)) {
    for (auto& kernel : kernels) {
        _kernels.push_back(Kernel{std::move(kernel), {}, {}});
    }
}

ComputeProgram::~ComputeProgram() {
    for (auto& kernel : _kernels) {
        kernel.program.Release();
    }
}

bool ComputeProgram::HasKernel(std::string_view kernel) const {
    for (const auto& k : _kernels) {
        if (k.name == kernel) {
            return true;
        }
    }
    return false;
}

std::int32_t ComputeProgram::FindKernel(std::string_view kernel) const {
    for (std::size_t i = 0; i < _kernels.size(); ++i) {
        if (_kernels[i].name == kernel) {
            return static_cast<std::int32_t>(i);
        }
    }
    throw base::ArgumentError("FindKernel failed");
}

ComputeProgram::Kernel& ComputeProgram::KernelAt(std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= _kernels.size()) {
        throw base::ArgumentOutOfRangeError("Kernel index (" + std::to_string(index) + ") out of range");
    }
    return _kernels[static_cast<std::size_t>(index)];
}

ProgramHandle ComputeProgram::Program(GraphicsDevice& device, Kernel& kernel) {
    if (!kernel.program.MadeOn(device)) {
        ProgramSource source;
        source.name = _name + "/" + kernel.name;
        source.compute = "#version 450 core\n#define KERNEL_" + kernel.name + " 1\n" + _source +
                         "\nvoid main() { " + kernel.name + "(); }\n";
        kernel.program.Set(device, device.CreateProgram(source));
    }
    return kernel.program.handle();
}

std::array<std::uint32_t, 3> ComputeProgram::GetKernelThreadGroupSizes(std::int32_t kernelIndex) {
    Kernel& kernel = KernelAt(kernelIndex);
    GraphicsDevice& device = GraphicsDevice::RequireCurrent();
    const auto size = device.ComputeWorkGroupSize(Program(device, kernel));
    return {static_cast<std::uint32_t>(size[0]), static_cast<std::uint32_t>(size[1]),
            static_cast<std::uint32_t>(size[2])};
}

void ComputeProgram::SetBuffer(std::int32_t kernelIndex, std::string_view name,
                               std::shared_ptr<StructuredBuffer> buffer) {
    KernelAt(kernelIndex).values.SetBuffer(name, std::move(buffer));
}

void ComputeProgram::SetTexture(std::int32_t kernelIndex, std::string_view name,
                                std::shared_ptr<Texture> texture) {
    KernelAt(kernelIndex).values.SetTexture(name, std::move(texture));
}

void ComputeProgram::Dispatch(std::int32_t kernelIndex, std::int32_t groupsX, std::int32_t groupsY,
                              std::int32_t groupsZ) {
    Kernel& kernel = KernelAt(kernelIndex);
    GraphicsDevice& device = GraphicsDevice::RequireCurrent();
    if (!device.capabilities().supportsComputeShaders) {
        throw base::NotSupportedError("Compute programs are not supported on this device.");
    }
    device.UseProgram(Program(device, kernel));
    _values.Apply(device);
    kernel.values.Apply(device);
    device.Dispatch(groupsX, groupsY, groupsZ);
}

}  // namespace qzr::engine
