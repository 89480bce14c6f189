#pragma once

#include <functional>
#include <memory>
#include <utility>

#include <nlohmann/json_fwd.hpp>

namespace qzr::core {

template <class Key, class T, class IgnoredLess = std::less<Key>,
          class Allocator = std::allocator<std::pair<const Key, T>>>
class JsonObjectMap;

// JSON whose objects keep their members in the order they were first written, as files and peers
// expect, and find a member through a hash index (see core/json/OrderedJson.h).
using OrderedJson = nlohmann::basic_json<JsonObjectMap>;

}  // namespace qzr::core
