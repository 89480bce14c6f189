// libFuzzer target for changesets of custom attribute values (imported files and API commands): any text
// ends in a changeset or an error of ours, and a changeset that was read is written and read back alike.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "shared/api/ChangeSet.h"
#include "testing/fuzz/FuzzSeeds.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Changesets of many lines are what a few kilobytes do not reach.
    qzr::testing::SetMaxInputLength(argc, argv, 64 * 1024);
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        qzr::shared::ApiModel::ChangeSet changes;
        changes.Changes.push_back({4, "a", "b", "anna", "2024-01-02 03:04:05", true});
        changes.Changes.push_back({7, "Pump", "", "bert", "2024-02-29 23:59:59", false});
        qzr::testing::WriteSeed(*folder, "changeset.json", qzr::core::OrderedJson(changes).dump());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto json = qzr::core::OrderedJson::parse(
        std::string_view(reinterpret_cast<const char*>(data), size), nullptr, false);
    if (json.is_discarded()) {
        return 0;
    }
    qzr::shared::ApiModel::ChangeSet changes;
    try {
        changes = json.get<qzr::shared::ApiModel::ChangeSet>();
    } catch (const qzr::base::Error&) {
        return 0;
    }
    const qzr::core::OrderedJson written = changes;
    if (written.get<qzr::shared::ApiModel::ChangeSet>() != changes) {
        std::abort();
    }
    return 0;
}
