/*
 * Checks budgets, the drawing check and trimming against invented figures, and the system readers
 * and allocator settings against the real process. The controller shares the fake memory source
 * with the test, which sets its public fields directly. The allocator tests change settings of the
 * whole process that are not restored, so they also hold for tests run later in it. Their results
 * are read from the C library's own accounts, and they are skipped in sanitizer builds.
 */
#include "core/services/MemoryController.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <latch>

#include <string>
#include <thread>
#include <vector>

#include "core/state/ConfigKey.h"
#include "core/state/GuiStateHandler.h"
#include "testing/base/PeakMemory.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::core {
namespace {

// The figures are independent of each other: the total does not follow from the free or unused
// values, so a test sets only those its case depends on.
class FakeMemory final : public ISystemMemoryInfo {
public:
    std::int64_t SystemMemoryMB() const override { return systemMB; }
    std::int64_t FreePhysicalMemory() const override { return freePhysical; }
    std::int64_t UnusedHeap() const override { return unusedHeap; }
    std::int64_t TotalMemoryUsage() const override { return total; }

    std::int64_t systemMB = 8192;
    std::int64_t freePhysical = 0;
    std::int64_t unusedHeap = 0;
    std::int64_t total = 123456;
};

// Repeated here because the controller's constant is in an unnamed namespace of its source file.
constexpr std::int64_t kMB = 1024 * 1024;

TEST(MemoryControllerTest, LimitsFollowTheDeviceMemoryAndModelSize) {
    struct Case {
        std::int64_t systemMB;
        std::int64_t elements;
        double budgetMB;  // after the device share, the cap and the model deduction
    };
    // The last two deductions traced: 103423 elements hold 100 full groups of 1024, so 3072
    // becomes 2972 as without the extra 1023; 4096 MB gives 2867.2, and taking 5000 away would go
    // below zero, so 512 holds.
    const Case cases[] = {
        {512, 0, 1024 * 0.55},      // below 1024 MB counts as 1024
        {2048, 0, 2048 * 0.55},     // still the small-device share
        {2049, 0, 2049 * 0.7},      // the larger share starts at 2049 MB
        {16384, 0, 3072},           // capped
        {16384, 1024 * 100, 2972},  // 1 MB per 1024 elements
        {16384, 1024 * 100 + 1023, 2972},
        {4096, 1024 * 5000, 512},  // at least 512 MB stay
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.systemMB) + " MB, " + std::to_string(c.elements) + " elements");
        const auto limits = MemoryController::ComputeLimits(c.systemMB, c.elements);
        // Follows the same steps in the same order as the controller, so that rounding and the
        // final truncation agree to the byte.
        const double graphics = c.budgetMB * 0.15;
        const double mesh = 0.55 * graphics;  // always below the rest of the budget
        EXPECT_EQ(limits.meshMemoryLimit, static_cast<std::int64_t>(mesh * kMB));
        EXPECT_EQ(limits.textureMemoryLimit, std::clamp(static_cast<std::int64_t>((graphics - mesh) * kMB),
                                                        MemoryController::kMinTextureMemoryLimit,
                                                        MemoryController::kMaxTextureMemoryLimit));
    }
    // Small budgets end at the 50 MiB floor.
    EXPECT_EQ(MemoryController::ComputeLimits(1024, 0).textureMemoryLimit, 52428800);
    // 0.45 is what meshes leave of the graphics share. The resulting 207.36 MB lies between the
    // two bounds and is not clamped, unlike the 1024 MB device above, whose 38.016 MB is raised to
    // the floor.
    EXPECT_EQ(MemoryController::ComputeLimits(16384, 0).textureMemoryLimit,
              static_cast<std::int64_t>(3072 * 0.15 * 0.45 * kMB));
}

TEST(MemoryControllerTest, SetElementCountLogsTheTextureLimit) {
    testing::ScopedLogCapture log;
    auto memory = std::make_shared<FakeMemory>();
    memory->systemMB = 16384;
    MemoryController controller(memory);
    controller.SetElementCount(0);
    EXPECT_EQ(controller.TextureMemoryLimit(), static_cast<std::int64_t>(3072 * 0.15 * 0.45 * kMB));
    // The limit of 207.36 MB is logged as whole MB, rounded down. Comparing the full list also
    // shows that nothing else was logged at this level.
    EXPECT_EQ(log->Texts(LogLevel::Info), std::vector<std::string>{"Texture memory limit: 207 MB"});
}

TEST(MemoryControllerTest, DrawingCheckCountsTrianglesUpToTheLodLimit) {
    testing::ScopedLogCapture log;
    GuiStateHandler store;
    // Replaces the default of a million triangles. With the default, all 5000 triangles below
    // would count.
    store.Set(ConfigKey::LodTrianglesLimit, std::int64_t{1000});
    auto memory = std::make_shared<FakeMemory>();
    memory->freePhysical = 100000;
    memory->unusedHeap = 10000;
    std::vector<std::string> shown;
    // The controller keeps the address of the store, which is declared earlier and so destroyed
    // later.
    MemoryController controller(
        memory, [&](std::string_view key) { shown.emplace_back(key); }, &store);

    // 110000 - 20000 - 1000 * 90 = 0: does not fit.
    EXPECT_FALSE(controller.CheckAvailableMemoryForDrawing(5000, 20000, true));
    // The log names the 5000 triangles asked for, although only 1000 of them entered the sum.
    EXPECT_EQ(log->Texts(LogLevel::Info),
              std::vector<std::string>{
                  "[MEMORY] Drawing creation available memory: 0, unused heap: 10000, requested "
                  "image size: 20000, requested triangles: 5000, system memory = 8192, TOTAL "
                  "Memory Usage = 123456 bytes"});
    EXPECT_EQ(log->Texts(LogLevel::Warning),
              std::vector<std::string>{"There is not enough memory to create the drawing!"});
    EXPECT_EQ(shown, std::vector<std::string>{"ControllerScripts/MemoryController/TXT_DrawingMemoryError"});

    // Still refused, but without showWarning the presenter is not called, so the list keeps its
    // one entry.
    EXPECT_FALSE(controller.CheckAvailableMemoryForDrawing(5000, 20000, false));
    EXPECT_EQ(shown.size(), 1U);
    // One triangle below the limit tips the result: 110000 - 20000 - 999 * 90 leaves 90 bytes,
    // which is enough.
    EXPECT_TRUE(controller.CheckAvailableMemoryForDrawing(999, 20000, true));
    EXPECT_EQ(shown.size(), 1U);
}

TEST(MemoryControllerTest, RequestedCollectionTrimsCachesOnceAtTheNextUpdate) {
    MemoryController controller(std::make_shared<FakeMemory>());
    int trims = 0;
    controller.OnTrimCaches().Subscribe([&] { ++trims; });
    // Nothing has been requested yet, so this call returns before the event and must not add to
    // the count.
    controller.Update();
    controller.RequestCollect();
    EXPECT_TRUE(controller.CollectRequested());
    controller.Update();
    // The previous call cleared the flag, so this one does nothing and the count stays at 1.
    controller.Update();
    EXPECT_EQ(trims, 1);
    EXPECT_FALSE(controller.CollectRequested());
}

TEST(MemoryControllerTest, ProcessFiguresArePlausible) {
    ProcessMemoryInfo info;
    // A figure that cannot be read comes back as 0, so these checks also show that the /proc files
    // were found and parsed. The unused heap may really be 0 and is only required not to be
    // negative.
    EXPECT_GT(info.SystemMemoryMB(), 0);
    EXPECT_GT(info.FreePhysicalMemory(), 0);
    EXPECT_GT(info.TotalMemoryUsage(), 0);
    EXPECT_GE(info.UnusedHeap(), 0);
}

// Threads that allocate at once, after the setting, share the few heaps instead of taking one each.
TEST(MemoryControllerTest, ThreadsShareAFewHeaps) {
#if defined(QZR_TEST_SANITIZED)
    GTEST_SKIP() << "the sanitizers bring allocators of their own";
#else
    // Has to come before the threads start, as heaps already created are not merged by a later
    // limit.
    MemoryController::ShareHeapsAmongThreads();
    constexpr int kThreads = 8;
    // The first latch tells the main thread that all eight hold a block; the second keeps them
    // alive until the report is taken. If threads ended early, later ones could take over their
    // heaps, and the count would be low even without the limit.
    std::latch allocated(kThreads);
    std::latch done(1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            void* (*volatile allocate)(std::size_t) = std::malloc;
            // Uses the allocator from this thread, so by now it has been given a heap.
            void* block = allocate(256);
            allocated.count_down();
            done.wait();
            std::free(block);
        });
    }
    allocated.wait();
    // The allocator's own account of its heaps, one <heap nr="..."> element each.
    char* text = nullptr;
    std::size_t length = 0;
    FILE* report = open_memstream(&text, &length);
    ASSERT_NE(report, nullptr);
    malloc_info(0, report);
    // The buffer and its length are only up to date once the stream is flushed or closed. The
    // buffer then belongs to the caller, who copies and frees it.
    std::fclose(report);
    const std::string xml(text, length);
    std::free(text);
    done.count_down();
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::size_t heaps = 0;
    for (std::size_t at = xml.find("<heap nr="); at != std::string::npos;
         at = xml.find("<heap nr=", at + 1)) {
        ++heaps;
    }
    // Guards the check below: if the report had another form, no element would be found and 0
    // would pass as few heaps.
    EXPECT_GE(heaps, 1U);
    EXPECT_LE(heaps, static_cast<std::size_t>(MemoryController::kHeapCount)) << xml;
#endif
}

TEST(MemoryControllerTest, ALargeBlockFreedAfterABiggerOneStillGoesBackToTheSystem) {
#if defined(QZR_TEST_SANITIZED)
    GTEST_SKIP() << "the sanitizers bring allocators of their own";
#else
    // Called through a volatile pointer so that the compiler keeps every allocation.
    void* (*volatile allocate)(std::size_t) = std::malloc;
    MemoryController::KeepLargeBlocksReturnable();
    // 16 MiB, then 8 MiB below, against a threshold of 4 MiB. With the allocator's own adjustment,
    // freeing this block would raise the threshold to its size, and the 8 MiB block would be taken
    // from a heap.
    void* bigger = allocate(4 * MemoryController::kLargeBlockBytes);
    std::free(bigger);
    // hblks counts the blocks that have a mapping of their own. Others may exist already, so only
    // the difference matters.
    const auto before = mallinfo2().hblks;
    void* large = allocate(2 * MemoryController::kLargeBlockBytes);
    EXPECT_EQ(mallinfo2().hblks, before + 1) << "the block has pages of its own, not a part of a heap";
    std::free(large);
    EXPECT_EQ(mallinfo2().hblks, before);
    // 1 MiB, below the threshold, so the number of mappings must not change.
    void* small = allocate(MemoryController::kLargeBlockBytes / 4);
    EXPECT_EQ(mallinfo2().hblks, before) << "small blocks stay in the heaps";
    std::free(small);
#endif
}

// Small blocks freed once the setting is made do not wait in the allocator's fast lists for a later
// merge of all of them at once.
TEST(MemoryControllerTest, SmallBlocksAreMergedAsTheyAreFreed) {
#if defined(QZR_TEST_SANITIZED)
    GTEST_SKIP() << "the sanitizers bring allocators of their own";
#else
    void* (*volatile allocate)(std::size_t) = std::malloc;
    MemoryController::MergeFreedBlocksAtOnce();
    std::vector<void*> blocks;
    // Reserved in advance so that the vector does not reallocate and mix its own blocks with the
    // measured ones.
    blocks.reserve(1000);
    for (int i = 0; i < 1000; ++i) {
        // Sizes run from 16 to 96 bytes in six steps, about 167 blocks of each. That is more than
        // the per-thread cache holds by default, so the remainder would otherwise land in the fast
        // lists.
        blocks.push_back(allocate(static_cast<std::size_t>(16 + i % 6 * 16)));
    }
    // fsmblks is the number of bytes waiting in the fast lists. Blocks from before the setting may
    // still be there, so the value is compared and not expected to be 0.
    const auto before = mallinfo2().fsmblks;
    for (void* block : blocks) {
        std::free(block);
    }
    EXPECT_EQ(mallinfo2().fsmblks, before) << "no freed block waits in the fast lists";
#endif
}

}  // namespace
}  // namespace qzr::core
