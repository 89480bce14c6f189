#pragma once

// Hexadecimal views of serializer output for the schema message tests.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "model/schema/MeshSerializer.h"

namespace qzr::model::testbytes {

inline std::string Hex(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    char buffer[4];
    for (const auto b : bytes) {
        std::snprintf(buffer, sizeof buffer, text.empty() ? "%02x" : " %02x", b);
        text += buffer;
    }
    return text;
}

inline std::vector<std::uint8_t> FromHex(std::string_view hex) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
        i += 2;
    }
    return bytes;
}

template <class T>
std::string Written(const T& value) {
    return Hex(MeshSerializer::SerializeToBytes(value));
}

template <class T>
T Read(std::string_view hex) {
    return MeshSerializer::Deserialize<T>(FromHex(hex));
}

}  // namespace qzr::model::testbytes
