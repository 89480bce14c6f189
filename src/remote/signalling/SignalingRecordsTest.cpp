#include <gtest/gtest.h>

#include "base/Errors.h"
#include "remote/signalling/RenderStreamingConfig.h"
#include "remote/signalling/SignalingDtos.h"
#include "remote/signalling/SignalingLog.h"
#include "remote/signalling/SignalingUtils.h"

namespace qzr::remote::signalling {
namespace {

// Each record written gives exactly these members, and reading that text (its keys in another case)
// gives the record back.
template <class T>
void ExpectRoundTrip(const T& record, const char* json) {
    const Json written = ToJson(record);
    EXPECT_EQ(written, Json::parse(json)) << typeid(T).name();
    Json shouted = Json::object();
    for (auto it = written.begin(); it != written.end(); ++it) {
        std::string key = it.key();
        for (char& c : key) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        shouted[key] = it.value();
    }
    EXPECT_EQ(ToJson(FromJson<T>(shouted)), written) << typeid(T).name();
}

TEST(SignalingRecordsTest, RecordsWriteTheirMixedCaseMembersAndReadThemBackInAnyCase) {
    NewSessionRequestDto session;
    session.streamingConnectionId = "s-1";
    session.maxClientIdleTime = 30;
    session.streamingConnectionAllowScreenSharing = true;
    ExpectRoundTrip(session,
                    R"({"streamingConnectionId":"s-1","streamingConnectionType":"client","targetSessionId":"",
                        "maxClientIdleTime":30,"streamingConnectionHostName":"","streamingConnectionModel":"",
                        "streamingConnectionAllowScreenSharing":true,"reInit":false})");
    StatusUpdateDto status;
    status.message = "m";
    status.Code = "7";
    status.LogLevel = StatusLogLevel::Debug;
    ExpectRoundTrip(status, R"({"message":"m","Code":"7","LogLevel":3,"errorMessage":""})");
    CandidateContainerListDto candidates;
    candidates.candidates.push_back({{}, "c1", {{{}, "candidate:1", "0", 1}}});
    ExpectRoundTrip(
        candidates,
        R"({"candidates":[{"connectionId":"c1","candidates":[{"candidate":"candidate:1","sdpMid":"0",
                        "sdpMLineIndex":1,"errorMessage":""}],"errorMessage":""}],"errorMessage":""})");
    IceConfigDto ice;
    ice.config.sdpSemantics = "unified-plan";
    ice.config.iceServers.push_back({{"stun:a", "turn:b"}, "u", "p", "Password"});
    ExpectRoundTrip(ice,
                    R"({"config":{"sdpSemantics":"unified-plan","iceServers":[{"urls":["stun:a","turn:b"],
                        "username":"u","credential":"p","credentialType":"Password"}]},"errorMessage":""})");
    QzrInstanceData instance =
        CreateQzrInstanceData(CreateModelData("/plants/a/", "A", 2, 99), true, "i", true, false, true, false);
    ExpectRoundTrip(instance, R"({"model":{"name":"A","path":"file:///plants/a","size":99,
                        "lastModificationTimeUtc":"","instancesCount":2},"softwareEncoder":true,"id":"i",
                        "hasSignalingConnection":true,"isInUse":false,"isAbandoned":true,"isBlocked":false})");
    ExpectRoundTrip(
        PutRequestInitData{"w", 4, 1, "h"},
        R"({"watchdogId":"w","maxInstanceCount":4,"maxHardwareEncoderSessions":1,"HostName":"h"})");
}

TEST(SignalingRecordsTest, ReadingKeepsDefaultsForMissingOrNullMembersAndNamesAWrongKind) {
    const auto ice = FromJsonText<IceServerDefinitionDto>(R"({"URLS":["stun:x"],"username":null,"extra":1})");
    EXPECT_EQ(ice.urls, std::vector<std::string>{"stun:x"});
    EXPECT_EQ(ice.username, "");
    EXPECT_EQ(ice.credentialType, "Password");
    EXPECT_TRUE(FromJsonText<CreateSessionDto>(R"({"errormessage":"gone"})").HasError());
    EXPECT_FALSE(BaseDto::Ok().HasError());
    struct Case {
        const char* json;
        const char* named;
    };
    for (const Case& c :
         {Case{R"({"sessionId":5})", "sessionId"}, Case{R"({"maxIdleTime":"5"})", "maxIdleTime"},
          Case{R"({"maxIdleTime":3000000000})", "maxIdleTime"}, Case{"[1", "no JSON"}}) {
        try {
            FromJsonText<CreateSessionDto>(c.json);
            ADD_FAILURE() << c.json;
        } catch (const base::FormatError& error) {
            EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
        }
    }
}

TEST(SignalingRecordsTest, HelpersCutIdentifiersCountMillisecondsReadHttpDatesAndCompareModelPaths) {
    EXPECT_EQ(Cut8("0123456789abcdef"), "01234567");
    EXPECT_EQ(Cut8("0123456"), "");
    EXPECT_EQ(Cut8(""), "");
    using namespace std::chrono;
    EXPECT_EQ(DateTimeExtension::ToJsMilliseconds(system_clock::time_point(seconds(1))), 1000);
    EXPECT_EQ(DateTimeExtension::ToJsMilliseconds(system_clock::time_point(microseconds(1999900))), 1999);
    EXPECT_EQ(DateTimeExtension::ParseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), system_clock::time_point(seconds(784111777)));
    EXPECT_EQ(DateTimeExtension::ParseHttpDate("Sun, 06 Nov 1994 08:49:37 Z"), system_clock::time_point(seconds(784111777)));
    for (const char* bad : {"Mon, 06 Nov 1994 08:49:37 GMT", "Sun, 06 Nov 1994 08:49:37 CET",
                            "Sun, 31 Feb 1994 08:49:37 GMT", "Sun,  6 Nov 1994 08:49:37 GMT", ""}) {
        EXPECT_THROW(DateTimeExtension::ParseHttpDate(bad), base::FormatError) << bad;
    }
    EXPECT_EQ(CreateModelData("/p", "n", -3, 0).instancesCount, 0);
    EXPECT_EQ(CreateModelData("/p", "n", 1, 0, system_clock::time_point(milliseconds(1234567890123)))
                  .lastModificationTimeUtc,
              "2009-02-13T23:31:30.123Z");
    EXPECT_TRUE(ComparePaths("/plants/a/", "/plants/a"));
    EXPECT_TRUE(ComparePaths("HTTP://Host/Plants\\", "http://host/Plants"));
    EXPECT_FALSE(ComparePaths("/plants/A", "/plants/a"));
}

TEST(SignalingRecordsTest, TheHubAddressAndTheAddressForLogsLeaveOutWhatTheyMust) {
    SignalingLog log;
    struct Case {
        const char* url;
        const char* hub;
        const char* shown;
    };
    const Case cases[] = {
        {"https://signal.example/api/signaling", "https://signal.example/api/sighub/qzr",
         "https://signal.example/api/signaling"},
        {"https://me:secret@signal.example/signaling", "https://me:secret@signal.example/sighub/qzr",
         "https://signal.example/signaling"},
        {"http://me@10.0.0.1:8080/x/signaling/signaling", "http://me@10.0.0.1:8080/x/signaling/sighub/qzr",
         "http://10.0.0.1:8080/x/signaling/signaling"},
        {"https://signal.example/api", "https://signal.example/api/sighub/qzr", "https://signal.example/api"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BuildHubUrl(c.url, log), c.hub);
        EXPECT_EQ(GetUriWithoutUserInfo(c.url), c.shown);
    }
    EXPECT_THROW(GetUriWithoutUserInfo("signal.example/signaling"), base::FormatError);
}

TEST(SignalingRecordsTest, TheStreamingConfigurationReadsDefaultsAndSavesOnlyTheAddressInStreamingOnlyMode) {
    auto config = RenderStreamingConfig::FromDict(Json::object());
    ASSERT_TRUE(config);
    EXPECT_TRUE(config->UseWebSocket);
    EXPECT_TRUE(config->QuitAfterDisconnect);
    EXPECT_EQ(config->QuitAfterDisconnectDelay, 2000);
    EXPECT_EQ(config->SignalingApiClientId, "signaling-api");
    EXPECT_EQ(config->SignalingApiScope, "tav_api");
    EXPECT_EQ(config->TokenExpiryMarginSeconds(), 6);
    EXPECT_EQ(config->ToDictionary(), Json::object());
    EXPECT_FALSE(RenderStreamingConfig::FromDict(Json(nullptr)));

    config = RenderStreamingConfig::FromDict(Json::parse(
        R"({"autoconnect":true,"URLSIGNALING":"https://u:p@s.example/signaling","SignalingInterval":2.1,
            "EncodingMaxBitrate":8000000,"unknown":1})"));
    EXPECT_EQ(config->ToDictionary(), Json::parse(R"({"UrlSignaling":"https://u:p@s.example/signaling"})"));
    EXPECT_EQ(config->TokenExpiryMarginSeconds(), 7);
    const Json full = config->CreateFullConfigDictionary();
    EXPECT_EQ(full["EncodingMaxBitrate"], 8000000);
    EXPECT_TRUE(full["EncodingMinBitrate"].is_null());
    EXPECT_EQ(full["IceServers"], Json::array());
    EXPECT_EQ(full.size(), 22U);
    EXPECT_THROW(RenderStreamingConfig::FromDict(Json::parse(R"({"AutoConnect":"yes"})")), base::FormatError);
}

TEST(SignalingRecordsTest, TheInstanceInformationLocksForFortySecondsAndCountsIdleTime) {
    SignalingLog log;
    using namespace std::chrono;
    system_clock::time_point now = system_clock::time_point(seconds(1000));
    RenderStreamingInfo info(log, [&now] { return now; });
    RenderStreamingConfig config;
    config.UrlSignaling = "https://user:pw@s.example/signaling";
    info.UpdateFromConfig(config);
    now += milliseconds(2500);
    EXPECT_EQ(info.IdleTime(), 2);
    info.SetBlocked(std::string("client-12345678"), true);
    EXPECT_EQ(info.IdleTime(), 0);
    now += seconds(40);
    info.CheckBlockedStatus();
    EXPECT_TRUE(info.IsBlocked());
    now += milliseconds(500);
    info.CheckBlockedStatus();
    EXPECT_FALSE(info.IsBlocked());
    info.SetIsInUse(true);
    info.SetIsInUse(false);
    EXPECT_TRUE(info.IsAbandoned);
    const Json* first = &info.ToDictionary();
    now += seconds(3);
    const Json& second = info.ToDictionary();
    EXPECT_EQ(first, &second);
    EXPECT_EQ(second["IdleTime"], 3);
    EXPECT_EQ(second["UrlSignaling"], "https://s.example/signaling");
    EXPECT_TRUE(second["ClientId"].is_null());
    std::vector<std::string> keys;
    for (auto it = second.begin(); it != second.end(); ++it) {
        keys.push_back(it.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"InstanceId", "ModelPath", "HasSignalingConnection", "ClientId",
                                              "IsInUse", "IsAbandoned", "UrlSignaling", "UseSoftwareEncoder",
                                              "ErrorMessage", "GpuIndex", "GpuDeviceId", "IdleTime"}));
}

}  // namespace
}  // namespace qzr::remote::signalling
