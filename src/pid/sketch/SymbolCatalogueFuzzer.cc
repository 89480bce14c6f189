// libFuzzer target for the index files of the sheet symbol catalogue: any text is read into its lines,
// each named file judged a symbol or not, never a crash or a cost beyond what the text holds.

#include <cstdint>
#include <string_view>

#include "pid/sketch/SymbolCatalogue.h"
#include "testing/fuzz/FuzzSeeds.h"

using qzr::pid::sketch::SymbolCatalogue;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qzr::testing::SetMaxInputLength(argc, argv, 64 * 1024);
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        qzr::testing::WriteSeed(*folder, "index.txt",
                                std::string_view("Include more/index.txt\n  symbols/valve.svg  \r\n"
                                                 "symbols/pump.SVG\n\nnotes/readme.txt\n"));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const SymbolCatalogue::Line& line :
         SymbolCatalogue::ReadIndex(std::string_view(reinterpret_cast<const char*>(data), size))) {
        SymbolCatalogue::IsSymbolFile(line.Name);
    }
    return 0;
}
