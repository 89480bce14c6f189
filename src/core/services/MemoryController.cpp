/*
 * Turns figures from /proc and the C library's allocator into texture and mesh budgets and into a
 * yes or no for drawing exports. The budgets are computed in SetElementCount and then only read,
 * whereas the drawing check asks for fresh figures at each call. Trimming takes two steps: a
 * request sets a flag, and the next Update acts on it. The mallopt functions touch no controller
 * object; they change the allocator for the whole process.
 */
#include "core/services/MemoryController.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string>
#include <string_view>

#include "core/logging/IDebugLogger.h"
#include "core/state/ConfigKey.h"
#include "core/state/GuiStateHandler.h"
#include "core/text/Format.h"

namespace qzr::core {

namespace {

constexpr std::int64_t kMB = 1024 * 1024;
constexpr std::int64_t kBytesPerTriangle = 90;

// A field of /proc/meminfo in bytes; 0 when it cannot be read.
std::int64_t MemInfoBytes(std::string_view field) {
    std::ifstream in("/proc/meminfo");
    std::string line;
    while (std::getline(in, line)) {
        // The colon must follow at once, so a longer field name with the same beginning does not
        // match; the size test keeps that index in range.
        if (line.rfind(field, 0) == 0 && line.size() > field.size() && line[field.size()] == ':') {
            std::string_view values(line);
            values.remove_prefix(field.size() + 1);
            while (!values.empty() && values.front() == ' ') {
                values.remove_prefix(1);
            }
            std::int64_t kilobytes = 0;
            // from_chars does not skip blanks, hence the loop above, and it stops at the unit.
            // "MemTotal:   16384000 kB" gives 16384000, returned as 16777216000 bytes.
            std::from_chars(values.data(), values.data() + values.size(), kilobytes);
            return kilobytes * 1024;
        }
    }
    return 0;
}

std::int64_t LodTrianglesLimit(const GuiStateHandler* store) {
    if (store != nullptr) {
        const auto limit = store->GetValue<std::optional<std::int64_t>>(ConfigKey::LodTrianglesLimit);
        if (limit) {
            return *limit;
        }
    }
    return MemoryController::kDefaultLodTrianglesLimit;
}

}  // namespace

// Rounded down to whole MB. An unreadable file gives 0, which ComputeLimits raises to 1024.
std::int64_t ProcessMemoryInfo::SystemMemoryMB() const {
    return MemInfoBytes("MemTotal") / kMB;
}

// MemAvailable is the kernel's estimate that includes reclaimable caches, so it is usually well
// above the plain free memory.
std::int64_t ProcessMemoryInfo::FreePhysicalMemory() const {
    return MemInfoBytes("MemAvailable");
}

std::int64_t ProcessMemoryInfo::UnusedHeap() const {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<std::int64_t>(info.fordblks);
}

std::int64_t ProcessMemoryInfo::TotalMemoryUsage() const {
    std::ifstream in("/proc/self/statm");
    std::string line;
    std::getline(in, line);
    // "size resident shared ...", in pages.
    std::int64_t resident = 0;
    // If the file could not be read, the line is empty, no blank is found and the resident part
    // stays 0. From "5000 1200 300" the 1200 is taken, which is 4915200 bytes with pages of 4096.
    if (const auto blank = line.find(' '); blank != std::string::npos) {
        std::from_chars(line.data() + blank + 1, line.data() + line.size(), resident);
    }
    const std::int64_t rss = resident * static_cast<std::int64_t>(sysconf(_SC_PAGESIZE));
    return rss + UnusedHeap();
}

// A null info selects the real process figures. guiState is kept as a plain pointer and must
// outlive the controller.
MemoryController::MemoryController(std::shared_ptr<const ISystemMemoryInfo> info, WarningPresenter presenter,
                                   const GuiStateHandler* guiState)
    : _info(info ? std::move(info) : std::make_shared<ProcessMemoryInfo>()),
      _presenter(std::move(presenter)),
      _guiState(guiState) {}

// Example: 8192 MB and 102400 elements give 5734.4, capped to 3072, less 100 is 2972 MB. Graphics
// gets 445.8 MB of it, split into 245.19 for meshes and 200.61 for textures.
MemoryController::Limits MemoryController::ComputeLimits(std::int64_t systemMemoryMB,
                                                         std::int64_t elementCount) {
    double budget = static_cast<double>(std::max<std::int64_t>(systemMemoryMB, 1024));
    // The share is chosen by the unscaled size, so there is a jump: 2048 MB gives 1126.4 and 2049
    // MB gives 1434.3.
    budget *= budget < 2049.0 ? 0.55 : 0.7;
    budget = std::min(budget, 3072.0);
    // The deduction comes after the cap, so large models shrink the budget on big devices too. The
    // integer division counts full groups of 1024 elements only.
    budget = std::max(budget - static_cast<double>(std::max<std::int64_t>(elementCount, 0) / 1024), 512.0);
    const double graphics = budget * 0.15;
    const double rest = budget - graphics;
    const double mesh = std::min(rest, 0.55 * graphics);
    Limits limits;
    limits.meshMemoryLimit = static_cast<std::int64_t>(mesh * kMB);
    limits.textureMemoryLimit = std::clamp(static_cast<std::int64_t>((graphics - mesh) * kMB),
                                           kMinTextureMemoryLimit, kMaxTextureMemoryLimit);
    return limits;
}

void MemoryController::SetElementCount(std::int64_t elementCount) {
    _limits = ComputeLimits(_info->SystemMemoryMB(), elementCount);
    Logger().Log("Texture memory limit: " + std::to_string(_limits.textureMemoryLimit / kMB) + " MB");
}

bool MemoryController::CheckAvailableMemoryForDrawing(std::int64_t triangles, std::int64_t imageSize,
                                                      bool showWarning) {
    const std::int64_t unusedHeap = _info->UnusedHeap();
    // Triangles beyond the limit cost nothing extra. The result may be negative, and exactly 0
    // already counts as too little.
    const std::int64_t available = _info->FreePhysicalMemory() + unusedHeap - imageSize -
                                   std::min(triangles, LodTrianglesLimit(_guiState)) * kBytesPerTriangle;
    LogMemoryUsage(
        Format("Drawing creation available memory: {0}, unused heap: {1}, requested image size: {2}, "
               "requested triangles: {3}",
               available, unusedHeap, imageSize, triangles));
    if (available <= 0) {
        Logger().LogWarning("There is not enough memory to create the drawing!");
        // Calling an empty std::function would throw, so the presenter is tested first.
        if (showWarning && _presenter) {
            _presenter("ControllerScripts/MemoryController/TXT_DrawingMemoryError");
        }
    }
    return available > 0;
}

void MemoryController::LogMemoryUsage(std::string_view prefix) const {
    Logger().Log(Format("[MEMORY] {0}, system memory = {1}, TOTAL Memory Usage = {2} bytes", prefix,
                        _info->SystemMemoryMB(), _info->TotalMemoryUsage()));
}

void MemoryController::KeepLargeBlocksReturnable() {
    // Setting this value by hand also switches off the allocator's own adjustment of it.
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
}

void MemoryController::MergeFreedBlocksAtOnce() {
    mallopt(M_MXFAST, 0);
}

void MemoryController::ShareHeapsAmongThreads() {
    // The limit includes the main heap, so 4 leaves three more for the other threads.
    mallopt(M_ARENA_MAX, kHeapCount);
}

void MemoryController::Update() {
    if (!_forceCollect) {
        return;
    }
    // Cleared before the event is raised, so a request made by a subscriber is kept for the next
    // Update.
    _forceCollect = false;
    _trimCaches.Invoke();
    // Comes after the event because the blocks the caches have just freed are what can be
    // returned.
    malloc_trim(0);
}

}  // namespace qzr::core
