#include "platform/share/ShareFile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/access/IFileDownloader.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::platform {
namespace {

class FinishedRequest : public IFileDownloader {
public:
    FinishedRequest(std::string url, std::optional<std::string> error)
        : _url(std::move(url)), _error(std::move(error)) {}
    void Init(const std::string&) override {}
    void Init(std::shared_ptr<RequestPath>) override {}
    shared::ChunkedData Buffer() const override { return {}; }
    bool IsDone() const override { return true; }
    std::string Text() const override { return {}; }
    std::optional<std::string> ErrorMessage() const override { return _error; }
    std::string Url() const override { return _url; }
    std::shared_ptr<RequestPath> Path() const override { return nullptr; }
    std::int64_t ResponseCode() const override { return 200; }

private:
    std::string _url;
    std::optional<std::string> _error;
};

class ShareFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ShareFile::SetSink([this](const std::string& path) { shared.push_back(path); });
    }
    void TearDown() override { ShareFile::ResetSink(); }

    std::vector<std::string> shared;
};

TEST_F(ShareFileTest, HandsOnTheLocalPathOfAFinishedRequest) {
    const struct {
        const char* url;
        const char* path;
    } cases[] = {
        {"file:///home/user/report.pdf", "/home/user/report.pdf"},
        {"/tmp/shot.jpg", "/tmp/shot.jpg"},
        {"file://relative/name.png", "relative/name.png"},
    };
    for (const auto& c : cases) {
        shared.clear();
        ShareFile::Share(FinishedRequest(c.url, std::nullopt));
        ASSERT_EQ(shared.size(), 1u) << c.url;
        EXPECT_EQ(shared[0], c.path);
    }
}

TEST_F(ShareFileTest, AFailedRequestIsNotSharedAndItsReasonIsLogged) {
    qzr::testing::ScopedLogCapture capture;
    ShareFile::Share(FinishedRequest("file:///tmp/x.pdf", std::string("disk full")));
    EXPECT_TRUE(shared.empty());
    EXPECT_TRUE(capture->Contains("Cancelling share, reason: disk full"));
}

}  // namespace
}  // namespace qzr::platform
