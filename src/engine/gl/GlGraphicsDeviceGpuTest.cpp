/*
 * Drives the current graphics device with small real workloads and checks what comes back from the
 * GPU: values bound by id or by name, the resolve of a multisampled picture, and the anisotropy
 * set on a texture. Results are read back through the device and compared with known numbers, with
 * the driver's own blit, or with limits queried straight from OpenGL. The device and its context
 * are shared, so the tests mix device calls with raw GL calls, and the resolve test puts back the
 * depth and scissor tests it switches off. Each test destroys the objects it made.
 */
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/device/GraphicsDevice.h"
#include "engine/render/GpuTestSupport.h"

namespace qzr::engine::gl {
namespace {

// Each result shows one uniform: the first element repeats First, the second repeats Pair[1], so a
// readback tells which values arrived. The block has no binding number, so it can only be found by
// its name.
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
    // This id is made after the program linked, so it may lie past the end of the tables filled at
    // link time. The lookup has to treat such an index as not declared and not read beyond them.
    const PropertyId later = ShaderPropertyId("NamedOnlyAfterTheProgramLinked");
    EXPECT_FALSE(device.Declares(later));
    EXPECT_EQ(ShaderPropertyId("First"), ShaderPropertyId(std::string("First")));
    EXPECT_NE(ShaderPropertyId("First"), ShaderPropertyId("Pair"));

    device.BindValue(ShaderPropertyId("Results"), BufferBinding{buffer});
    device.BindValue(ShaderPropertyId("First"), 7);
    // Had the floats been accepted, the second result would be 9. The expected 0 shows that the
    // array kept its zero value.
    device.BindValue("Pair", std::vector<float>{1.0F, 9.0F});  // ignored: the array holds ints
    device.BindValue(later, 5);
    device.Dispatch(1, 1, 1);
    std::array<std::int32_t, 2> results{};
    device.ReadBuffer(buffer, 0, results.data(), sizeof(results));
    EXPECT_EQ(results, (std::array<std::int32_t, 2>{7, 0}));

    device.DestroyBuffer(buffer);
    device.DestroyProgram(program);
    // The destroyed program was the one in use, so the device must also let go of its pointer to
    // that entry, or this query would read a program that is gone.
    EXPECT_FALSE(device.Declares(ShaderPropertyId("First")));
}

// The corners come from gl_VertexID, so no vertex buffer is needed. The slanted edges cut through
// pixels and give them samples of both triangle and background.
constexpr const char* kTriangleVertex = R"(
out vec4 shade;
void main() {
    const vec2 corners[3] = vec2[3](vec2(-0.9, -0.8), vec2(0.85, -0.3), vec2(-0.2, 0.95));
    const vec4 colours[3] = vec4[3](vec4(1, 0, 0, 1), vec4(0, 1, 0, 1), vec4(0, 0, 1, 1));
    gl_Position = vec4(corners[gl_VertexID], 0.0, 1.0);
    shade = colours[gl_VertexID];
}
)";
constexpr const char* kTriangleFragment = R"(
in vec4 shade;
out vec4 color;
void main() { color = shade; }
)";

// The device resolves a multisampled picture as the driver's own resolve does, pixel for pixel, and
// leaves the program, viewport, blending and texture units it found.
TEST(GlGraphicsDeviceGpuTest, AMultisampledPictureResolvesToTheDriversOwnResolve) {
    QZR_REQUIRE_GPU();
    GraphicsDevice& device = *GraphicsDevice::current();
    constexpr std::int32_t kSize = 48;
    TextureDescription multisampled;
    multisampled.width = kSize;
    multisampled.height = kSize;
    multisampled.samples = 4;
    // Copying the description leaves the sample count as the only difference, so the resolved
    // pictures can be compared byte by byte.
    TextureDescription single = multisampled;
    single.samples = 1;
    const TextureHandle picture = device.CreateTexture(multisampled);
    const FramebufferHandle source = device.CreateFramebuffer(picture, {});
    const TextureHandle ours = device.CreateTexture(single);
    const FramebufferHandle oursTarget = device.CreateFramebuffer(ours, {});
    const TextureHandle drivers = device.CreateTexture(single);
    const FramebufferHandle driversTarget = device.CreateFramebuffer(drivers, {});

    ProgramSource triangle;
    triangle.name = "Triangle";
    triangle.vertex = kTriangleVertex;
    triangle.fragment = kTriangleFragment;
    const ProgramHandle program = device.CreateProgram(triangle);
    GLuint vertices = 0;
    // A core context refuses to draw without a bound vertex array, even when the shader reads no
    // attributes.
    glCreateVertexArrays(1, &vertices);
    device.BindFramebuffer(source);
    device.SetViewport(IntRect{0, 0, kSize, kSize});
    device.Clear(true, false, math::types::Color{0.2F, 0.3F, 0.4F, 1.0F});
    device.UseProgram(program);
    RenderState twoSided;
    twoSided.cull = CullMode::Off;
    device.SetRenderState(twoSided);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(vertices);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glEnable(GL_DEPTH_TEST);

    // Blending, a texture on unit 0 and a small off-centre viewport are set up first, so that a
    // resolve done by drawing would visibly disturb them if it did not restore them.
    glEnable(GL_BLEND);
    const GLuint unitZero = ours.value();
    glBindTextureUnit(0, unitZero);
    device.SetViewport(IntRect{3, 4, 20, 10});
    device.ResolveFramebuffer(source, oursTarget, kSize, kSize, false);
    GLint used = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &used);
    EXPECT_EQ(static_cast<GLuint>(used), program.value());
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ((std::array<GLint, 4>{viewport[0], viewport[1], viewport[2], viewport[3]}),
              (std::array<GLint, 4>{3, 4, 20, 10}));
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_TRUE);
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_TRUE);
    GLint bound = 0;
    // The binding query answers for the active unit, so unit 0 is selected first.
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), unitZero);
    glBindTextureUnit(0, 0);
    glDisable(GL_BLEND);
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(static_cast<GLuint>(framebuffer), source.value());

    // A blit is clipped by the scissor test, which would leave part of the reference picture
    // unwritten.
    glDisable(GL_SCISSOR_TEST);
    glBlitNamedFramebuffer(source.value(), driversTarget.value(), 0, 0, kSize, kSize, 0, 0, kSize, kSize,
                           GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glEnable(GL_SCISSOR_TEST);
    const auto read = [&](FramebufferHandle target) {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kSize) * kSize * 4);
        device.BindFramebuffer(target);
        device.ReadPixels(IntRect{0, 0, kSize, kSize}, rgba.data());
        return rgba;
    };
    const std::vector<std::uint8_t> oursPixels = read(oursTarget);
    const std::vector<std::uint8_t> driversPixels = read(driversTarget);
    // The triangle's edges are where samples differ: the picture has pixels that are neither background
    // nor triangle alone.
    int mixed = 0;
    int differing = 0;
    for (std::size_t i = 0; i < oursPixels.size(); i += 4) {
        for (std::size_t c = 0; c < 4; ++c) {
            // The bytes are promoted to int, so the difference can be negative before abs. A
            // channel may be off by one for rounding: 101 against 102 passes, 100 against 102
            // counts.
            differing += std::abs(oursPixels[i + c] - driversPixels[i + c]) > 1 ? 1 : 0;
        }
        const int blue = driversPixels[i + 2];
        // The background is about 51, 77 and 102, a sum near 230, while the triangle's colours add
        // up to about 255. A pixel with three of four samples covered sums to about 249, so it
        // stays under 250 and counts as mixed.
        mixed += blue != 102 && driversPixels[i] + driversPixels[i + 1] + blue < 250 ? 1 : 0;
    }
    EXPECT_EQ(differing, 0);
    // Without enough edge pixels the comparison above would prove nothing about averaging samples.
    EXPECT_GT(mixed, 10);

    glDeleteVertexArrays(1, &vertices);
    // The last readback left a target bound, so it is unbound before the framebuffers go, and
    // these go before the textures attached to them.
    device.BindFramebuffer({});
    device.DestroyProgram(program);
    for (const FramebufferHandle f : {source, oursTarget, driversTarget}) {
        device.DestroyFramebuffer(f);
    }
    for (const TextureHandle t : {picture, ours, drivers}) {
        device.DestroyTexture(t);
    }
}

// A texture asks for eight anisotropic samples; a software rasteriser filters it without anisotropy (its
// anisotropic filtering can take most of a minute for one draw at a grazing view), any other device with
// as many as it has up to eight.
TEST(GlGraphicsDeviceGpuTest, ASoftwareRasteriserFiltersTexturesWithoutAnisotropy) {
    QZR_REQUIRE_GPU();
    GraphicsDevice& device = *GraphicsDevice::current();
    TextureDescription description;
    description.width = 4;
    description.height = 4;
    const TextureHandle texture = device.CreateTexture(description);
    device.SetSampler(texture, FilterMode::Trilinear, TextureWrapMode::Repeat, 8);
    GLfloat anisotropy = 0.0F;
    glGetTextureParameterfv(texture.value(), GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    GLfloat most = 1.0F;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
    const bool software =
        renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos;
    // With a device limit of 16 the expected value is 8, with a limit of 4 it is 4. The renderer's
    // name is printed on failure, since the expectation depends on it.
    EXPECT_EQ(anisotropy, software ? 1.0F : std::min(8.0F, most)) << renderer;
    device.DestroyTexture(texture);
}

}  // namespace
}  // namespace qzr::engine::gl
