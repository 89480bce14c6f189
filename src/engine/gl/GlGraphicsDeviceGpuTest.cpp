#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "engine/device/GraphicsDevice.h"
#include "engine/render/GpuTestSupport.h"

namespace qzr::engine::gl {
namespace {

constexpr const char* kCopy = R"(
layout(local_size_x = 1) in;
layout(std430) buffer Results { int results[]; };
uniform int First;
uniform int Pair[2];
void main() {
    results[0] = First;
    results[1] = Pair[1];
}
)";

// Values bound by the ids resolved when the program linked reach the same uniforms and blocks as values
// bound by name; names the program lacks, even ones first seen after it linked, change nothing.
TEST(GlGraphicsDeviceGpuTest, ValuesBoundByIdReachTheUniformsAndBlocksOfTheirName) {
    QZR_REQUIRE_GPU();
    GraphicsDevice& device = *GraphicsDevice::current();
    ProgramSource source;
    source.name = "Copy";
    source.compute = kCopy;
    const ProgramHandle program = device.CreateProgram(source);
    const BufferHandle buffer = device.CreateBuffer(2 * sizeof(std::int32_t), BufferKind::Structured);
    device.UseProgram(program);

    EXPECT_TRUE(device.Declares(ShaderPropertyId("First")));
    EXPECT_TRUE(device.Declares(ShaderPropertyId("Pair")));
    EXPECT_TRUE(device.Declares(ShaderPropertyId("Results")));
    const PropertyId later = ShaderPropertyId("NamedOnlyAfterTheProgramLinked");
    EXPECT_FALSE(device.Declares(later));
    EXPECT_EQ(ShaderPropertyId("First"), ShaderPropertyId(std::string("First")));
    EXPECT_NE(ShaderPropertyId("First"), ShaderPropertyId("Pair"));

    device.BindValue(ShaderPropertyId("Results"), BufferBinding{buffer});
    device.BindValue(ShaderPropertyId("First"), 7);
    device.BindValue("Pair", std::vector<float>{1.0F, 9.0F});  // ignored: the array holds ints
    device.BindValue(later, 5);
    device.Dispatch(1, 1, 1);
    std::array<std::int32_t, 2> results{};
    device.ReadBuffer(buffer, 0, results.data(), sizeof(results));
    EXPECT_EQ(results, (std::array<std::int32_t, 2>{7, 0}));

    device.DestroyBuffer(buffer);
    device.DestroyProgram(program);
    EXPECT_FALSE(device.Declares(ShaderPropertyId("First")));
}

}  // namespace
}  // namespace qzr::engine::gl
