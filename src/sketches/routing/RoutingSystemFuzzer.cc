// libFuzzer target for routing system records: the first byte picks the discipline (ducts, cable trays,
// piping), the rest is read as the record's JSON text by RoutingSystemJSON::Parse and taken on by the
// system (Deserialize, which restores the container). A record either reads or is refused with an error of
// ours that leaves the system as it was; one that reads is written, and what is written reads back into a
// fresh system and is written again to the same text.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "core/logging/IDebugLogger.h"
#include "sketches/piping/PipingSpecificationRepository.h"
#include "sketches/piping/PipingSystem.h"
#include "sketches/routing/RoutingSystem.h"
#include "testing/fuzz/FuzzSeeds.h"

namespace {

using namespace qzr::sketches;

std::unique_ptr<routing::BaseRoutingSystem> MakeSystem(std::uint8_t kind) {
    switch (kind % 3) {
        case 0:
            return std::make_unique<routing::HvacSystem>();
        case 1:
            return std::make_unique<routing::CablewaysSystem>();
        default: {
            static const piping::PipingSpecificationRepository specifications(qzr::core::Logger());
            return std::make_unique<piping::PipingSystem>(specifications.Specification(),
                                                          piping::kInitialPipeDiameter);
        }
    }
}

// A small route of each discipline: an L of three nodes in one run and a node of its own.
std::string SeedText(std::uint8_t kind) {
    auto system = MakeSystem(kind);
    routing::RoutingContainer& container = system->Container();
    auto* a = container.CreateNode({0, 0, 0}).get();
    auto* b = container.CreateNode({1.5F, 0, 0}).get();
    auto* c = container.CreateNode({1.5F, 2, 0}).get();
    container.CreateNode({9, 9, 9});
    container.CreateSection(a, b);
    container.CreateSection(b, c);
    return system->Serialize();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qzr::testing::DropLogLines();
    // Many elements and long identifiers are what a few kilobytes do not reach.
    qzr::testing::SetMaxInputLength(argc, argv, 256 * 1024);
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        for (std::uint8_t kind = 0; kind < 3; ++kind) {
            qzr::testing::WriteSeed(*folder, "route" + std::to_string(kind) + ".json",
                                    std::string(1, static_cast<char>(kind)) + SeedText(kind));
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    auto system = MakeSystem(data[0]);
    const std::string before = system->Serialize();
    const auto result = system->Deserialize(text, "fuzz");
    if (std::holds_alternative<std::string>(result)) {
        // Refused: the system is as it was.
        if (system->Serialize() != before) {
            std::abort();
        }
        return 0;
    }
    const std::string written = system->Serialize();
    auto fresh = MakeSystem(data[0]);
    if (!std::holds_alternative<routing::RoutingContainerChanges>(fresh->Deserialize(written, "written"))) {
        std::abort();
    }
    if (fresh->Serialize() != written) {
        std::abort();
    }
    return 0;
}
