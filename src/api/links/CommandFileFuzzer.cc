// libFuzzer target for the command file: any bytes as the file's content, read in three pieces as the
// watcher reads what was appended, taken apart into lines (a long one skipped to its end) and each line
// read into the batch it would run with a link's rights, or refused.

#include <cstdint>
#include <string_view>

#include "api/commands/ApiCommand.h"
#include "api/links/CommandFileLines.h"
#include "testing/fuzz/FuzzSeeds.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        qzr::testing::WriteSeed(
            *folder, "lines.txt",
            "{\"Command\":\"Select\",\"Condition\":\"Name=P-1\",\"CommandParameters\":[]}\r\n"
            "\n  \t\n"
            "{\"Command\":\"QuitApplication\",\"CommandParameters\":[]}\n"
            "{\"Command\":\"Fit\",\"Model\":\"/models/plant\",\"RequestId\":4}");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // A small limit, so that long lines are skipped as often as they are read.
    qzr::api::CommandFileLines lines(256);
    const std::size_t third = size / 3;
    for (const std::string_view piece :
         {bytes.substr(0, third), bytes.substr(third, third), bytes.substr(2 * third)}) {
        lines.Append(piece);
        lines.TakeLines([](std::string_view line) {
            if (line.find('\n') != std::string_view::npos) {
                __builtin_trap();
            }
            if (const auto batch = qzr::api::CommandFileLines::BatchOfLine(line);
                batch && batch->Source != qzr::api::CommandSource::Query) {
                __builtin_trap();  // a line runs with a link's rights only
            }
        });
    }
    return 0;
}
