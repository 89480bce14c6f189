#include "platform/ExternalFrameworkHandler.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Errors.h"
#include "core/text/Utf8.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::platform {
namespace {

using core::LogLevel;

// The probe is the text "probe"; the answer "available" says yes, "unavailable" no.
class TextCodec final : public IExternalFrameworkCodec {
public:
    std::vector<std::uint8_t> EncodeTestMessage() const override { return Bytes(probe); }
    std::optional<bool> DecodeTestResult(std::span<const std::uint8_t> reply) const override {
        const std::string text(reply.begin(), reply.end());
        if (text == "available") {
            return true;
        }
        if (text == "unavailable") {
            return false;
        }
        return std::nullopt;
    }
    static std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

    std::string probe = "probe";
};

const std::filesystem::path kTestHost = QZR_TEST_HOSTFRAMEWORK;

class ExternalFrameworkHandlerTest : public ::testing::Test {
protected:
    ~ExternalFrameworkHandlerTest() override { ExternalFrameworkHandler::Configure({}); }

    static ExternalFrameworkHandler::Options FromInstallationFolder() {
        ExternalFrameworkHandler::Options options;
        options.installationFolder = kTestHost.parent_path();
        options.applicationDataFolder = "/opt/host/app/Data";
        options.codec = std::make_shared<TextCodec>();
        return options;
    }

    static std::vector<std::string> Send(const std::string& message) {
        std::vector<std::string> replies;
        const auto bytes = TextCodec::Bytes(message);
        ExternalFrameworkHandler::HandleMessage(
            "EchoMessage", bytes,
            [&](std::span<const std::uint8_t> reply) { replies.emplace_back(reply.begin(), reply.end()); });
        return replies;
    }
};

TEST_F(ExternalFrameworkHandlerTest, NotAvailableUntilTheHostAnswersTheProbe) {
    testing::ScopedLogCapture log;
    ExternalFrameworkHandler::Configure(FromInstallationFolder());
    EXPECT_FALSE(ExternalFrameworkHandler::IsAvailable());
    try {
        Send("echo:x");
        FAIL();
    } catch (const base::NotSupportedError& e) {
        EXPECT_STREQ(e.what(), "ExternalFramework is not available on this platform.");
    }

    ASSERT_TRUE(ExternalFrameworkHandler::Initialize());
    EXPECT_EQ(
        log->Texts(LogLevel::Info),
        (std::vector<std::string>{"Initializing ExternalFramework...",
                                  "ExternalFramework searchPath: /opt/host/app/Data/../../ExternalFramework",
                                  "Initializing ExternalFramework done."}));
    // The library got the search path as UTF-16.
    void* handle = dlopen(kTestHost.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    auto* searchPath =
        reinterpret_cast<std::int32_t (*)(char*, std::int32_t)>(dlsym(handle, "TestHostSearchPath"));
    std::string received(static_cast<std::size_t>(searchPath(nullptr, 0)), '\0');
    searchPath(received.data(), static_cast<std::int32_t>(received.size()));
    dlclose(handle);
    EXPECT_EQ(core::Utf8::FromUtf16Bytes(received, false), "/opt/host/app/Data/../../ExternalFramework");

    EXPECT_THROW(Send("echo:x"), base::NotSupportedError);
    EXPECT_TRUE(ExternalFrameworkHandler::TestAvailability());
    EXPECT_TRUE(ExternalFrameworkHandler::IsAvailable());
    EXPECT_TRUE(log->Contains("ExternalFramework: Send test message..."));
}

TEST_F(ExternalFrameworkHandlerTest, RepliesErrorsAndRefusals) {
    ExternalFrameworkHandler::Configure(FromInstallationFolder());
    ASSERT_TRUE(ExternalFrameworkHandler::Initialize());
    ASSERT_TRUE(ExternalFrameworkHandler::TestAvailability());

    testing::ScopedLogCapture log;
    EXPECT_EQ(Send("echo:a|bc|"), (std::vector<std::string>{"a", "bc", ""}));
    EXPECT_TRUE(Send("warn").empty());
    EXPECT_EQ(log->Texts(LogLevel::Error),
              std::vector<std::string>{"ExternalFramework error: \nslow network"});

    log->Clear();
    try {
        Send("refuse");
        FAIL();
    } catch (const base::Error& e) {
        EXPECT_STREQ(e.what(), "Error while processing a ExternalFramework message of type EchoMessage");
    }
    EXPECT_EQ(log->Texts(LogLevel::Error),
              std::vector<std::string>{"ExternalFramework error: \nhost says no: ä"});

    // A reply handler that fails is logged and the host hears that the block was not taken.
    log->Clear();
    const auto bytes = TextCodec::Bytes("echo:one|two");
    int calls = 0;
    EXPECT_THROW(ExternalFrameworkHandler::HandleMessage("EchoMessage", bytes,
                                                         [&](std::span<const std::uint8_t>) {
                                                             ++calls;
                                                             throw std::runtime_error("cannot decode");
                                                         }),
                 base::Error);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(log->Count(LogLevel::Error, "cannot decode"), 2);
}

TEST_F(ExternalFrameworkHandlerTest, AnyOtherProbeAnswerOrFailureMeansUnavailable) {
    testing::ScopedLogCapture log;
    auto options = FromInstallationFolder();
    auto codec = std::make_shared<TextCodec>();
    codec->probe = "echo:something else";
    options.codec = codec;
    ExternalFrameworkHandler::Configure(options);
    ASSERT_TRUE(ExternalFrameworkHandler::Initialize());
    EXPECT_FALSE(ExternalFrameworkHandler::TestAvailability());

    codec->probe = "echo:unavailable";
    EXPECT_FALSE(ExternalFrameworkHandler::TestAvailability());

    codec->probe = "refuse";
    EXPECT_FALSE(ExternalFrameworkHandler::TestAvailability());
    EXPECT_TRUE(log->Contains("Error while processing a ExternalFramework message of type"));

    // Before Initialize there is nothing to ask.
    ExternalFrameworkHandler::Configure(FromInstallationFolder());
    EXPECT_FALSE(ExternalFrameworkHandler::TestAvailability());
}

TEST_F(ExternalFrameworkHandlerTest, LoadsOnlyFromTheInstallationFolderOrAnAbsolutePath) {
    testing::ScopedLogCapture log;
    ExternalFrameworkHandler::Options options;
    options.codec = std::make_shared<TextCodec>();

    // A relative library path is refused, even when the file exists relative to the working folder.
    options.libraryPath = std::filesystem::relative(kTestHost);
    ExternalFrameworkHandler::Configure(options);
    EXPECT_TRUE(ExternalFrameworkHandler::LibraryFile().empty());
    EXPECT_FALSE(ExternalFrameworkHandler::Initialize());
    EXPECT_TRUE(log->Contains("the library path must be absolute"));

    options.libraryPath = kTestHost;
    ExternalFrameworkHandler::Configure(options);
    EXPECT_TRUE(ExternalFrameworkHandler::Initialize());

    // By default the installation folder is the executable's, where no host library is.
    ExternalFrameworkHandler::Configure({});
    EXPECT_EQ(ExternalFrameworkHandler::LibraryFile().filename(), "libExternalFrameworkNative.so");
    EXPECT_TRUE(ExternalFrameworkHandler::LibraryFile().is_absolute());
    EXPECT_FALSE(ExternalFrameworkHandler::Initialize());
    EXPECT_FALSE(ExternalFrameworkHandler::IsAvailable());
}

}  // namespace
}  // namespace qzr::platform
