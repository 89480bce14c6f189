/*
 * Pairs a shader with the material's own property values. The getters look in those values first
 * and fall back to the shader's defaults, while SetPass hands shader and values to
 * Graphics::BindPass for immediate drawing.
 */
#include "engine/render/Material.h"

#include <utility>

#include "base/Errors.h"
#include "engine/render/Graphics.h"
#include "engine/render/ShaderLibrary.h"

namespace qzr::engine {

Material::Material(std::shared_ptr<Shader> shader) {
    setShader(std::move(shader));
}

Material::Material(std::string_view shaderName) : Material(ShaderLibrary::Get(shaderName)) {}

void Material::setShader(std::shared_ptr<Shader> shader) {
    // The other methods use _shader without a null check, so null is refused before anything
    // changes.
    if (!shader) {
        throw base::ArgumentNullError("shader");
    }
    // The name follows the shader until setName gives a different one. This must run before
    // _shader is replaced, since it compares with the old shader's name: a material still called
    // "Unlit/Color" is renamed, one called "Glass" is not.
    if (_name.empty() || (_shader && _name == _shader->name())) {
        _name = shader->name();
    }
    _shader = std::move(shader);
}

const MaterialPropertyBlock::Value* Material::Lookup(std::string_view name) const {
    if (const auto* value = _values.Find(name)) {
        return value;
    }
    return _shader->defaults().Find(name);
}

bool Material::HasProperty(std::string_view name) const {
    return Lookup(name) != nullptr;
}

std::int32_t Material::GetInt(std::string_view name) const {
    return _values.HasProperty(name) ? _values.GetInt(name) : _shader->defaults().GetInt(name);
}

float Material::GetFloat(std::string_view name) const {
    return _values.HasProperty(name) ? _values.GetFloat(name) : _shader->defaults().GetFloat(name);
}

math::types::Vector4 Material::GetVector(std::string_view name) const {
    return _values.HasProperty(name) ? _values.GetVector(name) : _shader->defaults().GetVector(name);
}

math::types::Color Material::GetColor(std::string_view name) const {
    const math::types::Vector4 v = GetVector(name);
    return {v.x, v.y, v.z, v.w};
}

math::types::Matrix4x4 Material::GetMatrix(std::string_view name) const {
    return _values.HasProperty(name) ? _values.GetMatrix(name) : _shader->defaults().GetMatrix(name);
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view name) const {
    return _values.HasProperty(name) ? _values.GetTexture(name) : _shader->defaults().GetTexture(name);
}

bool Material::SetPass(std::int32_t pass) {
    auto device = GraphicsDevice::current();
    if (!device) {
        return false;
    }
    // No renderer takes part in an immediate draw, so there are no overrides to pass.
    return Graphics::BindPass(*device, *_shader, pass, &_values, nullptr);
}

}  // namespace qzr::engine
