// libFuzzer target for the documents' full-text index reader behind the container reader: any input must
// end in its entries or an error of ours. With QZR_FUZZ_SEEDS=<folder> the target first writes its seed
// files there: small valid indexes made by our own writers, and one whose entry claims far more than it
// holds.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "model/files/DocumentSearchIndexDeserializer.h"
#include "model/files/ZipUtils.h"
#include "testing/fuzz/FuzzSeeds.h"

namespace {

namespace SM = qzr::model::SerializationModel;

class CountEntries final : public qzr::model::IDocumentSearchIndexDeserializeHandler {
public:
    void HandleEntry(SM::DocumentSearchIndexEntry entry) override {
        Length += entry.TextContent.value_or("").size();
    }
    std::size_t Length = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        for (int variant = 0; variant < 3; ++variant) {
            SM::DocumentSearchIndex index;
            for (int i = 0; i <= variant; ++i) {
                index.Drawings.push_back(
                    {"GA-" + std::to_string(i) + ".pdf", std::string(40 * i, 'p'),
                     i == 1 ? std::nullopt : std::optional<std::string>("General arrangement")});
            }
            qzr::testing::WriteSeed(*folder, "index" + std::to_string(variant) + ".bytes",
                                    qzr::model::ZipUtils::Zip(qzr::model::ZipUtils::Serialize(index)));
        }
        // An entry claiming 512 MiB in eight bytes.
        const std::vector<std::uint8_t> claim = {0x0a, 0x80, 0x80, 0x80, 0x80, 0x02, 0x0a, 0x01};
        qzr::testing::WriteSeed(*folder, "claim.bytes", qzr::model::ZipUtils::Zip(claim));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        auto stream = qzr::model::ZipUtils::Unzip(std::vector<std::uint8_t>(data, data + size));
        CountEntries handler;
        qzr::model::DocumentSearchIndexDeserializer::Deserialize(*stream, handler);
    } catch (const qzr::base::Error&) {
    }
    return 0;
}
