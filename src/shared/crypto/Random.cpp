/*
 * Fills a buffer through OpenSSL's RAND_bytes; an empty one succeeds without a call.
 */
#include "shared/crypto/Random.h"

#include <openssl/rand.h>

namespace qzr::shared {

bool RandomBytes(std::span<std::uint8_t> bytes) {
    return bytes.empty() || RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) == 1;
}

}  // namespace qzr::shared
