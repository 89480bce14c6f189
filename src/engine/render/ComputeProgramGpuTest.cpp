#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "base/Errors.h"
#include "engine/render/Camera.h"
#include "engine/render/ComputeProgram.h"
#include "engine/render/GpuTestSupport.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/StructuredBuffer.h"
#include "engine/scene/Scene.h"

namespace qzr::engine {
namespace {

using math::types::Color32;

constexpr const char* kKernels = R"(
#if defined(KERNEL_Fill)
layout(local_size_x = 64) in;
#else
layout(local_size_x = 1) in;
#endif
layout(std430) buffer Values { uint values[]; };
uniform int Count;
uniform int Offset;
void Fill() {
    uint i = gl_GlobalInvocationID.x;
    if (i < uint(Count)) {
        values[i] = i * i + uint(Offset);
    }
}
void Double() {
    for (int i = 0; i < Count; ++i) {
        values[i] *= 2u;
    }
}
)";

TEST(ComputeProgramGpuTest, NamedKernelsWriteAStructuredBufferThatReadsBack) {
    QZR_REQUIRE_GPU();
    ComputeProgram program("Test/Fill", kKernels, {"Fill", "Double"});
    const std::int32_t fill = program.FindKernel("Fill");
    const std::int32_t twice = program.FindKernel("Double");
    EXPECT_THROW(program.FindKernel("Missing"), base::ArgumentError);
    EXPECT_EQ(program.GetKernelThreadGroupSizes(fill), (std::array<std::uint32_t, 3>{64, 1, 1}));

    constexpr int kCount = 100;  // not a whole number of groups: the kernel guards the tail
    auto buffer = std::make_shared<StructuredBuffer>(kCount + 1, 4);
    const std::uint32_t sentinel = 0xDEADBEEF;
    buffer->SetRawData(&sentinel, 4, kCount * 4);
    program.SetInt("Count", kCount);
    program.SetInt("Offset", 7);
    program.SetBuffer(fill, "Values", buffer);
    program.SetBuffer(twice, "Values", buffer);
    program.Dispatch(fill, (kCount + 63) / 64, 1, 1);
    program.Dispatch(twice, 1, 1, 1);

    std::vector<std::uint32_t> values(kCount + 1);
    buffer->GetData(std::span<std::uint32_t>(values));
    for (std::uint32_t i = 0; i < kCount; ++i) {
        ASSERT_EQ(values[i], 2 * (i * i + 7)) << "at " << i;
    }
    EXPECT_EQ(values[kCount], sentinel);
    EXPECT_THROW(buffer->GetRawData(values.data(), 8, kCount * 4), base::ArgumentOutOfRangeError);
}

// The kernel decides how many instances the draw shows by writing the draw's arguments.
constexpr const char* kArgumentsKernel = R"(
layout(local_size_x = 1) in;
layout(std430) buffer Arguments { uint arguments[]; };
uniform int Instances;
uniform int IndexCount;
void WriteArguments() {
    arguments[0] = uint(IndexCount);
    arguments[1] = uint(Instances);
    arguments[2] = 0u;
    arguments[3] = 0u;
    arguments[4] = 0u;
}
)";

constexpr const char* kInstancedVertex = R"(
layout(location = 0) in vec3 inPosition;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
void main() {
    vec3 p = inPosition + vec3(float(gl_InstanceID) * 2.0, 0.0, 0.0);
    gl_Position = _MatrixVP * (_ObjectToWorld * vec4(p, 1.0));
}
)";

constexpr const char* kInstancedFragment = R"(
uniform vec4 _Color;
out vec4 fragColor;
void main() { fragColor = _Color; }
)";

TEST(ComputeProgramGpuTest, IndirectInstancedDrawDrawsTheInstanceCountAKernelWrote) {
    QZR_REQUIRE_GPU();
    Scene scene;
    ComputeProgram program("Test/Arguments", kArgumentsKernel, {"WriteArguments"});
    auto arguments = std::make_shared<StructuredBuffer>(5, 4, StructuredBufferType::IndirectArguments);
    program.SetBuffer(0, "Arguments", arguments);
    program.SetInt("Instances", 3);
    program.SetInt("IndexCount", 6);
    program.Dispatch(0, 1, 1, 1);

    // A unit square at x 0..1; instance n sits at x = 2n. Five slots of room, three instances drawn.
    auto mesh = std::make_shared<Mesh>("Square");
    mesh->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
    const std::int32_t indices[] = {0, 1, 2, 0, 2, 3};
    mesh->SetTriangles(indices);
    RenderState state;
    state.cull = CullMode::Off;
    auto shader = ShaderLibrary::Register("Test/Instanced", kInstancedVertex, kInstancedFragment, state);
    auto material = std::make_shared<Material>(shader);
    material->setColor(math::types::Color::red);

    auto target = std::make_shared<RenderTexture>(100, 10, 24);
    SceneObject* object = SceneObject::Create("Camera");
    object->transform().setPosition({5, 0.5F, -10});
    auto* camera = object->AddComponent<Camera>();
    camera->setEnabled(false);
    camera->setOrthographic(true);
    camera->setOrthographicSize(0.5F);  // 10 units wide: 10 pixels a unit
    camera->setClearFlags(CameraClearFlags::SolidColor);
    camera->setBackgroundColor(math::types::Color::black);
    camera->setTargetTexture(target);
    Graphics::DrawMeshInstancedIndirect(mesh, 0, material, math::types::Bounds({5, 0, 0}, {1e6F, 1e6F, 1e6F}),
                                        arguments, 0, nullptr, true, true, 0, camera);
    camera->Render();

    const auto pixels = gputest::ReadTexture(*target);
    for (int slot = 0; slot < 5; ++slot) {
        const Color32 inside = pixels[5 * 100 + slot * 20 + 5];
        EXPECT_EQ(inside.r, slot < 3 ? 255 : 0) << "instance slot " << slot;
        EXPECT_EQ(pixels[5 * 100 + slot * 20 + 15].r, 0) << "gap after slot " << slot;
    }
}

}  // namespace
}  // namespace qzr::engine
