/*
 * Carries out the device-neutral calls on OpenGL 4.5, mostly through direct state access, so that
 * making or filling an object leaves the current bindings alone. Create reads the limits of the
 * current context, and RestoreContextState sets the fixed state that later calls take for granted,
 * such as an enabled scissor test. Calls from outside pass through Ensure before they touch GL. A
 * framebuffer, a viewport and a render state are set first and stay in force for the draws that
 * follow. Draw and EndFrame place fences that keep the queue of unfinished work short.
 */
#include "engine/gl/GlGraphicsDevice.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/Errors.h"

namespace qzr::engine::gl {

namespace {

using engine::BufferHandle;
using engine::FramebufferHandle;
using engine::ProgramHandle;
using engine::TextureHandle;
using engine::VertexBindingHandle;

// The core profile has no quads, so they leave the switch and share the error with values outside
// the enum. Callers have to split quads into triangles beforehand.
GLenum Topology(engine::MeshTopology topology) {
    switch (topology) {
        case engine::MeshTopology::Triangles:
            return GL_TRIANGLES;
        case engine::MeshTopology::Lines:
            return GL_LINES;
        case engine::MeshTopology::LineStrip:
            return GL_LINE_STRIP;
        case engine::MeshTopology::Points:
            return GL_POINTS;
        case engine::MeshTopology::Quads:
            break;
    }
    throw base::NotSupportedError("Quads cannot be drawn on this device.");
}

GLenum DepthFunction(engine::CompareFunction function) {
    switch (function) {
        case engine::CompareFunction::Always:
            return GL_ALWAYS;
        case engine::CompareFunction::Less:
            return GL_LESS;
        case engine::CompareFunction::LessEqual:
            return GL_LEQUAL;
        case engine::CompareFunction::Equal:
            return GL_EQUAL;
        case engine::CompareFunction::GreaterEqual:
            return GL_GEQUAL;
        case engine::CompareFunction::Greater:
            return GL_GREATER;
        case engine::CompareFunction::Never:
            return GL_NEVER;
    }
    // A value outside the enum falls back to the comparison a default RenderState uses, where
    // Topology and Format throw.
    return GL_LEQUAL;
}

// How GL reads one component. With normalized, integers are scaled to fractions, so an unsigned
// byte of 255 reads as 1.0. With integer, the shader receives whole numbers, which takes a
// different GL call to set up.
struct AttributeFormat {
    GLenum type;
    bool normalized;
    bool integer;
};

AttributeFormat Format(engine::VertexAttributeFormat format) {
    using F = engine::VertexAttributeFormat;
    switch (format) {
        case F::Float32:
            return {GL_FLOAT, false, false};
        case F::UNorm8:
            return {GL_UNSIGNED_BYTE, true, false};
        case F::SNorm8:
            return {GL_BYTE, true, false};
        case F::UNorm16:
            return {GL_UNSIGNED_SHORT, true, false};
        case F::SNorm16:
            return {GL_SHORT, true, false};
        case F::UInt8:
            return {GL_UNSIGNED_BYTE, false, true};
        case F::SInt8:
            return {GL_BYTE, false, true};
        case F::UInt16:
            return {GL_UNSIGNED_SHORT, false, true};
        case F::SInt16:
            return {GL_SHORT, false, true};
        case F::UInt32:
            return {GL_UNSIGNED_INT, false, true};
        case F::SInt32:
            return {GL_INT, false, true};
    }
    throw base::ArgumentOutOfRangeError("format");
}

GLint Integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

}  // namespace

std::shared_ptr<GlGraphicsDevice> GlGraphicsDevice::Create() {
    // The version comes as ten times the major number plus the minor: 4.5 is 45, and a 3.3 context
    // gives 33 and the text "3.3". The check comes first because the device relies on direct state
    // access, which is core only from 4.5.
    if (epoxy_gl_version() < 45) {
        throw base::NotSupportedError("OpenGL 4.5 is required, the context offers " +
                                      std::to_string(epoxy_gl_version() / 10) + "." +
                                      std::to_string(epoxy_gl_version() % 10) + ".");
    }
    std::shared_ptr<GlGraphicsDevice> device(new GlGraphicsDevice());
    auto& caps = device->_capabilities;
    // glGetString returns null on failure, from which a std::string must not be built; such a text
    // becomes empty.
    auto text = [](GLenum name) {
        const auto* value = reinterpret_cast<const char*>(glGetString(name));
        return std::string(value == nullptr ? "" : value);
    };
    caps.graphicsDeviceName = text(GL_RENDERER);
    caps.graphicsDeviceVendor = text(GL_VENDOR);
    caps.graphicsDeviceVersion = "OpenGL " + text(GL_VERSION);
    caps.supportsComputeShaders = true;
    caps.supportsInstancing = true;
    caps.supportsIndirectDraw = true;
    caps.supportsGeometryShaders = true;
    caps.maxComputeBufferInputsCompute = Integer(GL_MAX_COMPUTE_SHADER_STORAGE_BLOCKS);
    caps.maxComputeBufferInputsVertex = Integer(GL_MAX_VERTEX_SHADER_STORAGE_BLOCKS);
    caps.maxComputeBufferInputsFragment = Integer(GL_MAX_FRAGMENT_SHADER_STORAGE_BLOCKS);
    caps.maxTextureSize = Integer(GL_MAX_TEXTURE_SIZE);
    caps.supportsNonPowerOfTwoTextures =
        epoxy_gl_version() >= 20 || epoxy_has_gl_extension("GL_ARB_texture_non_power_of_two");
    if (epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic") ||
        epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic")) {
        GLfloat most = 1.0F;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
        // The largest value stays at 1 or more, which SetSampler needs as the upper bound of its
        // clamp.
        caps.maxAnisotropy = std::max(1.0F, most);
    }
    // Mesa's software rasterisers filter anisotropically at a cost without bound: at a grazing view of a
    // textured surface, llvmpipe spent 48 s of one thread on a single draw of 288 triangles (a texture of
    // 256 x 128, eight samples asked for). There, textures are filtered without anisotropy.
    const std::string& renderer = caps.graphicsDeviceName;
    if (renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos) {
        caps.maxAnisotropy = 1.0F;
    }
    // One sample count has to suit colour and depth textures alike, since the attachments of a
    // framebuffer must agree on it. Limits of 8, 8 and 4 therefore give 4.
    caps.maxSamples = std::max(1, std::min({Integer(GL_MAX_SAMPLES), Integer(GL_MAX_COLOR_TEXTURE_SAMPLES),
                                            Integer(GL_MAX_DEPTH_TEXTURE_SAMPLES)}));
    for (GLuint i = 0; i < 3; ++i) {
        GLint size = 0;
        glGetIntegeri_v(GL_MAX_COMPUTE_WORK_GROUP_SIZE, i, &size);
        caps.maxComputeWorkGroupSize[i] = size;
    }
    device->RestoreContextState();
    return device;
}

GlGraphicsDevice::~GlGraphicsDevice() = default;

// Sets what the other methods assume but do not set themselves, then binds the program and
// framebuffer this device remembers. It is needed again whenever other code has changed the state
// of the same context. Culling, blending, the depth function and the viewport are not covered:
// they come from the next SetRenderState and SetViewport.
void GlGraphicsDevice::RestoreContextState() {
    Ensure();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_FRAMEBUFFER_SRGB);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlendEquation(GL_FUNC_ADD);
    // The scene is left-handed: faces wound clockwise as the camera sees them are front faces.
    glFrontFace(GL_CW);
    // Meshes without colours draw white, not black: the value an absent attribute reads.
    glVertexAttrib4f(static_cast<GLuint>(VertexAttribute::Color), 1.0F, 1.0F, 1.0F, 1.0F);
    // Lets the vertex or geometry shader set the size of points through gl_PointSize; otherwise
    // the fixed glPointSize would apply.
    glEnable(GL_PROGRAM_POINT_SIZE);
    // Pixel rows follow each other without padding, in read-backs and uploads alike.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindVertexArray(0);
    glUseProgram(_program.value());
    glBindFramebuffer(GL_FRAMEBUFFER, GlFramebuffer(_boundFramebuffer));
}

// Both hooks are needed for Ensure to act. Without them the caller has to keep the context
// current.
void GlGraphicsDevice::SetContextHooks(std::function<bool()> isCurrent, std::function<void()> makeCurrent) {
    _isCurrent = std::move(isCurrent);
    _makeCurrent = std::move(makeCurrent);
}

// Switches contexts only when another one is current, as a switch is costly. By the time
// makeCurrent calls back into the device, isCurrent must already answer true, or the two would
// call each other without end.
void GlGraphicsDevice::Ensure() const {
    if (_isCurrent && _makeCurrent && !_isCurrent()) {
        _makeCurrent();
    }
}

// Sets every field of the state on each call, so nothing carries over from the pass before. The
// depth test itself stays enabled even for Always, because GL writes no depth while the test is
// disabled.
void GlGraphicsDevice::SetRenderState(const engine::RenderState& state) {
    Ensure();
    if (state.cull == engine::CullMode::Off) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(state.cull == engine::CullMode::Front ? GL_FRONT : GL_BACK);
    }
    if (state.blend) {
        glEnable(GL_BLEND);
        // Alpha has its own source factor of one, so that coverage adds up in the target: 0.5
        // drawn over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75. With the source alpha as factor it would
        // come out as 0.5.
        glBlendFuncSeparate(state.premultiplied ? GL_ONE : GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                            GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    glDepthMask(state.depthWrite ? GL_TRUE : GL_FALSE);
    glDepthFunc(DepthFunction(state.depthTest));
}

// The storage is immutable, so the size is fixed for the buffer's life. GL refuses a size of 0,
// hence the minimum of 4 bytes, and without the dynamic storage flag WriteBuffer could not update
// the contents. The kind is not needed, as GL buffers can be bound to any target.
BufferHandle GlGraphicsDevice::CreateBuffer(std::size_t bytes, engine::BufferKind kind) {
    Ensure();
    GLuint buffer = 0;
    glCreateBuffers(1, &buffer);
    glNamedBufferStorage(buffer, static_cast<GLsizeiptr>(std::max<std::size_t>(bytes, 4)), nullptr,
                         GL_DYNAMIC_STORAGE_BIT);
    return BufferHandle(buffer);
}

void GlGraphicsDevice::WriteBuffer(BufferHandle buffer, std::size_t offset, const void* data,
                                   std::size_t bytes) {
    Ensure();
    if (bytes > 0) {
        glNamedBufferSubData(buffer.value(), static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes),
                             data);
    }
}

void GlGraphicsDevice::ReadBuffer(BufferHandle buffer, std::size_t offset, void* data, std::size_t bytes) {
    Ensure();
    if (bytes > 0) {
        // Makes what shaders wrote to the buffer visible to the read; without the barrier the copy
        // could return older contents.
        glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
        glGetNamedBufferSubData(buffer.value(), static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes),
                                data);
    }
}

void GlGraphicsDevice::DestroyBuffer(BufferHandle buffer) {
    Ensure();
    const GLuint name = buffer.value();
    glDeleteBuffers(1, &name);
}

VertexBindingHandle GlGraphicsDevice::CreateVertexBinding(
    BufferHandle vertexBuffer, const std::vector<engine::VertexAttributeDescriptor>& layout,
    BufferHandle indexBuffer) {
    Ensure();
    // Runs before the vertex array is created, so a rejected layout throws without leaving a GL
    // object behind.
    const auto info = engine::DescribeLayout(layout);
    GLuint vao = 0;
    glCreateVertexArrays(1, &vao);
    // An empty layout has a stride of 0 and reads no vertex data, so no buffer is attached for it.
    if (vertexBuffer && info.stride > 0) {
        glVertexArrayVertexBuffer(vao, 0, vertexBuffer.value(), 0, static_cast<GLsizei>(info.stride));
    }
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const auto location = static_cast<GLuint>(layout[i].attribute);
        const AttributeFormat format = Format(layout[i].format);
        glEnableVertexArrayAttrib(vao, location);
        if (format.integer) {
            glVertexArrayAttribIFormat(vao, location, layout[i].dimension, format.type,
                                       static_cast<GLuint>(info.offsets[i]));
        } else {
            glVertexArrayAttribFormat(vao, location, layout[i].dimension, format.type,
                                      format.normalized ? GL_TRUE : GL_FALSE,
                                      static_cast<GLuint>(info.offsets[i]));
        }
        glVertexArrayAttribBinding(vao, location, 0);
    }
    // The index buffer becomes part of the vertex array, which is why Draw binds no index buffer
    // of its own.
    if (indexBuffer) {
        glVertexArrayElementBuffer(vao, indexBuffer.value());
    }
    return VertexBindingHandle(vao);
}

// Adds per-instance data to an existing vertex array, on binding point 1 beside the vertices on
// point 0. The offset is where the first record starts, so calling this again with another offset
// points the same vertex array at a different run of records. Attribute offsets count from the
// start of a record.
void GlGraphicsDevice::SetInstanceStream(VertexBindingHandle binding, engine::BufferHandle buffer,
                                         std::size_t offset, std::size_t stride,
                                         const std::vector<engine::InstanceAttributeDescriptor>& attributes) {
    Ensure();
    constexpr GLuint kInstanceStream = 1;
    const GLuint vao = binding.value();
    glVertexArrayVertexBuffer(vao, kInstanceStream, buffer.value(), static_cast<GLintptr>(offset),
                              static_cast<GLsizei>(stride));
    // A divisor of 1 moves on by one record per instance; with 0 the records would advance with
    // every vertex.
    glVertexArrayBindingDivisor(vao, kInstanceStream, 1);
    for (const auto& attribute : attributes) {
        const auto location = static_cast<GLuint>(attribute.location);
        glEnableVertexArrayAttrib(vao, location);
        if (attribute.integer) {
            glVertexArrayAttribIFormat(vao, location, attribute.dimension, GL_UNSIGNED_INT,
                                       static_cast<GLuint>(attribute.offset));
        } else {
            glVertexArrayAttribFormat(vao, location, attribute.dimension, GL_FLOAT, GL_FALSE,
                                      static_cast<GLuint>(attribute.offset));
        }
        glVertexArrayAttribBinding(vao, location, kInstanceStream);
    }
}

void GlGraphicsDevice::DestroyVertexBinding(VertexBindingHandle binding) {
    Ensure();
    const GLuint name = binding.value();
    glDeleteVertexArrays(1, &name);
}

TextureHandle GlGraphicsDevice::CreateTexture(const engine::TextureDescription& d) {
    Ensure();
    const GLenum format = d.format == engine::TextureFormat::Depth32 ? GL_DEPTH_COMPONENT32F : GL_RGBA8;
    GLuint texture = 0;
    // Multisampled textures have a single level and no sampler state, so mip count, filter, wrap
    // and cube are ignored for them. They are recorded because SetSampler must skip them and
    // ResolveFramebuffer must recognise them. The last argument asks for fixed sample positions,
    // on which the attachments of a framebuffer must agree.
    if (d.samples > 1) {
        glCreateTextures(GL_TEXTURE_2D_MULTISAMPLE, 1, &texture);
        glTextureStorage2DMultisample(texture, d.samples, format, d.width, d.height, GL_TRUE);
        _multisampledTextures[TextureHandle(texture)] = true;
        return TextureHandle(texture);
    }
    glCreateTextures(d.cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, 1, &texture);
    // Immutable storage needs at least one level, so a count of 0 becomes 1. Cube faces are square
    // and take their height from the width.
    glTextureStorage2D(texture, std::max(1, d.mipCount), format, d.width, d.cube ? d.width : d.height);
    SetSampler(TextureHandle(texture), d.filter, d.wrap, d.anisoLevel);
    if (d.mipCount <= 1) {
        // SetSampler picks minification filters that choose between mip levels; a highest level of
        // 0 keeps a texture with one image on that image.
        glTextureParameteri(texture, GL_TEXTURE_MAX_LEVEL, 0);
    }
    return TextureHandle(texture);
}

// The rectangle is in texels of the given level, and rgba holds 4 bytes per texel without gaps
// between rows.
void GlGraphicsDevice::WriteTexture(TextureHandle texture, std::int32_t level, const engine::IntRect& rect,
                                    const std::uint8_t* rgba) {
    Ensure();
    glTextureSubImage2D(texture.value(), level, rect.x, rect.y, rect.width, rect.height, GL_RGBA,
                        GL_UNSIGNED_BYTE, rgba);
}

void GlGraphicsDevice::WriteTextureLayer(TextureHandle texture, std::int32_t layer, std::int32_t level,
                                         const engine::IntRect& rect, const std::uint8_t* rgba) {
    Ensure();
    // The layer is passed as the z offset with a depth of 1. For a cube texture that selects the
    // face, 0 to 5 in GL's order of +X, -X, +Y, -Y, +Z, -Z.
    glTextureSubImage3D(texture.value(), level, rect.x, rect.y, layer, rect.width, rect.height, 1, GL_RGBA,
                        GL_UNSIGNED_BYTE, rgba);
}

void GlGraphicsDevice::GenerateMipmaps(TextureHandle texture) {
    Ensure();
    // Builds the smaller levels from level 0, so it has to follow the writes to that level.
    glGenerateTextureMipmap(texture.value());
}

void GlGraphicsDevice::SetSampler(TextureHandle texture, engine::FilterMode filter,
                                  engine::TextureWrapMode wrap, std::int32_t anisoLevel) {
    Ensure();
    // GL raises an error when sampler parameters are set on a multisampled texture.
    if (_multisampledTextures.count(texture) != 0) {
        return;
    }
    const GLuint name = texture.value();
    const GLint minFilter = filter == engine::FilterMode::Point      ? GL_NEAREST_MIPMAP_NEAREST
                            : filter == engine::FilterMode::Bilinear ? GL_LINEAR_MIPMAP_NEAREST
                                                                     : GL_LINEAR_MIPMAP_LINEAR;
    glTextureParameteri(name, GL_TEXTURE_MIN_FILTER, minFilter);
    glTextureParameteri(name, GL_TEXTURE_MAG_FILTER,
                        filter == engine::FilterMode::Point ? GL_NEAREST : GL_LINEAR);
    const GLint mode = wrap == engine::TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTextureParameteri(name, GL_TEXTURE_WRAP_S, mode);
    glTextureParameteri(name, GL_TEXTURE_WRAP_T, mode);
    glTextureParameteri(name, GL_TEXTURE_WRAP_R, mode);
    // Without anisotropic filtering the parameter is left alone. Otherwise the request is limited
    // to the device's range: with a maximum of 8, a level of 16 becomes 8 and a level of 0 becomes
    // 1.
    if (_capabilities.maxAnisotropy > 1.0F) {
        glTextureParameterf(name, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                            std::clamp(static_cast<float>(anisoLevel), 1.0F, _capabilities.maxAnisotropy));
    }
}

void GlGraphicsDevice::DestroyTexture(TextureHandle texture) {
    Ensure();
    // GL may give the freed name to a new texture, which would then pass for multisampled if the
    // entry stayed.
    _multisampledTextures.erase(texture);
    const GLuint name = texture.value();
    glDeleteTextures(1, &name);
}

FramebufferHandle GlGraphicsDevice::CreateFramebuffer(TextureHandle colorTexture,
                                                      TextureHandle depthTexture) {
    Ensure();
    GLuint framebuffer = 0;
    glCreateFramebuffers(1, &framebuffer);
    if (colorTexture) {
        glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, colorTexture.value(), 0);
    }
    if (depthTexture) {
        glNamedFramebufferTexture(framebuffer, GL_DEPTH_ATTACHMENT, depthTexture.value(), 0);
    }
    // Whether the attachments fit together shows only here. The framebuffer is deleted before the
    // throw, since the caller gets no handle to destroy.
    const GLenum status = glCheckNamedFramebufferStatus(framebuffer, GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        glDeleteFramebuffers(1, &framebuffer);
        throw base::InvalidOperationError("The render target is incomplete (status " +
                                          std::to_string(status) + ").");
    }
    return FramebufferHandle(framebuffer);
}

void GlGraphicsDevice::DestroyFramebuffer(FramebufferHandle framebuffer) {
    Ensure();
    // GL falls back to framebuffer 0 when the bound one is deleted. Binding the empty handle first
    // keeps _boundFramebuffer in step and leads to _screenFramebuffer, which need not be 0.
    if (_boundFramebuffer == framebuffer) {
        BindFramebuffer({});
    }
    const GLuint name = framebuffer.value();
    glDeleteFramebuffers(1, &name);
}

std::uint32_t GlGraphicsDevice::GlFramebuffer(FramebufferHandle framebuffer) const {
    return framebuffer ? framebuffer.value() : _screenFramebuffer;
}

void GlGraphicsDevice::BindFramebuffer(FramebufferHandle framebuffer) {
    Ensure();
    _boundFramebuffer = framebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, GlFramebuffer(framebuffer));
}

// Copies the lower left width x height area at its own size. Colour alone goes through the draw
// when the source's colour texture is multisampled; a resolve with depth, or from any other
// source, uses the blit. GL allows only nearest filtering once depth is part of a blit.
void GlGraphicsDevice::ResolveFramebuffer(FramebufferHandle source, FramebufferHandle target,
                                          std::int32_t width, std::int32_t height, bool depth) {
    Ensure();
    if (!depth && ResolveColorByDraw(source, target, width, height)) {
        return;
    }
    // Blits obey the scissor box, which follows the last camera's viewport.
    glDisable(GL_SCISSOR_TEST);
    const GLbitfield mask = GL_COLOR_BUFFER_BIT | (depth ? GL_DEPTH_BUFFER_BIT : 0U);
    glBlitNamedFramebuffer(GlFramebuffer(source), GlFramebuffer(target), 0, 0, width, height, 0, 0, width,
                           height, mask, GL_NEAREST);
    // Switched on without a query, because the test is enabled everywhere outside a resolve.
    glEnable(GL_SCISSOR_TEST);
}

// The average of each pixel's samples, drawn with a program of the device's own. A software renderer
// prepares the driver's own resolve anew in every run, which takes a frame of its own (tens of
// milliseconds); a program's preparation is kept in the driver's shader cache from one run to the next.
bool GlGraphicsDevice::ResolveColorByDraw(FramebufferHandle source, FramebufferHandle target,
                                          std::int32_t width, std::int32_t height) {
    // The framebuffer is asked for its colour texture, as the device keeps no record of
    // attachments. No attachment, or one with single samples, returns false and leaves the work to
    // the blit.
    GLint attachment = 0;
    glGetNamedFramebufferAttachmentParameteriv(GlFramebuffer(source), GL_COLOR_ATTACHMENT0,
                                               GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attachment);
    if (attachment == 0 || _multisampledTextures.count(TextureHandle(static_cast<GLuint>(attachment))) == 0) {
        return false;
    }
    // Built at the first resolve and kept. _resolveProgram is assigned last, so if CreateProgram
    // throws, the next resolve starts over.
    if (_resolveProgram == 0) {
        engine::ProgramSource source;
        source.name = "Resolve";
        // Three vertices without any buffer cover the whole target: ids 0, 1 and 2 give corners
        // (0,0), (2,0) and (0,2), hence positions (-1,-1), (3,-1) and (-1,3). The visible square
        // from -1 to 1 lies inside that triangle, so there is no diagonal seam.
        source.vertex =
            "void main() {\n"
            "    vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);\n"
            "    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);\n"
            "}\n";
        source.fragment =
            "uniform sampler2DMS picture;\n"
            "out vec4 color;\n"
            "void main() {\n"
            "    ivec2 pixel = ivec2(gl_FragCoord.xy);\n"
            "    int samples = textureSamples(picture);\n"
            "    vec4 sum = vec4(0.0);\n"
            "    for (int i = 0; i < samples; ++i) {\n"
            "        sum += texelFetch(picture, pixel, i);\n"
            "    }\n"
            "    color = sum / float(samples);\n"
            "}\n";
        const GLuint program = CreateProgram(source).value();
        // A unit of its own, past those of the program's samplers, so that a resolve in the middle of
        // binding a program's values leaves them as they were.
        GLint units = 0;
        glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
        _resolveUnit = std::max(0, units - 1);
        glProgramUniform1i(program, glGetUniformLocation(program, "picture"), _resolveUnit);
        // The core profile refuses to draw without a vertex array, even when the shader reads no
        // attributes.
        glCreateVertexArrays(1, &_resolveVertices);
        _resolveProgram = program;
    }
    // Everything the draw changes is put back as it was found: a resolve may come in the middle of a
    // caller's binding of values, or of the toolkit's frame.
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLint drawFramebuffer = 0;
    GLint readFramebuffer = 0;
    GLint program = 0;
    GLint vertexArray = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    // Each of these could spoil the copy: blending would mix in the old picture, the depth test
    // and the scissor box could drop pixels, and back-face culling would remove the triangle,
    // which winds counter-clockwise while clockwise faces are the front.
    const std::array<GLenum, 4> switches = {GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_SCISSOR_TEST};
    std::array<GLboolean, 4> wasOn{};
    for (std::size_t i = 0; i < switches.size(); ++i) {
        wasOn[i] = glIsEnabled(switches[i]);
        glDisable(switches[i]);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GlFramebuffer(target));
    glViewport(0, 0, width, height);
    glUseProgram(_resolveProgram);
    glBindTextureUnit(static_cast<GLuint>(_resolveUnit), static_cast<GLuint>(attachment));
    glBindVertexArray(_resolveVertices);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // Leaves the unit empty, so the source texture is not still bound there when it is next drawn
    // into.
    glBindTextureUnit(static_cast<GLuint>(_resolveUnit), 0);
    glBindVertexArray(static_cast<GLuint>(vertexArray));
    glUseProgram(static_cast<GLuint>(program));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    for (std::size_t i = 0; i < switches.size(); ++i) {
        if (wasOn[i] == GL_TRUE) {
            glEnable(switches[i]);
        }
    }
    // Drawing and reading may have been bound to different framebuffers, so each is put back on
    // its own.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    return true;
}

void GlGraphicsDevice::SetViewport(const engine::IntRect& rect) {
    Ensure();
    glViewport(rect.x, rect.y, rect.width, rect.height);
    // glClear ignores the viewport but obeys the scissor box. Giving both the same rectangle keeps
    // a clear within the area being drawn.
    glScissor(rect.x, rect.y, rect.width, rect.height);
}

void GlGraphicsDevice::Clear(bool color, bool depth, const math::types::Color& clearColor) {
    Ensure();
    GLbitfield mask = 0;
    if (color) {
        glClearColor(clearColor.r, clearColor.g, clearColor.b, clearColor.a);
        // glClear obeys the write masks, so a mask left off by an earlier pass would leave the old
        // contents in place. The same goes for the depth mask below, which stays on until the next
        // SetRenderState.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        glDepthMask(GL_TRUE);
        // 1.0 is the far end of the depth range, so the first surface drawn passes a LessEqual
        // test.
        glClearDepth(1.0);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (mask != 0) {
        glClear(mask);
    }
}

void GlGraphicsDevice::ReadPixels(const engine::IntRect& rect, std::uint8_t* rgba) {
    Ensure();
    // Shader writes to the attached textures have to be finished before the framebuffer is read.
    // The rectangle counts from the lower left corner, and the rows arrive bottom row first.
    glMemoryBarrier(GL_FRAMEBUFFER_BARRIER_BIT);
    glReadPixels(rect.x, rect.y, rect.width, rect.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void GlGraphicsDevice::Draw(const engine::DrawCommand& c) {
    Ensure();
    ResetValuesNotGiven();
    glBindVertexArray(c.vertexBinding.value());
    const GLenum mode = Topology(c.topology);
    const GLenum type = c.indexFormat == engine::IndexFormat::UInt32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    if (c.argumentsBuffer) {
        // Arguments come from WriteBuffer or from a Dispatch, which ends with a barrier of its own. A barrier
        // here would make a software renderer finish every draw queued so far before each indirect draw.
        glBindBuffer(GL_DRAW_INDIRECT_BUFFER, c.argumentsBuffer.value());
        glDrawElementsIndirect(mode, type, reinterpret_cast<const void*>(c.argumentsOffset));
        glBindBuffer(GL_DRAW_INDIRECT_BUFFER, 0);
        // The counts lie in GPU memory, so the caller's number is used; 0 adds nothing towards the
        // end of the batch.
        _trianglesSinceFence += c.argumentsTriangles;
    } else if (c.indexCount > 0) {
        const std::size_t indexSize = c.indexFormat == engine::IndexFormat::UInt32 ? 4 : 2;
        // With an index buffer in the vertex array, GL takes this pointer as a byte offset: a
        // start of 6 is byte 12 with 16-bit indices and byte 24 with 32-bit ones.
        const auto* offset =
            reinterpret_cast<const void*>(static_cast<std::size_t>(c.indexStart) * indexSize);
        glDrawElementsInstancedBaseVertex(mode, c.indexCount, type, offset, std::max(1, c.instanceCount),
                                          c.baseVertex);
        // 300 indices and 50 instances count as 100 * 50 = 5000 triangles. The product is formed
        // in 64 bits, since large instanced draws can exceed 32. Lines and points are counted by
        // the same rule, which is close enough for pacing.
        _trianglesSinceFence += static_cast<std::int64_t>(c.indexCount / 3) * std::max(1, c.instanceCount);
    }
    // An index buffer bound later by other code would otherwise become part of this vertex array.
    glBindVertexArray(0);
    if (_trianglesSinceFence >= BatchTriangles) {
        EndBatch();
    }
}

// Waits for the batch before the one that just ended, then marks the end of the new one. At most
// about two batches are thus queued inside a frame, while the renderer still has one to work on as
// the next is recorded. The wait gives up after a second, so a stalled renderer slows the caller
// down but does not hang it here.
void GlGraphicsDevice::EndBatch() {
    _trianglesSinceFence = 0;
    if (_batchFence != nullptr) {
        auto* previous = static_cast<GLsync>(_batchFence);
        constexpr GLuint64 kSecond = 1'000'000'000;
        glClientWaitSync(previous, GL_SYNC_FLUSH_COMMANDS_BIT, kSecond);
        glDeleteSync(previous);
    }
    _batchFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Sends the commands and the fence on their way now, so that work on the batch begins before
    // the next wait.
    glFlush();
}

void GlGraphicsDevice::Dispatch(std::int32_t x, std::int32_t y, std::int32_t z) {
    Ensure();
    // A negative count would turn into a huge unsigned one (-1 becomes 4294967295), and a count of
    // 0 has no work to do.
    if (x <= 0 || y <= 0 || z <= 0) {
        return;
    }
    ResetValuesNotGiven();
    glDispatchCompute(static_cast<GLuint>(x), static_cast<GLuint>(y), static_cast<GLuint>(z));
    // Covers every later use of the results: as vertices, as indirect arguments, in shaders or in
    // a read-back. Draw leaves out a barrier of its own because of this one.
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
}

void GlGraphicsDevice::Finish() {
    Ensure();
    glFinish();
}

void GlGraphicsDevice::EndFrame() {
    Ensure();
    // The frame's fences below take over from the batches'.
    if (_batchFence != nullptr) {
        // Deleting a fence does not wait for it.
        glDeleteSync(static_cast<GLsync>(_batchFence));
        _batchFence = nullptr;
    }
    _trianglesSinceFence = 0;
    // The frame before the previous one ran meanwhile: waiting for it here costs at most the part of its
    // work that the two frames since did not cover. Without the wait a renderer that draws on the
    // processor queues frame after frame, and the first call that has to see results (a barrier, a
    // read-back) waits for all of them at once.
    if (_frameFences[0] != nullptr) {
        auto* oldest = static_cast<GLsync>(_frameFences[0]);
        constexpr GLuint64 kSecond = 1'000'000'000;
        glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, kSecond);
        glDeleteSync(oldest);
    }
    // The two entries hold the fences of the last two frames, older one first. At the end of frame
    // 3 the wait is for frame 1, after which frames 2 and 3 are stored; the first two frames find
    // an empty entry and do not wait.
    _frameFences[0] = _frameFences[1];
    _frameFences[1] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
}

}  // namespace qzr::engine::gl
