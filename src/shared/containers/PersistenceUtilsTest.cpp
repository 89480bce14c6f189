/*
 * Checks the defaults of new metadata, the logged report, and saving with and without a file
 * layer. FakeSaver stands for the file layer: it records what it is given and hands out a request
 * that the test marks as done by hand. That lets the routine be stepped with no real write or
 * waiting, and the recorded bytes are parsed again to see what was saved.
 */
#include "shared/containers/PersistenceUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/Errors.h"
#include "qzr/Version.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::shared {
namespace {

// Sets both Info and Content, because serialising throws when either is absent.
SerializationContainer Sample() {
    SerializationContainer c;
    c.Info = PersistenceUtils::GenerateInfo();
    c.Info->FeatureType = FeatureTypes::Comment;
    c.Content = "{\"text\":\"hello\"}";
    return c;
}

TEST(PersistenceUtilsTest, GenerateInfoLeavesIdentifiersToTheCaller) {
    // Taken before the call so that, with a second reading afterwards, it brackets CreatedDate
    // without depending on an exact time.
    const auto before = core::DateTime::UtcNow();
    const auto info = PersistenceUtils::GenerateInfo();
    EXPECT_TRUE(info.Identifier.IsEmpty());
    EXPECT_TRUE(info.VersionIdentifier.IsEmpty());
    EXPECT_EQ(info.Name, "");
    EXPECT_EQ(info.FeatureType, FeatureTypes::Unknown);
    EXPECT_EQ(info.MajorVersion, 0);
    EXPECT_EQ(info.MinorVersion, 0);
    EXPECT_EQ(info.ViewerVersion, ApplicationVersion);
    EXPECT_EQ(info.CreatedDate.Kind(), core::DateTimeKind::Utc);
    EXPECT_GE(info.CreatedDate, before);
    EXPECT_LE(info.CreatedDate, core::DateTime::UtcNow());
}

TEST(PersistenceUtilsTest, GetBytesLogsTheReport) {
    const auto container = Sample();
    // Has to exist before GetBytes runs, or the report would not be captured.
    testing::ScopedLogCapture log;
    const auto bytes = PersistenceUtils::GetBytes(container);
    // Only the feature type was set by Sample, hence version 0.0 and the zero identifier.
    EXPECT_TRUE(log->Contains("Comment v0.0 id: 00000000-0000-0000-0000-000000000000"));
    EXPECT_EQ(SerializationContainer::Parse(bytes).Content, container.Content);
}

class FakeSaver final : public IFileSaver {
public:
    struct Request final : IFileWriteRequest {
        bool done = false;
        std::string error;
        bool IsDone() const override { return done; }
        std::string ErrorMessage() const override { return error; }
    };
    std::shared_ptr<IFileWriteRequest> SaveAsync(
        const std::string& requestPath, std::vector<std::uint8_t> bytes,
        std::function<void(const std::shared_ptr<IFileWriteRequest>&)> callback) override {
        path = requestPath;
        saved = std::move(bytes);
        // The request starts as not done, and a callback, when given, is called with it at once.
        // SaveTo passes none, so there completion depends on the done flag alone.
        request = std::make_shared<Request>();
        if (callback) {
            callback(request);
        }
        return request;
    }
    std::string path;
    std::vector<std::uint8_t> saved;
    std::shared_ptr<Request> request;
};

TEST(PersistenceUtilsTest, SaveRoutineWaitsForTheFileLayerThenCallsBack) {
    auto saver = std::make_shared<FakeSaver>();
    auto container = Sample();
    std::shared_ptr<IFileWriteRequest> reported;
    auto routine =
        PersistenceUtils::SaveTo(container, saver, "https://server/files/a.qzrmk",
                                 [&](const std::shared_ptr<IFileWriteRequest>& r) { reported = r; });
    // The bytes were made inside SaveTo, so this edit must not reach the saved file; the last
    // check of the routine still finds the hello text.
    container.Content = "changed after the routine was made";
    // While done is false each step ends at the yield and returns true. Once it is set, the next
    // step leaves the loop, calls back and returns false.
    EXPECT_TRUE(routine.Step());
    EXPECT_TRUE(routine.Step());
    EXPECT_EQ(reported, nullptr);
    saver->request->done = true;
    EXPECT_FALSE(routine.Step());
    EXPECT_EQ(reported, saver->request);
    EXPECT_EQ(saver->path, "https://server/files/a.qzrmk");
    EXPECT_EQ(SerializationContainer::Parse(saver->saved).Content, "{\"text\":\"hello\"}");

    // Without a file layer the write is reported as failed, never as done.
    testing::ScopedLogCapture log;
    std::shared_ptr<IFileWriteRequest> failed;
    // With no file layer the callback runs before SaveToAsync returns, so the result can be
    // checked straight away.
    PersistenceUtils::SaveToAsync(container, nullptr, "x.qzrmk", [&](const auto& r) { failed = r; });
    ASSERT_NE(failed, nullptr);
    EXPECT_FALSE(failed->ErrorMessage().empty());
}

}  // namespace
}  // namespace qzr::shared
