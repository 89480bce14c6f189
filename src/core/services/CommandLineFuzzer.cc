// libFuzzer target for the command line: the input is the arguments, separated by NUL bytes. Any
// arguments must end in options or an error of ours.

#include <cstdint>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "core/services/CommandLineHelper.h"
#include "testing/fuzz/FuzzSeeds.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        using namespace std::string_literals;
        qzr::testing::WriteSeed(*folder, "options",
                                "--model\0https://plant.example/a?Name=P-1\0--width\0-800\0--height=600\0"
                                "--apitcpport\00040123\0--force-d3d11\0--logFile\0/tmp/q.log\0extra"s);
        qzr::testing::WriteSeed(*folder, "host",
                                "-parentHWND\0x1234\0-instanceId\0abc\0--force-device-index=2"s);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.emplace_back();
        } else {
            arguments.back().push_back(static_cast<char>(data[i]));
        }
    }
    try {
        qzr::core::CommandLineHelper(arguments).GivenOptions();
    } catch (const qzr::base::Error&) {
    }
    return 0;
}
