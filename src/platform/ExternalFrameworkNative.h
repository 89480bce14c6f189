#pragma once

// The C interface of the hosting program's native framework library ("ExternalFrameworkNative").
// Messages are encoded byte blocks; texts handed to the library and back are UTF-16 (native byte order).
// Callbacks are called on the thread that called SendMessage, before SendMessage returns.

#include <cstdint>

extern "C" {

// One reply block; returns whether it was taken.
typedef bool (*ExternalFrameworkResultCallback)(const std::uint8_t* data, std::int32_t length);
// An error text of the host, `length` UTF-16 code units.
typedef void (*ExternalFrameworkErrorCallback)(const char16_t* text, std::int32_t length);

// Tells the library where the host's framework files are; `path` is UTF-16, `length` in bytes.
typedef void (*ExternalFrameworkInitializeFunction)(const std::uint8_t* path, std::int32_t length);
// Hands one message to the host; false when the host does not take it.
typedef bool (*ExternalFrameworkSendMessageFunction)(const std::uint8_t* buffer, std::int32_t length,
                                                     ExternalFrameworkResultCallback onResult,
                                                     ExternalFrameworkErrorCallback onError);
}
