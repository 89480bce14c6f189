// The search download coordinator's scheduling, stepped frame by frame with scripted pieces and a
// scripted match worker.
#include <gtest/gtest.h>

#include "attributes/search/SearchDownloadCoordinator.h"
#include "base/Errors.h"

namespace qzr::attributes {
namespace {

// Downloads for a given number of steps after it was started.
class ScriptedProvider final : public IDataProvider {
public:
    explicit ScriptedProvider(int steps, bool deserializes = false)
        : Steps(steps), Deserializes(deserializes) {}
    bool DeserializesData() const override { return Deserializes; }
    void BeginDownload() override {
        // Starting a deserializing piece without a handler throws, so a coordinator that picked
        // the wrong overload would fail the test instead of passing unnoticed.
        if (Deserializes) {
            throw base::NotSupportedError("deserializes");
        }
        Started = true;
    }
    // Keeps the handler so a test can check that the coordinator passed one on.
    void BeginDownload(std::shared_ptr<model::IDeserializeHandler> handler) override {
        Handler = std::move(handler);
        Started = true;
    }
    // With Steps at 2, the first two asks after the start return true and the third returns false.
    // Asking again after that stays false, which matters because a finished piece waiting for a
    // processing slot is asked every frame.
    bool MoveNext() override { return Started && Steps-- > 0; }

    int Steps;
    bool Deserializes;
    bool Started = false;
    std::shared_ptr<model::IDeserializeHandler> Handler;
};

// Requests no data and ignores all it is given; the tests only need a handler that is not null.
class NoHandler final : public model::IDeserializeHandler {
public:
    bool IsAttributeNameRequested(const std::string*) override { return false; }
    bool IsAttributeValueRequested(const std::string*, const std::string*) override { return false; }
    void HandleAttributeValue(const std::string*, const std::string*,
                              const std::vector<model::elements::ElementIdentifier>&) override {}
    void HandleAttributeSetFinished(const std::string*) override {}
    void HandleDeserializeFinished() override {}
};

// Processes each piece over `processSteps` frames.
class ScriptedWorker final : public AbstractMatchWorker {
public:
    explicit ScriptedWorker(int processSteps)
        : AbstractMatchWorker({}, {}, nullptr, AttributeSource::Default), ProcessSteps(processSteps) {}
    core::Routine ProcessDownloadResult(std::shared_ptr<IDataProvider> download) override {
        // Raw pointers serve only to compare identity and order; the tests keep the pieces alive
        // themselves.
        Processed.push_back(download.get());
        // The count starts at 1 because the step that ends the routine is a frame too: with
        // ProcessSteps at 3 it yields twice and ends in the third step.
        for (int i = 1; i < ProcessSteps; ++i) {
            co_yield nullptr;
        }
        // Init sets this counter to the number of pieces, and the worker has to count it down
        // itself.
        --RemainingDataProvidersToProcess;
    }
    // A count rather than a flag, so that finishing twice would show.
    void OnFinish() override { ++Finished; }
    std::shared_ptr<model::IDeserializeHandler> CreateDeserializationHandler() override {
        return std::make_shared<NoHandler>();
    }

    int ProcessSteps;
    std::vector<IDataProvider*> Processed;
    int Finished = 0;
};

// Plays the part of the job executor. The routine works on the coordinator it came from, so each
// test declares the coordinator first and it outlives the routine.
struct Frames {
    explicit Frames(SearchDownloadCoordinator& coordinator) : Routine(coordinator.Execute()) {}
    // One frame's step; false once the coordinator has ended.
    bool Step() { return Routine.Step(); }
    core::Routine Routine;
};

TEST(SearchDownloadCoordinatorTest, OnePieceIsStartedHandedOverProcessedAndFinished) {
    std::vector<std::int32_t> progress;
    // Empty services are enough here, since the Init form that takes the pieces directly never
    // reads them.
    SearchDownloadCoordinator coordinator({}, [&](std::int32_t p) { progress.push_back(p); });
    auto worker = std::make_shared<ScriptedWorker>(1);
    auto piece = std::make_shared<ScriptedProvider>(0);
    coordinator.Init(worker, {piece}, 4);
    Frames run(coordinator);

    ASSERT_TRUE(run.Step());  // started
    EXPECT_TRUE(piece->Started);
    EXPECT_TRUE(worker->Processed.empty());
    ASSERT_TRUE(run.Step());  // handed over and processed at once
    EXPECT_EQ(worker->Processed.size(), 1u);
    EXPECT_EQ(progress, std::vector<std::int32_t>{100});
    // Whether the worker is ready is checked at the start of a step, before any processing, so the
    // finish comes one step after the last piece is processed.
    EXPECT_EQ(worker->Finished, 0);
    EXPECT_FALSE(run.Step());
    EXPECT_EQ(worker->Finished, 1);
    EXPECT_TRUE(coordinator.IsFinished());
    EXPECT_FALSE(coordinator.IsRunning());
}

TEST(SearchDownloadCoordinatorTest, NothingToFetchFinishesInTheFirstStepWithoutProgress) {
    int reports = 0;
    SearchDownloadCoordinator coordinator({}, [&](std::int32_t) { ++reports; });
    auto worker = std::make_shared<ScriptedWorker>(1);
    coordinator.Init(worker, {}, 2);
    Frames run(coordinator);
    // The readiness check precedes everything else in a step, and progress is computed only once a
    // piece has been processed, so zero steps are never divided by.
    EXPECT_FALSE(run.Step());
    EXPECT_EQ(worker->Finished, 1);
    EXPECT_EQ(reports, 0);
}

TEST(SearchDownloadCoordinatorTest, DeserializingPiecesGetTheWorkersHandlerAndProgressIsWholePercent) {
    std::vector<std::int32_t> progress;
    SearchDownloadCoordinator coordinator({}, [&](std::int32_t p) { progress.push_back(p); });
    auto worker = std::make_shared<ScriptedWorker>(1);
    std::vector<std::shared_ptr<IDataProvider>> pieces;
    for (int i = 0; i < 3; ++i) {
        // Durations of 0, 1 and 2 asks make the pieces end in different frames, so each one gives
        // its own progress report.
        pieces.push_back(std::make_shared<ScriptedProvider>(i, true));
    }
    coordinator.Init(worker, pieces, 2);
    Frames run(coordinator);
    while (run.Step()) {
    }
    EXPECT_NE(static_cast<ScriptedProvider&>(*pieces[0]).Handler, nullptr);
    // One and two of three pieces are 33.3 and 66.7 percent; the cast cuts the fraction off,
    // giving 33 and 66.
    EXPECT_EQ(progress, (std::vector<std::int32_t>{33, 66, 100}));
    EXPECT_EQ(worker->Finished, 1);
}

TEST(SearchDownloadCoordinatorTest, FinishedDownloadKeepsItsSlotWhileProcessingIsFull) {
    SearchDownloadCoordinator coordinator({}, nullptr);
    auto worker = std::make_shared<ScriptedWorker>(3);  // each piece takes three frames to process
    auto a = std::make_shared<ScriptedProvider>(0);
    auto b = std::make_shared<ScriptedProvider>(0);
    auto c = std::make_shared<ScriptedProvider>(0);
    coordinator.Init(worker, {a, b, c}, 1);
    Frames run(coordinator);
    ASSERT_TRUE(run.Step());  // a starts
    ASSERT_TRUE(run.Step());  // a to processing, b starts
    ASSERT_TRUE(run.Step());  // b done but waits
    EXPECT_EQ(coordinator.ActiveConvertCount(), 1u);
    ASSERT_EQ(coordinator.ActiveDownloads().size(), 1u);
    EXPECT_EQ(coordinator.ActiveDownloads()[0].get(), b.get());
    EXPECT_FALSE(c->Started);
    // Downloads are handed over before processing is stepped, so the slot a frees in this step is
    // seen by b only in the next.
    ASSERT_TRUE(run.Step());  // a's processing ends; b still could not move this step
    ASSERT_TRUE(run.Step());  // b to processing, c starts
    EXPECT_EQ(worker->Processed, (std::vector<IDataProvider*>{a.get(), b.get()}));
    EXPECT_TRUE(c->Started);
    while (run.Step()) {
    }
    EXPECT_EQ(worker->Processed.size(), 3u);
}

TEST(SearchDownloadCoordinatorTest, AbortEmptiesTheQueueAndLetsActiveWorkRunOut) {
    SearchDownloadCoordinator coordinator({}, nullptr);
    auto worker = std::make_shared<ScriptedWorker>(2);
    std::vector<std::shared_ptr<IDataProvider>> pieces;
    for (int i = 0; i < 6; ++i) {
        pieces.push_back(std::make_shared<ScriptedProvider>(2));
    }
    coordinator.Init(worker, pieces, 2);
    Frames run(coordinator);
    ASSERT_TRUE(run.Step());
    coordinator.SetAbort(true);
    // The abort takes effect within a step: this one passes it to the worker and clears the four
    // pieces still queued.
    ASSERT_TRUE(run.Step());
    EXPECT_TRUE(worker->Abort);
    EXPECT_EQ(coordinator.QueuedCount(), 0u);
    EXPECT_EQ(coordinator.ActiveDownloads().size(), 2u);
    int frames = 0;
    while (run.Step()) {
        ++frames;
        // While a step still returns true, some active work is left, so the worker must not have
        // been finished yet.
        EXPECT_EQ(worker->Finished, 0);
    }
    EXPECT_EQ(worker->Finished, 1);
    EXPECT_EQ(worker->Processed.size(), 2u);
    EXPECT_GT(frames, 0);
    // The first two pieces were started before the abort, so the check begins at the third.
    for (std::size_t i = 2; i < pieces.size(); ++i) {
        EXPECT_FALSE(static_cast<ScriptedProvider&>(*pieces[i]).Started);
    }
}

}  // namespace
}  // namespace qzr::attributes
