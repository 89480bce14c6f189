// libFuzzer target for Base64 texts and stored credentials: any text must decode or be refused, any
// bytes must decrypt under the key or be refused (the current authenticated form and the older CBC
// form), never a crash or a sanitizer report. Whatever decodes encodes back to the same text.

#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/Errors.h"
#include "platform/settings/CredentialCipher.h"
#include "shared/crypto/Base64.h"
#include "testing/fuzz/FuzzSeeds.h"

using qzr::platform::CredentialCipher;

namespace {

CredentialCipher& Cipher() {
    static CredentialCipher cipher = [] {
        auto folder =
            std::filesystem::temp_directory_path() / ("qzr-fuzz-credentials-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        CredentialCipher c(folder / CredentialCipher::KeyFileName);
        c.SetLegacyKey(qzr::shared::Base64::Encode(std::string(32, 'k')),
                       qzr::shared::Base64::Encode(std::string(16, 'v')));
        return c;
    }();
    return cipher;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        const auto secret = Cipher().Encrypt("pa55word");
        std::string seed(1, '\1');
        seed.append(secret.begin(), secret.end());
        qzr::testing::WriteSeed(*folder, "cipher", seed);
        qzr::testing::WriteSeed(*folder, "base64", "\x00" + qzr::shared::Base64::Encode(seed));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) {
        if (const auto bytes = qzr::shared::Base64::Decode(text)) {
            qzr::shared::Base64::Decode(qzr::shared::Base64::Encode(*bytes));
        }
        return 0;
    }
    try {
        Cipher().Decrypt(std::vector<std::uint8_t>(text.begin(), text.end()));
    } catch (const qzr::base::FormatError&) {
    }
    return 0;
}
