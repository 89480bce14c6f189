#pragma once

// Reading and writing record members by their exact JSON names; absent or null members keep their
// defaults, absent optional members are not written.

#include <optional>

#include <nlohmann/json.hpp>

namespace qzr::shared::ApiModel::detail {

template <typename T>
void Get(const nlohmann::ordered_json& json, const char* key, T& field) {
    const auto it = json.find(key);
    if (it != json.end() && !it->is_null()) {
        it->get_to(field);
    }
}

template <typename T>
void Get(const nlohmann::ordered_json& json, const char* key, std::optional<T>& field) {
    const auto it = json.find(key);
    if (it != json.end() && !it->is_null()) {
        field = it->template get<T>();
    } else {
        field.reset();
    }
}

template <typename T>
void Put(nlohmann::ordered_json& json, const char* key, const T& value) {
    json[key] = value;
}

template <typename T>
void Put(nlohmann::ordered_json& json, const char* key, const std::optional<T>& value) {
    if (value) {
        json[key] = *value;
    }
}

}  // namespace qzr::shared::ApiModel::detail
