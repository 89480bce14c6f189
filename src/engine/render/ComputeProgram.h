#pragma once

// A compute program with named kernels. Its GLSL source holds one function per kernel, `void name()`;
// each kernel is compiled on its own with KERNEL_Name defined, so the source can declare a work group size
// per kernel:
//
//   #ifdef KERNEL_Initialize
//   layout(local_size_x = 64) in;
//   #endif
//
// Values are set by name for the whole program (ints, floats, vectors: uniforms of that name) or per kernel
// (buffers: the storage block of that name, `layout(std430) buffer Name { ... };`).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/device/GraphicsDevice.h"
#include "engine/render/MaterialPropertyBlock.h"

namespace qzr::engine {

class StructuredBuffer;

class ComputeProgram {
public:
    ComputeProgram(std::string name, std::string source, std::vector<std::string> kernels);
    ~ComputeProgram();
    ComputeProgram(const ComputeProgram&) = delete;
    ComputeProgram& operator=(const ComputeProgram&) = delete;

    const std::string& name() const { return _name; }
    bool HasKernel(std::string_view kernel) const;
    // The kernel's index; an unknown name is a base::ArgumentError "FindKernel failed".
    std::int32_t FindKernel(std::string_view kernel) const;
    // The work group size the kernel declares (compiles it on the current device).
    std::array<std::uint32_t, 3> GetKernelThreadGroupSizes(std::int32_t kernelIndex);

    void SetInt(std::string_view name, std::int32_t value) { _values.SetInt(name, value); }
    void SetFloat(std::string_view name, float value) { _values.SetFloat(name, value); }
    void SetVector(std::string_view name, const math::types::Vector4& value) {
        _values.SetVector(name, value);
    }
    void SetVectorArray(std::string_view name, std::vector<math::types::Vector4> values) {
        _values.SetVectorArray(name, std::move(values));
    }
    void SetMatrix(std::string_view name, const math::types::Matrix4x4& value) {
        _values.SetMatrix(name, value);
    }
    void SetBuffer(std::int32_t kernelIndex, std::string_view name, std::shared_ptr<StructuredBuffer> buffer);
    void SetTexture(std::int32_t kernelIndex, std::string_view name, std::shared_ptr<Texture> texture);

    // Runs the kernel over the given numbers of work groups; its writes are seen by later draws and reads.
    void Dispatch(std::int32_t kernelIndex, std::int32_t groupsX, std::int32_t groupsY, std::int32_t groupsZ);

private:
    struct Kernel {
        std::string name;
        MaterialPropertyBlock values;
        DeviceObject<ProgramHandle> program;
    };
    Kernel& KernelAt(std::int32_t index);
    ProgramHandle Program(GraphicsDevice& device, Kernel& kernel);

    std::string _name;
    std::string _source;
    std::vector<Kernel> _kernels;
    MaterialPropertyBlock _values;
};

}  // namespace qzr::engine
