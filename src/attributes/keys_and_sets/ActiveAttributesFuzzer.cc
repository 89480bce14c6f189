// libFuzzer target for the active attribute configuration of a package: any text is split into attribute
// names and checked against the package's keys as the start-up does, never a crash or a cost beyond what
// the text holds.

#include <cstdint>
#include <string>

#include "attributes/changeable/ChangeableAttributeRepository.h"
#include "attributes/keys_and_sets/AttributeConfigurationLoader.h"
#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "testing/fuzz/FuzzSeeds.h"

namespace {

using namespace qzr::attributes;

AttributeKeyRepository& Keys() {
    static ChangeableAttributeMasterRepository changeable;
    static AttributeKeyRepository* keys = [] {
        auto* made = new AttributeKeyRepository(AttributeSource::Default, changeable);
        made->SetAttributeKeys({"Type", "Tag", "Area", "Unit", "Line", "Description"});
        return made;
    }();
    return *keys;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qzr::testing::DropLogLines();
    qzr::testing::SetMaxInputLength(argc, argv, 64 * 1024);
    Keys();
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        qzr::testing::WriteSeed(*folder, "activeAttributes.txt",
                                std::string_view("Area;Unit\r\nType\nNoSuchKey;;tag\n"));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Keys().ExcludeInvalidActiveAttributes(AttributeConfigurationLoader::SplitConfiguration(text));
    return 0;
}
