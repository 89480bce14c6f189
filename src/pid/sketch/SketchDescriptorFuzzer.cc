// libFuzzer target for the sketch descriptor reader: any text ends in descriptors or an error of ours,
// and what was read is written, read and written again to the same text.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/Errors.h"
#include "pid/sketch/SketchDescriptors.h"
#include "testing/fuzz/FuzzSeeds.h"

using namespace qzr::pid::sketch;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        std::vector<std::shared_ptr<BaseDescriptor>> all;
        // Starts at 1 because type 0 is None, for which Create throws.
        for (std::int32_t n = 1; n < SketchItemTypeCount; ++n) {
            auto d = SketchItemTypeToDescriptorBinding::Create(static_cast<SketchItemType>(n));
            d->Type = static_cast<SketchItemType>(n);
            d->Name = "item " + std::to_string(n);
            all.push_back(d);
        }
        qzr::testing::WriteSeed(*folder, "every_type", WriteDescriptors(all));
        // Width stands before Type, so the type has to be found before the members are applied,
        // and the keys "a" and "A" differ in case alone, which the dynamic properties ignore.
        qzr::testing::WriteSeed(*folder, "rectangle",
                                std::string_view(R"([{"Width":30.5,"Type":5,"Color":"#FF800080",)"
                                                 R"("DynamicProperties":{"a":"1","A":"2"}}])"));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::shared_ptr<BaseDescriptor>> read;
    try {
        // These limits apply to the raw input alone; the texts written below are read back under
        // the default limits.
        read = ReadDescriptors(text, DescriptorReadLimits{std::size_t{1} << 20, 32});
    } catch (const qzr::base::Error&) {
        return 0;
    }
    const std::string once = WriteDescriptors(read);
    const std::string twice = WriteDescriptors(ReadDescriptors(once));
    // The first text may still differ from the second, so the comparison starts at the second. A
    // text that goes on changing with each round trip aborts.
    if (WriteDescriptors(ReadDescriptors(twice)) != twice) {
        std::abort();
    }
    return 0;
}
