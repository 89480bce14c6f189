#pragma once

// A shader with property values. Renderers share materials; a value a renderer needs for itself goes into
// its property block (the per-renderer override) instead.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Shader.h"

namespace qzr::engine {

class Material {
public:
    // A null shader is an argument-null error.
    explicit Material(std::shared_ptr<Shader> shader);
    // A material of the library's shader with that name; an unknown name is a base::KeyNotFoundError.
    explicit Material(std::string_view shaderName);
    // A copy with the same shader and values.
    Material(const Material& other) = default;
    Material& operator=(const Material& other) = default;

    const std::string& name() const { return _name; }
    void setName(std::string name) { _name = std::move(name); }
    const std::shared_ptr<Shader>& shader() const { return _shader; }
    void setShader(std::shared_ptr<Shader> shader);
    // The shader's queue unless set (-1 returns to the shader's).
    std::int32_t renderQueue() const { return _renderQueue >= 0 ? _renderQueue : _shader->renderQueue(); }
    void setRenderQueue(std::int32_t queue) { _renderQueue = queue; }
    std::int32_t passCount() const { return _shader->passCount(); }

    void SetInt(std::string_view name, std::int32_t value) { _values.SetInt(name, value); }
    void SetFloat(std::string_view name, float value) { _values.SetFloat(name, value); }
    void SetVector(std::string_view name, const math::types::Vector4& value) {
        _values.SetVector(name, value);
    }
    void SetColor(std::string_view name, const math::types::Color& value) { _values.SetColor(name, value); }
    void SetMatrix(std::string_view name, const math::types::Matrix4x4& value) {
        _values.SetMatrix(name, value);
    }
    void SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
        _values.SetTexture(name, std::move(texture));
    }
    void SetBuffer(std::string_view name, std::shared_ptr<StructuredBuffer> buffer) {
        _values.SetBuffer(name, std::move(buffer));
    }
    void SetVectorArray(std::string_view name, std::vector<math::types::Vector4> values) {
        _values.SetVectorArray(name, std::move(values));
    }
    void SetFloatArray(std::string_view name, std::vector<float> values) {
        _values.SetFloatArray(name, std::move(values));
    }

    // Values the material holds, or else the shader's defaults.
    bool HasProperty(std::string_view name) const;
    std::int32_t GetInt(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    math::types::Vector4 GetVector(std::string_view name) const;
    math::types::Color GetColor(std::string_view name) const;
    math::types::Matrix4x4 GetMatrix(std::string_view name) const;
    std::shared_ptr<Texture> GetTexture(std::string_view name) const;

    // "_Color" and "_MainTex".
    math::types::Color color() const { return GetColor("_Color"); }
    void setColor(const math::types::Color& value) { SetColor("_Color", value); }
    std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
    void setMainTexture(std::shared_ptr<Texture> texture) { SetTexture("_MainTex", std::move(texture)); }

    const MaterialPropertyBlock& values() const { return _values; }

    // Makes the pass current on the current device with the global values, the shader's defaults, this
    // material's values and the current camera's values, for immediate draws (Graphics::DrawMeshNow).
    // Returns false when the pass cannot be used (no device, or the program does not compile).
    bool SetPass(std::int32_t pass);

private:
    const MaterialPropertyBlock::Value* Lookup(std::string_view name) const;

    std::string _name;
    std::shared_ptr<Shader> _shader;
    MaterialPropertyBlock _values;
    std::int32_t _renderQueue = -1;
};

}  // namespace qzr::engine
