// libFuzzer target for saved-file containers: a zip of the record, the content, files, previews and
// nested containers. Any input must end in a container or an error of ours, never a crash, a sanitizer
// report or an unbounded allocation.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "shared/containers/SerializationContainer.h"
#include "testing/fuzz/FuzzSeeds.h"

namespace {

using qzr::shared::FeatureTypes;
using qzr::shared::SerializationContainer;

// Identifiers and date are fixed, not taken from a clock or generator, so runs build the same
// record. The name is put into the JSON text without escaping, so it must hold no quote or
// backslash.
std::shared_ptr<SerializationContainer> Leaf(FeatureTypes type, const std::string& name) {
    auto c = std::make_shared<SerializationContainer>();
    qzr::shared::Metadata info;
    info.Identifier = qzr::core::Guid::Parse("0f8fad5b-d9cb-469f-a165-70867728950e");
    info.VersionIdentifier = qzr::core::Guid::Parse("7c9e6679-7425-40de-944b-e07fc1f90ae7");
    info.Name = name;
    info.FeatureType = type;
    info.MajorVersion = 6;
    info.MinorVersion = 1;
    info.ViewerVersion = "0.1.0";
    info.CreatedDate = qzr::core::DateTime(2026, 3, 4, 5, 6, 7, 890, qzr::core::DateTimeKind::Utc);
    c->Info = info;
    c->Content = "{\"name\":\"" + name + "\"}";
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Seeds are written only when a seed folder is given; otherwise fuzzing starts with no work
    // done here.
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        auto outer = Leaf(FeatureTypes::Sketch, "outer");
        outer->FileDependencies.insert_or_assign("a.txt", std::vector<std::uint8_t>{'h', 'i'});
        outer->PreviewFiles.insert_or_assign("p.png", std::vector<std::uint8_t>(40, 7));
        auto inner = Leaf(FeatureTypes::Markup, "inner");
        // Gives three levels, outer, inner and deep, so that the seed reaches the nested parsing
        // more than once.
        inner->Dependencies.insert_or_assign("deep", Leaf(FeatureTypes::Unknown, "deep"));
        outer->Dependencies.insert_or_assign("inner", inner);
        std::vector<std::uint8_t> bytes;
        outer->Serialize(bytes);
        qzr::testing::WriteSeed(*folder, "nested", bytes);
        bytes.clear();
        Leaf(FeatureTypes::Markup, "leaf")->Serialize(bytes);
        qzr::testing::WriteSeed(*folder, "leaf", bytes);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        // The result is dropped, since only the way parsing ends matters. Just base::Error is
        // caught: any other exception, such as one from the JSON library, leaves this function and
        // is reported by libFuzzer as a crash.
        SerializationContainer::Parse(std::span(data, size));
    } catch (const qzr::base::Error&) {
    }
    return 0;
}
