#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/Errors.h"
#include "core/json/IBindingProvider.h"
#include "core/json/JsonSerializerSettings.h"
#include "core/text/Format.h"

namespace qzr::core {

// Reads objects declared as TBase (or a subclass) whose class is chosen by their member "Type": the
// value is read as TKey, the binding provider names the class, and a new instance of it is filled from
// the object with the same settings. It does not write: objects are written in their ordinary form,
// which carries "Type" as one of their members.
template <typename TBase, typename TKey>
class JsonCreationConverter final : public JsonValueConverter<std::shared_ptr<TBase>> {
public:
    explicit JsonCreationConverter(std::shared_ptr<const IBindingProvider<TKey>> provider)
        : _provider(std::move(provider)) {}

    bool CanWrite() const override { return false; }

    core::OrderedJson Write(const std::shared_ptr<TBase>&, const JsonSerializerSettings&) const override {
        throw base::NotSupportedError("JsonCreationConverter does not write");
    }

    std::optional<std::shared_ptr<TBase>> Read(const core::OrderedJson& json,
                                               const JsonSerializerSettings& settings) const override {
        if (json.is_null()) {
            return std::shared_ptr<TBase>();
        }
        const core::OrderedJson* type = json.is_object() ? FindJsonMember(json, "Type", false) : nullptr;
        if (type == nullptr) {
            throw base::FormatError(
                Format("Error deserializing json - Type property missing in object: {0}", json.dump(2)));
        }
        const TKey key = settings.FromJson<TKey>(*type);
        const TypeBinding* binding = _provider ? _provider->GetBinding(key) : nullptr;
        std::shared_ptr<TBase> instance =
            binding != nullptr ? binding->Create<TBase>(json, settings) : nullptr;
        if (!instance) {
            throw base::FormatError("No class is bound to the type " + type->dump() + " of " +
                                    TypeName<TBase>());
        }
        return instance;
    }

private:
    std::shared_ptr<const IBindingProvider<TKey>> _provider;
};

}  // namespace qzr::core
