#pragma once

// Named shader values: the properties of a material, the per-renderer overrides, the per-draw values of
// instanced draws and the global shader values all use this one set. A value reaches the uniform of that
// name (a colour is a vec4, an int may feed a float and back); a buffer reaches the storage block of that
// name. Names a program does not declare are left out.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/device/GraphicsTypes.h"
#include "math/types/Color.h"
#include "math/types/Matrix4x4.h"
#include "math/types/Vector4.h"

namespace qzr::engine {

class Texture;
class StructuredBuffer;
class GraphicsDevice;

class MaterialPropertyBlock {
public:
    using Value =
        std::variant<std::int32_t, float, math::types::Vector4, math::types::Matrix4x4, std::vector<float>,
                     std::vector<math::types::Vector4>, std::vector<math::types::Matrix4x4>,
                     std::shared_ptr<Texture>, std::shared_ptr<StructuredBuffer>>;

    void SetInt(std::string_view name, std::int32_t value) { Set(name, value); }
    void SetFloat(std::string_view name, float value) { Set(name, value); }
    void SetVector(std::string_view name, const math::types::Vector4& value) { Set(name, value); }
    void SetColor(std::string_view name, const math::types::Color& value) {
        Set(name, math::types::Vector4(value.r, value.g, value.b, value.a));
    }
    void SetMatrix(std::string_view name, const math::types::Matrix4x4& value) { Set(name, value); }
    void SetFloatArray(std::string_view name, std::vector<float> values) { Set(name, std::move(values)); }
    void SetVectorArray(std::string_view name, std::vector<math::types::Vector4> values) {
        Set(name, std::move(values));
    }
    void SetMatrixArray(std::string_view name, std::vector<math::types::Matrix4x4> values) {
        Set(name, std::move(values));
    }
    void SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
        Set(name, std::move(texture));
    }
    void SetBuffer(std::string_view name, std::shared_ptr<StructuredBuffer> buffer) {
        Set(name, std::move(buffer));
    }

    bool HasProperty(std::string_view name) const { return Find(name) != nullptr; }
    // Reads a value of the given kind: an int read as a float and a float as an int convert; a missing
    // name or another kind gives the default.
    std::int32_t GetInt(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    math::types::Vector4 GetVector(std::string_view name) const;
    math::types::Color GetColor(std::string_view name) const;
    math::types::Matrix4x4 GetMatrix(std::string_view name) const;
    std::shared_ptr<Texture> GetTexture(std::string_view name) const;
    std::shared_ptr<StructuredBuffer> GetBuffer(std::string_view name) const;
    const Value* Find(std::string_view name) const;

    void Remove(std::string_view name) { _values.erase(std::string(name)); }
    void Clear() { _values.clear(); }
    bool isEmpty() const { return _values.empty(); }

    // Hands every value to the device's current program, uploading textures and buffers that need it.
    void Apply(GraphicsDevice& device) const;

private:
    // A value with its name's id, taken once when the name is first set, so applying looks up no text.
    struct Entry {
        PropertyId id = 0;
        Value value;
    };
    void Set(std::string_view name, Value value);

    std::unordered_map<std::string, Entry> _values;
};

}  // namespace qzr::engine
