#pragma once

// The write function of cairo's PDF streams that collects the file in memory; the closure is the
// std::vector<std::uint8_t> to append to.

#include <cairo.h>

namespace qzr::pid {

cairo_status_t AppendCairoBytes(void* closure, const unsigned char* data, unsigned int length);

}  // namespace qzr::pid
