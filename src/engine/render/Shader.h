#pragma once

// A named GLSL program with one or more passes, each with its render state, default property values, a
// render queue and tags. Programs are compiled on the device on first use.
//
// Every vertex program may declare these values, which the renderer sets for each draw:
//   mat4 _ObjectToWorld, _WorldToObject, _MatrixV, _MatrixP, _MatrixVP;
//   vec4 _WorldSpaceCameraPos (xyz), _ScreenParams (width, height, 1 + 1/width, 1 + 1/height),
//   vec4 _MainLightDirection (towards the light), _MainLightColor, _AmbientColor.
// Vertex attribute locations: 0 position, 1 normal, 2 colour, 3 and 4 texture coordinates 0 and 1, 5 tangent.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/device/GraphicsDevice.h"
#include "engine/render/MaterialPropertyBlock.h"

namespace qzr::engine {

struct ShaderPass {
    ProgramSource source;
    RenderState state;
};

class Shader {
public:
    static constexpr std::int32_t kGeometryQueue = 2000;
    static constexpr std::int32_t kTransparentQueue = 3000;
    // Drawn after the scene, over it.
    static constexpr std::int32_t kOverlayQueue = 4000;

    Shader(std::string name, std::vector<ShaderPass> passes, std::int32_t renderQueue = kGeometryQueue);
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    const std::string& name() const { return _name; }
    std::int32_t passCount() const { return static_cast<std::int32_t>(_passes.size()); }
    const ShaderPass& pass(std::int32_t index) const;
    std::int32_t renderQueue() const { return _renderQueue; }

    // Tags such as "RenderType" that replacement rendering matches on.
    void SetTag(std::string name, std::string value) { _tags[std::move(name)] = std::move(value); }
    std::string GetTag(std::string_view name) const;

    // Replacement rendering: a draw whose shader has the tag "VertexInput" feeds its vertices its own way
    // (from storage buffers, say), so a replacement program reading mesh attributes would not see them.
    // Such a draw takes the variant given here for its tag's value; every other draw takes this shader.
    static constexpr const char* VertexInputTag = "VertexInput";
    void SetReplacementVariant(std::string vertexInput, std::shared_ptr<Shader> variant);
    // What draws in place of `drawn` when this shader replaces the draws' own ones.
    Shader& ReplacementFor(const Shader& drawn);

    // Values a material of this shader starts from (applied before the material's own).
    MaterialPropertyBlock& defaults() { return _defaults; }
    const MaterialPropertyBlock& defaults() const { return _defaults; }

    // The pass's program on the device, compiled on first use; 0 (with the error logged once) when it does
    // not compile.
    ProgramHandle Program(GraphicsDevice& device, std::int32_t pass);

    // A shader of the library by name; null when there is none.
    static std::shared_ptr<Shader> Find(std::string_view name);

    // Global shader values: every program sees them unless a material or renderer sets the same name.
    static MaterialPropertyBlock& globals();
    static void SetGlobalInt(std::string_view name, std::int32_t value) { globals().SetInt(name, value); }
    static void SetGlobalFloat(std::string_view name, float value) { globals().SetFloat(name, value); }
    static void SetGlobalVector(std::string_view name, const math::types::Vector4& value) {
        globals().SetVector(name, value);
    }
    static void SetGlobalColor(std::string_view name, const math::types::Color& value) {
        globals().SetColor(name, value);
    }
    static void SetGlobalMatrix(std::string_view name, const math::types::Matrix4x4& value) {
        globals().SetMatrix(name, value);
    }
    static void SetGlobalVectorArray(std::string_view name, std::vector<math::types::Vector4> values) {
        globals().SetVectorArray(name, std::move(values));
    }
    static void SetGlobalFloatArray(std::string_view name, std::vector<float> values) {
        globals().SetFloatArray(name, std::move(values));
    }
    static void SetGlobalTexture(std::string_view name, std::shared_ptr<Texture> texture) {
        globals().SetTexture(name, std::move(texture));
    }
    static void SetGlobalBuffer(std::string_view name, std::shared_ptr<StructuredBuffer> buffer) {
        globals().SetBuffer(name, std::move(buffer));
    }
    static std::int32_t GetGlobalInt(std::string_view name) { return globals().GetInt(name); }
    static float GetGlobalFloat(std::string_view name) { return globals().GetFloat(name); }
    static math::types::Vector4 GetGlobalVector(std::string_view name) { return globals().GetVector(name); }

private:
    struct Compiled {
        DeviceObject<ProgramHandle> program;
        bool failed = false;
        std::weak_ptr<GraphicsDevice> failedOn;
    };

    std::string _name;
    std::vector<ShaderPass> _passes;
    std::vector<Compiled> _programs;
    std::int32_t _renderQueue;
    std::map<std::string, std::string, std::less<>> _tags;
    std::map<std::string, std::shared_ptr<Shader>, std::less<>> _replacementVariants;
    MaterialPropertyBlock _defaults;
};

}  // namespace qzr::engine
