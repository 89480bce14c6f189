#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/messages/Event.h"

namespace qzr::core {

class GuiStateHandler;

// Where the memory figures come from. The default reads the Linux process and system statistics.
class ISystemMemoryInfo {
public:
    virtual ~ISystemMemoryInfo() = default;
    // Installed physical memory in MB.
    virtual std::int64_t SystemMemoryMB() const = 0;
    // Physical memory the system can still hand out, in bytes.
    virtual std::int64_t FreePhysicalMemory() const = 0;
    // Memory the allocator holds but does not use (it can be reused without asking the system), bytes.
    virtual std::int64_t UnusedHeap() const = 0;
    // Memory the process uses: resident set plus allocator reserve, bytes.
    virtual std::int64_t TotalMemoryUsage() const = 0;
};

class ProcessMemoryInfo final : public ISystemMemoryInfo {
public:
    std::int64_t SystemMemoryMB() const override;
    std::int64_t FreePhysicalMemory() const override;
    std::int64_t UnusedHeap() const override;
    std::int64_t TotalMemoryUsage() const override;
};

// Sizes the memory budgets of textures and meshes from the device's memory, checks whether a drawing
// export fits, and trims caches on request.
class MemoryController {
public:
    struct Limits {
        std::int64_t meshMemoryLimit = 0;     // bytes
        std::int64_t textureMemoryLimit = 0;  // bytes
    };

    static constexpr std::int64_t kMinTextureMemoryLimit = 52428800;    // 50 MiB
    static constexpr std::int64_t kMaxTextureMemoryLimit = 1073741824;  // 1 GiB
    static constexpr std::int64_t kDefaultLodTrianglesLimit = 1000000;

    // Shows the localised warning with that text key and an OK button; empty when there is no message
    // box service.
    using WarningPresenter = std::function<void(std::string_view textKey)>;

    // The LodTrianglesLimit setting is read from guiState; without one the default limit holds.
    explicit MemoryController(std::shared_ptr<const ISystemMemoryInfo> info = nullptr,
                              WarningPresenter presenter = nullptr,
                              const GuiStateHandler* guiState = nullptr);

    // The budgets for a device with that much memory showing a model of that many 3D elements.
    static Limits ComputeLimits(std::int64_t systemMemoryMB, std::int64_t elementCount);

    // Sets the texture and mesh budgets once the number of 3D elements is known, and logs
    // "Texture memory limit: <MB> MB".
    void SetElementCount(std::int64_t elementCount);
    // Bytes all loaded texture levels may take together (0 until SetElementCount).
    std::int64_t TextureMemoryLimit() const { return _limits.textureMemoryLimit; }
    std::int64_t MeshMemoryLimit() const { return _limits.meshMemoryLimit; }

    // Whether a drawing of that many triangles (capped at the LodTrianglesLimit setting) into an image
    // of imageSize bytes fits into free memory. Logs the figures; when it does not fit, warns and, with
    // showWarning, shows the localised warning.
    bool CheckAvailableMemoryForDrawing(std::int64_t triangles, std::int64_t imageSize, bool showWarning);
    // Logs "[MEMORY] <prefix>, system memory = <MB>, TOTAL Memory Usage = <bytes> bytes".
    void LogMemoryUsage(std::string_view prefix) const;

    // Asks for caches to be trimmed at the next Update.
    void RequestCollect() { _forceCollect = true; }
    bool CollectRequested() const { return _forceCollect; }
    // Called once per frame: when a collection was asked for, raises OnTrimCaches and returns unused
    // allocator memory to the system.
    void Update();
    Event<>& OnTrimCaches() { return _trimCaches; }

    // Blocks of at least kLargeBlockBytes get pages of their own for the whole run, which go back to the
    // system when the block is freed. The allocator would otherwise raise that size to the largest block
    // freed so far, and loading frees many large buffers: what they leave in its heaps stays resident
    // (about a quarter of the peak of a million-object plant). Smaller blocks stay in the heaps: mapping
    // each block of a few hundred kilobytes costs the loading workers more time than it saves memory.
    // Called once at start-up, before the workers.
    static void KeepLargeBlocksReturnable();
    static constexpr int kLargeBlockBytes = 4 * 1024 * 1024;
    // Small blocks are merged with their free neighbours as they are freed. The allocator would otherwise
    // keep them in lists of their own and merge them all at once on the next thread that asks for or
    // gives back a large block of that heap: after a large plant's workers have freed millions of blocks
    // the main thread made, that is one frame of a tenth of a second and more. Called once at start-up.
    static void MergeFreedBlocksAtOnce();
    // The worker threads share kHeapCount heaps with the main thread instead of taking one each: the
    // loading workers make blocks that the main thread keeps or frees, and each worker's own heap kept
    // what was freed of it between the blocks still held (some 40 MB at a million-object plant with 15
    // workers), where a few shared heaps use the freed room again. Fewer heaps keep less still but make
    // the workers wait for each other: with two, loading such a plant took a tenth longer. Called first
    // thing in main, before any thread starts: the allocator fixes the number of its heaps when a thread
    // first needs one of its own.
    static void ShareHeapsAmongThreads();
    static constexpr int kHeapCount = 4;

private:
    std::shared_ptr<const ISystemMemoryInfo> _info;
    WarningPresenter _presenter;
    const GuiStateHandler* _guiState = nullptr;
    Limits _limits;
    bool _forceCollect = false;
    Event<> _trimCaches;
};

}  // namespace qzr::core
