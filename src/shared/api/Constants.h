#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qzr::shared::ApiModel::Constants {

// The date format of change sets and attribute state workbooks.
inline constexpr std::string_view ChangeSetTimeStampFormat = "yyyy-MM-dd HH:mm:ss";

// What a TCP client sends first: the UTF-8 bytes of "QZRAPI1\n".
inline constexpr std::array<std::uint8_t, 8> ProtocolIdentifier{'Q', 'Z', 'R', 'A', 'P', 'I', '1', '\n'};

}  // namespace qzr::shared::ApiModel::Constants
