// libFuzzer target for the animation file reader: any bytes end in a configuration or a clear error, never
// a crash, a hang or a read outside the data, and the work stays in proportion to the input.

#include <cstdint>
#include <span>

#include "base/Errors.h"
#include "shared/containers/SerializationContainer.h"
#include "testing/fuzz/FuzzSeeds.h"
#include "tools/animation/AnimationFiles.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qzr::testing::SetMaxInputLength(argc, argv, 256 * 1024);
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        using namespace qzr::tools::animation;
        AnimationConfiguration configuration;
        configuration.Name = "Seed";
        configuration.Timestamps["Start"] = qzr::core::TimeSpan(1);
        Animates list;
        list.Append(
            std::make_unique<Animate>("0s", "2s", 0, 1, Fill::Freeze, -1, CalcMode::Linear, "0 mm;1 mm"));
        list.Append(std::make_unique<AnimateColor>("0s", "2s", 0, Fill::Remove, 0));
        configuration.ResolvedAnimations.Animations["0f8fad5b-d9cb-469f-a165-70867728950e"] = std::move(list);
        std::vector<std::uint8_t> bytes;
        configuration.ToContainer()->Serialize(bytes);
        qzr::testing::WriteSeed(*folder, "seed.qzrac",
                                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qzr::tools::animation;
    try {
        auto container =
            qzr::shared::SerializationContainer::Parse(std::span<const std::uint8_t>(data, size));
        const auto configuration = AnimationConfiguration::Parse(&container);
        (void)configuration.GetAnimationTargetType();
        (void)configuration.ToContainer();
        for (const auto& [key, list] : configuration.ResolvedAnimations.Animations) {
            (void)list.GetEndTimeInSeconds();
            for (const auto& element : list.Elements()) {
                try {
                    (void)Animates::GetValue(qzr::core::TimeSpan(10'000'000), *element, false,
                                             DefaultUnits::SI);
                } catch (const qzr::base::Error&) {
                    // Malformed lists are refused element by element.
                }
            }
        }
    } catch (const qzr::base::Error&) {
        // Refused with a message: the expected end of most inputs.
    }
    return 0;
}
