/*
 * Turns shader sources into linked GL programs and feeds them values by property id. CreateProgram
 * records where each settable uniform and storage block lives, so later lookups go from id to slot
 * without asking GL for names. For a draw, UseProgram selects the program and starts a new round,
 * BindValue writes values and stamps their uniforms with that round, and ResetValuesNotGiven
 * clears what an earlier round left behind. These three share _program, _current and _programUse,
 * so a value bound before UseProgram goes to the previous program and counts as old.
 */
#include "engine/gl/GlGraphicsDevice.h"

// The device's programs: compiling and linking them, the uniforms and storage blocks found once per
// program, and the values bound for each draw.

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

using engine::ProgramHandle;

// Only position 0 is tested, so a source that names its own version must have the directive as its
// very first characters.
std::string WithVersion(const std::string& source) {
    if (source.rfind("#version", 0) == 0) {
        return source;
    }
    return "#version 450 core\n" + source;
}

// Returns a shader the caller must delete. On failure the shader is deleted here before the throw,
// so the caller cleans up only the stages that compiled earlier.
GLuint Compile(GLenum stage, const std::string& source, const std::string& programName) {
    const GLuint shader = glCreateShader(stage);
    const std::string text = WithVersion(source);
    const char* data = text.c_str();
    glShaderSource(shader, 1, &data, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // GL's length counts the terminating null and is 0 when there is no log; at least one
        // character keeps the buffer usable either way.
        std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        glDeleteShader(shader);
        throw base::ArgumentError("Shader '" + programName + "' does not compile: " + log);
    }
    return shader;
}

// Scalars only: GL_INT_VEC4 gives false here and is handled in BindValue's Vector4 branch.
bool IsIntegerUniform(GLenum type) {
    switch (type) {
        case GL_INT:
        case GL_UNSIGNED_INT:
        case GL_BOOL:
            return true;
        default:
            return false;
    }
}

// A sampler type missing from this list gets no texture unit in CreateProgram, and BindValue then
// ignores textures given for it, so support for another kind starts here.
bool IsSampler(GLenum type) {
    switch (type) {
        case GL_SAMPLER_2D:
        case GL_SAMPLER_2D_MULTISAMPLE:
        case GL_SAMPLER_CUBE:
        case GL_SAMPLER_3D:
        case GL_SAMPLER_2D_SHADOW:
        case GL_SAMPLER_2D_ARRAY:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Builds a compute program if there is a compute source and ignores the other stages then;
// otherwise vertex and fragment are compiled, with geometry between them if given. Throws
// ArgumentError with the GL log if a stage does not compile or the program does not link, and
// leaves no GL object behind in either case.
ProgramHandle GlGraphicsDevice::CreateProgram(const engine::ProgramSource& source) {
    Ensure();
    std::vector<GLuint> shaders;
    auto cleanup = [&shaders] {
        for (GLuint shader : shaders) {
            glDeleteShader(shader);
        }
    };
    try {
        if (!source.compute.empty()) {
            shaders.push_back(Compile(GL_COMPUTE_SHADER, source.compute, source.name));
        } else {
            shaders.push_back(Compile(GL_VERTEX_SHADER, source.vertex, source.name));
            if (!source.geometry.empty()) {
                shaders.push_back(Compile(GL_GEOMETRY_SHADER, source.geometry, source.name));
            }
            shaders.push_back(Compile(GL_FRAGMENT_SHADER, source.fragment, source.name));
        }
    } catch (...) {
        // Compile has already deleted the stage that failed; this deletes those that succeeded
        // before it, such as the vertex shader when the fragment shader fails.
        cleanup();
        throw;
    }
    const GLuint program = glCreateProgram();
    for (GLuint shader : shaders) {
        glAttachShader(program, shader);
    }
    glLinkProgram(program);
    // The linked program does not need its stages: detached, the driver frees each stage's compiled form
    // now instead of keeping it as long as the program lives.
    for (GLuint shader : shaders) {
        glDetachShader(program, shader);
    }
    // Runs before the link status is read, so the stages are released whether or not the link
    // succeeded.
    cleanup();
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program, length, nullptr, log.data());
        glDeleteProgram(program);
        throw base::ArgumentError("Shader '" + source.name + "' does not link: " + log);
    }

    // Samplers and storage blocks get fixed units and binding points once, so binding a value later is a
    // single bind call.
    Program info;
    // The tables are indexed directly by property id, with -1 for ids this program does not use.
    // Storing slot 0 for id 5 in an empty table grows it to six entries: five of -1, then the 0.
    auto remember = [](std::vector<std::int32_t>& byId, engine::PropertyId id, std::int32_t slot) {
        if (static_cast<std::size_t>(id) >= byId.size()) {
            byId.resize(static_cast<std::size_t>(id) + 1, -1);
        }
        byId[static_cast<std::size_t>(id)] = slot;
    };
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    GLint textureUnit = 0;
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof(name), &length, &size, &type, name);
        std::string uniformName(name, static_cast<std::size_t>(length));
        const GLint location = glGetUniformLocation(program, uniformName.c_str());
        // Uniforms that live inside a uniform block are listed as active too but have no location;
        // they cannot be set one by one, so they get no slot.
        if (location < 0) {
            continue;
        }
        // GL reports an array as "weights[0]"; cutting at the bracket lets callers bind it as
        // "weights". The location was looked up with the full name before this.
        if (auto bracket = uniformName.find('['); bracket != std::string::npos) {
            uniformName.resize(bracket);
        }
        Uniform uniform{location, type, size};
        if (IsSampler(type)) {
            // Units are handed out in the order GL lists the samplers: the first gets 0, the next
            // 1. The unit is written into the program once and remembered for BindValue.
            uniform.unit = textureUnit;
            glProgramUniform1i(program, location, textureUnit++);
        }
        const engine::PropertyId id = engine::ShaderPropertyId(uniformName);
        // Names that become equal once the bracket is cut share one id. The later uniform replaces
        // the earlier in the same slot, so an id never leads to two entries.
        if (const std::int32_t slot = Slot(info.uniformById, id); slot >= 0) {
            info.uniforms[static_cast<std::size_t>(slot)] = uniform;
        } else {
            remember(info.uniformById, id, static_cast<std::int32_t>(info.uniforms.size()));
            info.uniforms.push_back(uniform);
        }
    }
    GLint blocks = 0;
    glGetProgramInterfaceiv(program, GL_SHADER_STORAGE_BLOCK, GL_ACTIVE_RESOURCES, &blocks);
    for (GLint i = 0; i < blocks; ++i) {
        char name[256];
        GLsizei length = 0;
        glGetProgramResourceName(program, GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(i), sizeof(name),
                                 &length, name);
        // The block's index doubles as its binding point and replaces a binding written in the
        // shader. That is why blockById can store the index and BindValue can pass it straight to
        // glBindBufferBase.
        glShaderStorageBlockBinding(program, static_cast<GLuint>(i), static_cast<GLuint>(i));
        remember(info.blockById,
                 engine::ShaderPropertyId(std::string_view(name, static_cast<std::size_t>(length))), i);
    }
    const ProgramHandle handle(program);
    _programs[handle] = std::move(info);
    return handle;
}

// _current points into the _programs entry erased here, so it must be cleared when the current
// program is destroyed, or the next BindValue would follow a dangling pointer. GL itself puts off
// deleting a program that is still in use until another takes its place.
void GlGraphicsDevice::DestroyProgram(ProgramHandle program) {
    Ensure();
    _programs.erase(program);
    if (_program == program) {
        _program = {};
        _current = nullptr;
    }
    glDeleteProgram(program.value());
}

// The program must be linked and have a compute stage. For another program GL reports an error and
// writes nothing, so the result is 0, 0, 0.
std::array<std::int32_t, 3> GlGraphicsDevice::ComputeWorkGroupSize(ProgramHandle program) {
    Ensure();
    GLint size[3] = {0, 0, 0};
    glGetProgramiv(program.value(), GL_COMPUTE_WORK_GROUP_SIZE, size);
    return {size[0], size[1], size[2]};
}

// A handle without an entry leaves _current null, which turns BindValue and ResetValuesNotGiven
// into no-ops. _current is kept while CreateProgram may add programs, so _programs must be a
// container that does not move its elements on insertion.
void GlGraphicsDevice::UseProgram(ProgramHandle program) {
    Ensure();
    _program = program;
    const auto found = _programs.find(program);
    _current = found == _programs.end() ? nullptr : &found->second;
    // Counts up even when the same program is selected again, so every call begins a round in
    // which no uniform counts as given yet.
    ++_programUse;
    glUseProgram(program.value());
}

// Names the current program does not use are ignored, so callers may offer the same values to
// different programs.
void GlGraphicsDevice::BindValue(engine::PropertyId name, const engine::ShaderValue& value) {
    Ensure();
    if (_current == nullptr) {
        return;
    }
    Program& program = *_current;
    // Buffers are looked up among the storage blocks, not the uniforms, and carry no round stamp:
    // ResetValuesNotGiven leaves them bound.
    if (const auto* buffer = std::get_if<engine::BufferBinding>(&value)) {
        if (const std::int32_t binding = Slot(program.blockById, name); binding >= 0) {
            glBindBufferBase(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(binding), buffer->buffer.value());
        }
        return;
    }
    const std::int32_t slot = Slot(program.uniformById, name);
    if (slot < 0) {
        return;
    }
    Uniform& u = program.uniforms[static_cast<std::size_t>(slot)];
    u.setIn = _programUse;
    u.holdsValue = true;
    const GLuint p = _program.value();
    // The uniform's own type decides which call is made, since GL rejects a setter that does not
    // match it. A pairing without a branch below writes nothing.
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::int32_t>) {
                if (IsIntegerUniform(u.type)) {
                    glProgramUniform1i(p, u.location, v);
                } else if (u.type == GL_FLOAT) {
                    glProgramUniform1f(p, u.location, static_cast<float>(v));
                }
            } else if constexpr (std::is_same_v<T, float>) {
                if (u.type == GL_FLOAT) {
                    glProgramUniform1f(p, u.location, v);
                } else if (IsIntegerUniform(u.type)) {
                    // The cast drops the fraction: 2.7 becomes 2 and -2.7 becomes -2.
                    glProgramUniform1i(p, u.location, static_cast<GLint>(v));
                }
            } else if constexpr (std::is_same_v<T, math::types::Vector4>) {
                // A Vector4 also serves narrower uniforms, which take its leading components: a
                // vec2 gets x and y.
                switch (u.type) {
                    case GL_FLOAT_VEC4:
                        glProgramUniform4f(p, u.location, v.x, v.y, v.z, v.w);
                        break;
                    case GL_FLOAT_VEC3:
                        glProgramUniform3f(p, u.location, v.x, v.y, v.z);
                        break;
                    case GL_FLOAT_VEC2:
                        glProgramUniform2f(p, u.location, v.x, v.y);
                        break;
                    case GL_FLOAT:
                        glProgramUniform1f(p, u.location, v.x);
                        break;
                    case GL_INT_VEC4:
                        glProgramUniform4i(p, u.location, static_cast<GLint>(v.x), static_cast<GLint>(v.y),
                                           static_cast<GLint>(v.z), static_cast<GLint>(v.w));
                        break;
                    default:
                        break;
                }
            } else if constexpr (std::is_same_v<T, math::types::Matrix4x4>) {
                if (u.type == GL_FLOAT_MAT4) {
                    // Without transposing, GL fills the matrix column by column from sixteen
                    // consecutive floats, so Matrix4x4 must store its members in that order,
                    // starting at m00.
                    glProgramUniformMatrix4fv(p, u.location, 1, GL_FALSE, &v.m00);
                }
            } else if constexpr (std::is_same_v<T, std::vector<float>>) {
                if (u.type == GL_FLOAT && !v.empty()) {
                    // The count is the smaller of the two lengths: ten floats for an array of four
                    // write four, and three floats write three and leave the last element as it
                    // was.
                    glProgramUniform1fv(p, u.location,
                                        std::min<GLsizei>(u.size, static_cast<GLsizei>(v.size())), v.data());
                }
            } else if constexpr (std::is_same_v<T, std::vector<math::types::Vector4>>) {
                // The empty check also guards front(), which is undefined on an empty vector. GL
                // reads the elements as one run of floats, so Vector4 must hold exactly four with
                // no padding.
                if (u.type == GL_FLOAT_VEC4 && !v.empty()) {
                    glProgramUniform4fv(p, u.location,
                                        std::min<GLsizei>(u.size, static_cast<GLsizei>(v.size())),
                                        &v.front().x);
                }
            } else if constexpr (std::is_same_v<T, std::vector<math::types::Matrix4x4>>) {
                if (u.type == GL_FLOAT_MAT4 && !v.empty()) {
                    glProgramUniformMatrix4fv(p, u.location,
                                              std::min<GLsizei>(u.size, static_cast<GLsizei>(v.size())),
                                              GL_FALSE, &v.front().m00);
                }
            } else if constexpr (std::is_same_v<T, engine::TextureBinding>) {
                if (IsSampler(u.type)) {
                    // Texture units belong to the context, not to the program: the first sampler
                    // of each program uses unit 0, so binding for one program replaces the texture
                    // another left there.
                    glBindTextureUnit(static_cast<GLuint>(u.unit), v.texture.value());
                }
            }
        },
        value);
}

// Call it after the round's BindValue calls and before the draw. GL keeps uniform values in the
// program between uses, so without this a draw would see values meant for an earlier one.
void GlGraphicsDevice::ResetValuesNotGiven() {
    if (_current == nullptr) {
        return;
    }
    // Sized for the largest case below: 64 matrices of 16 floats, and 64 integer vectors of 4. The
    // cap on count relies on these sizes to keep GL from reading past the end.
    static const std::vector<float> zeros(16 * 64, 0.0F);
    static const std::vector<GLint> intZeros(4 * 64, 0);
    const GLuint p = _program.value();
    for (Uniform& u : _current->uniforms) {
        // Uniforms that never received a value are skipped, so an initial value written in the
        // shader survives. Example: a uniform stamped in round 7 and not bound in round 8 is
        // cleared in round 8.
        if (!u.holdsValue || u.setIn == _programUse) {
            continue;
        }
        // Cleared once is enough: later rounds skip this uniform until BindValue sets the flag
        // again.
        u.holdsValue = false;
        const GLsizei count = std::min<GLsizei>(u.size, 64);
        switch (u.type) {
            case GL_FLOAT:
                glProgramUniform1fv(p, u.location, count, zeros.data());
                break;
            case GL_FLOAT_VEC2:
                glProgramUniform2fv(p, u.location, count, zeros.data());
                break;
            case GL_FLOAT_VEC3:
                glProgramUniform3fv(p, u.location, count, zeros.data());
                break;
            case GL_FLOAT_VEC4:
                glProgramUniform4fv(p, u.location, count, zeros.data());
                break;
            case GL_FLOAT_MAT4:
                glProgramUniformMatrix4fv(p, u.location, count, GL_FALSE, zeros.data());
                break;
            case GL_INT:
            case GL_BOOL:
                glProgramUniform1iv(p, u.location, count, intZeros.data());
                break;
            case GL_UNSIGNED_INT:
                // Zero has the same bits signed and unsigned, so the integer array can serve here
                // too.
                glProgramUniform1uiv(p, u.location, count, reinterpret_cast<const GLuint*>(intZeros.data()));
                break;
            case GL_INT_VEC4:
                glProgramUniform4iv(p, u.location, count, intZeros.data());
                break;
            default:
                if (IsSampler(u.type)) {
                    // Binding texture 0 empties the unit, so the sampler no longer reads the
                    // earlier draw's texture.
                    glBindTextureUnit(static_cast<GLuint>(u.unit), 0);
                }
                break;
        }
    }
}

}  // namespace qzr::engine::gl
