#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>

#include "core/json/JsonSerializerSettings.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Value.h"

namespace qzr::core {

// The class bound to a key of a binding provider: it makes an instance with its constructor defaults,
// filled from a JSON object, and hands it out as the base class it was bound for.
class TypeBinding {
public:
    // Binds T for reading through pointers to Base.
    template <typename T, typename Base>
    static TypeBinding Of(std::string name) {
        static_assert(std::is_base_of_v<Base, T>, "a binding's class derives from its base");
        TypeBinding binding;
        binding._type = typeid(T);
        binding._base = typeid(Base);
        binding._name = std::move(name);
        binding._create = [](const core::OrderedJson& json,
                             const JsonSerializerSettings& settings) -> std::shared_ptr<void> {
            auto instance = std::make_shared<T>();
            settings.Populate(*instance, json);
            return std::static_pointer_cast<void>(std::shared_ptr<Base>(std::move(instance)));
        };
        return binding;
    }

    std::type_index Type() const { return _type; }
    std::type_index BaseType() const { return _base; }
    const std::string& Name() const { return _name; }

    // The filled instance, or null when the binding was made for another base class.
    template <typename Base>
    std::shared_ptr<Base> Create(const core::OrderedJson& json,
                                 const JsonSerializerSettings& settings) const {
        if (!_create || _base != typeid(Base)) {
            return nullptr;
        }
        return std::static_pointer_cast<Base>(_create(json, settings));
    }

private:
    TypeBinding() : _type(typeid(void)), _base(typeid(void)) {}

    std::type_index _type;
    std::type_index _base;
    std::string _name;
    std::function<std::shared_ptr<void>(const core::OrderedJson&, const JsonSerializerSettings&)> _create;
};

// Maps the keys of a discriminator (an enumeration) to the classes they stand for. The table is fixed
// in code: keys read from files can only choose among these classes.
template <typename TKey>
class IBindingProvider {
public:
    virtual ~IBindingProvider() = default;
    // The class bound to the key, or null when none is.
    virtual const TypeBinding* GetBinding(TKey key) const = 0;
    // Logs the keys that have no class.
    virtual void CheckError() const = 0;
};

// A binding provider over a table filled in code. CheckError logs, as errors, the named members of the
// key enumeration that have no class.
template <typename TKey>
class BindingTable : public IBindingProvider<TKey> {
public:
    void Bind(TKey key, TypeBinding binding) { _bindings.insert_or_assign(key, std::move(binding)); }

    const TypeBinding* GetBinding(TKey key) const override {
        const auto it = _bindings.find(key);
        return it == _bindings.end() ? nullptr : &it->second;
    }

    void CheckError() const override {
        if constexpr (NamedEnum<TKey>) {
            for (const auto& member : EnumNames(TKey{})) {
                if (!_bindings.contains(static_cast<TKey>(member.value))) {
                    Logger().LogError("No class is bound to " + TypeName<TKey>() + "." +
                                      std::string(member.name));
                }
            }
        }
    }

private:
    std::map<TKey, TypeBinding> _bindings;
};

}  // namespace qzr::core
