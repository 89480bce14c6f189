#pragma once

// The seeds of the fuzz targets. A target run with QZR_FUZZ_SEEDS=<folder> first writes its seed files
// there, made by our own writers, so that the fuzzer starts from real files of each format.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qzr::testing {

// The folder QZR_FUZZ_SEEDS names (created), or none when it is not set.
std::optional<std::filesystem::path> FuzzSeedFolder();

void WriteSeed(const std::filesystem::path& folder, const std::string& name,
               std::span<const std::uint8_t> bytes);
void WriteSeed(const std::filesystem::path& folder, const std::string& name, std::string_view text);

// A private folder for a target whose code under test reads and writes files, named after `name` and
// this process, created once and removed when the process ends. It lies in memory (/dev/shm) where the
// machine has that, so that the file system does not set the pace of a run.
const std::filesystem::path& ScratchFolder(const std::string& name);

// Makes `bytes` the longest input the fuzzer tries unless the command line sets -max_len, for formats
// whose faults lie in depth or in counts that a few kilobytes do not reach. Called from
// LLVMFuzzerInitialize with its arguments, which libFuzzer reads after the call.
void SetMaxInputLength(int* argc, char*** argv, std::size_t bytes);

// Drops what the code under test logs, for targets whose inputs end in a logged failure nearly every
// time: the lines would cost more than the input and fill the run's output.
void DropLogLines();

}  // namespace qzr::testing
