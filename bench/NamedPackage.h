#pragma once

// The package a benchmark reads: the one an environment variable names, else a sample plant written for the
// run and removed when the program ends.

#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace qzr::bench {

// A sample plant of `objects` objects written into a folder of the temporary files named by `prefix` and
// the process's number; removed again with this object.
struct WrittenSamplePackage {
    WrittenSamplePackage(const std::string& prefix, std::size_t objects)
        : Root(std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()))) {
        testing::SamplePackage::Write(testing::SamplePlant::Build(objects), Root);
    }
    ~WrittenSamplePackage() {
        std::error_code ignored;
        std::filesystem::remove_all(Root, ignored);
    }
    WrittenSamplePackage(const WrittenSamplePackage&) = delete;
    WrittenSamplePackage& operator=(const WrittenSamplePackage&) = delete;

    std::filesystem::path Root;
};

// The package that the environment variable `variable` names, else a sample plant of `objects` objects
// written on the first call (see WrittenSamplePackage) and removed when the program ends.
inline std::filesystem::path NamedOrWrittenPackage(const char* variable, const std::string& prefix,
                                                   std::size_t objects) {
    if (const char* named = std::getenv(variable); named != nullptr && *named != '\0') {
        return named;
    }
    static const WrittenSamplePackage written(prefix, objects);
    return written.Root;
}

}  // namespace qzr::bench
