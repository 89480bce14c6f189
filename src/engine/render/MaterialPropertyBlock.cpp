/*
 * Stores shader values under their names and hands them to the device in one pass. The typed
 * setters funnel into Set, which keeps one entry per name. The typed getters go through Find and
 * test which kind the variant holds, so a wrong kind gives a default and does not throw. Apply
 * walks the entries and binds each by the id kept beside its value.
 */
#include "engine/render/MaterialPropertyBlock.h"

#include <type_traits>

#include "engine/device/GraphicsDevice.h"
#include "engine/render/StructuredBuffer.h"
#include "engine/render/Texture.h"

namespace qzr::engine {

// Setting a name again replaces the value, even by one of another kind, and keeps the id; only a
// new entry computes it.
void MaterialPropertyBlock::Set(std::string_view name, Value value) {
    auto [entry, added] = _values.try_emplace(std::string(name));
    if (added) {
        entry->second.id = ShaderPropertyId(name);
    }
    entry->second.value = std::move(value);
}

// The pointer leads into the map. It survives later insertions, since unordered_map keeps its
// elements in place, but not a Remove of that name or a Clear.
const MaterialPropertyBlock::Value* MaterialPropertyBlock::Find(std::string_view name) const {
    const auto found = _values.find(std::string(name));
    return found == _values.end() ? nullptr : &found->second.value;
}

std::int32_t MaterialPropertyBlock::GetInt(std::string_view name) const {
    if (const Value* value = Find(name)) {
        if (const auto* i = std::get_if<std::int32_t>(value)) {
            return *i;
        }
        // The cast drops the fraction toward zero: 2.9 reads as 2 and -2.9 as -2.
        if (const auto* f = std::get_if<float>(value)) {
            return static_cast<std::int32_t>(*f);
        }
    }
    return 0;
}

float MaterialPropertyBlock::GetFloat(std::string_view name) const {
    if (const Value* value = Find(name)) {
        if (const auto* f = std::get_if<float>(value)) {
            return *f;
        }
        if (const auto* i = std::get_if<std::int32_t>(value)) {
            return static_cast<float>(*i);
        }
    }
    return 0.0F;
}

math::types::Vector4 MaterialPropertyBlock::GetVector(std::string_view name) const {
    if (const Value* value = Find(name)) {
        if (const auto* v = std::get_if<math::types::Vector4>(value)) {
            return *v;
        }
    }
    return {};
}

// Colours are stored as Vector4, so this also reads a value set with SetVector.
math::types::Color MaterialPropertyBlock::GetColor(std::string_view name) const {
    const math::types::Vector4 v = GetVector(name);
    return {v.x, v.y, v.z, v.w};
}

math::types::Matrix4x4 MaterialPropertyBlock::GetMatrix(std::string_view name) const {
    if (const Value* value = Find(name)) {
        if (const auto* m = std::get_if<math::types::Matrix4x4>(value)) {
            return *m;
        }
    }
    return math::types::Matrix4x4::identity;
}

std::shared_ptr<Texture> MaterialPropertyBlock::GetTexture(std::string_view name) const {
    if (const Value* value = Find(name)) {
        if (const auto* t = std::get_if<std::shared_ptr<Texture>>(value)) {
            return *t;
        }
    }
    return nullptr;
}

std::shared_ptr<StructuredBuffer> MaterialPropertyBlock::GetBuffer(std::string_view name) const {
    if (const Value* value = Find(name)) {
        if (const auto* b = std::get_if<std::shared_ptr<StructuredBuffer>>(value)) {
            return *b;
        }
    }
    return nullptr;
}

void MaterialPropertyBlock::Apply(GraphicsDevice& device) const {
    for (const auto& [name, entry] : _values) {
        const PropertyId id = entry.id;
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::shared_ptr<Texture>>) {
                    // A name can hold a null texture: it still counts for HasProperty but binds
                    // nothing here.
                    if (v) {
                        device.BindValue(id, v->Bind(device));
                    }
                } else if constexpr (std::is_same_v<T, std::shared_ptr<StructuredBuffer>>) {
                    if (v) {
                        device.BindValue(id, BufferBinding{v->Handle(device)});
                    }
                } else {
                    device.BindValue(id, ShaderValue(v));
                }
            },
            entry.value);
    }
}

}  // namespace qzr::engine
