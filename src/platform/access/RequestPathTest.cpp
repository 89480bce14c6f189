#include "platform/access/RequestPath.h"

#include <gtest/gtest.h>

#include "core/services/InstanceLocator.h"
#include "platform/access/ILinkUrlProvider.h"

namespace qzr::platform {
namespace {

TEST(RequestPathTest, RelativePathsJoinTheDownloadPrefixOrStayAsGiven) {
    LinkUrlProvider web("https://host/models/plant/");
    RequestPath joined("Data/projectInfo.bytes", &web);
    EXPECT_EQ(joined.Url, "https://host/models/plant/Data/projectInfo.bytes");
    EXPECT_TRUE(joined.IsHttpScheme());
    EXPECT_FALSE(joined.IsFileScheme());
    EXPECT_TRUE(joined.ShowErrorInStatus);
    EXPECT_FALSE(joined.IsOptionalFile || joined.IsModelFile || joined.IsWebRtcRequest ||
                 joined.AttachToTree);

    LinkUrlProvider none;
    RequestPath plain("Data/projectInfo.bytes", &none);
    EXPECT_EQ(plain.Url, "Data/projectInfo.bytes");
    EXPECT_FALSE(plain.HttpRequestOptions->Uri.has_value());
    EXPECT_TRUE(plain.IsFileScheme());
}

TEST(RequestPathTest, NamesThatWouldLeaveThePackageFolderAreNotJoined) {
    LinkUrlProvider local("file:///srv/pkg/");
    RequestPath escaping("Data/../../../etc/passwd", &local);
    EXPECT_EQ(escaping.Url, "Data/../../../etc/passwd");
    EXPECT_FALSE(escaping.HttpRequestOptions->Uri.has_value());
    RequestPath inside("Data/lod0nodes/12.bytes", &local);
    EXPECT_EQ(inside.Url, "file:///srv/pkg/Data/lod0nodes/12.bytes");
}

TEST(RequestPathTest, SharesBecomeFileAddressesAndHashStartsTheFragment) {
    RequestPath share("//server/share/model/a.bytes");
    ASSERT_TRUE(share.HttpRequestOptions->Uri.has_value());
    EXPECT_EQ(share.HttpRequestOptions->Uri->Scheme(), "file");
    EXPECT_EQ(share.HttpRequestOptions->Uri->Host(), "server");

    RequestPath hashed("https://host/a#b.pdf");
    EXPECT_EQ(hashed.HttpRequestOptions->Uri->Fragment(), "#b.pdf");
    EXPECT_EQ(hashed.HttpRequestOptions->Uri->AbsolutePath(), "/a");
}

TEST(RequestPathTest, SchemeDecidesTheKindOfRequest) {
    EXPECT_TRUE(RequestPath("HTTPS://Host/x").IsHttpScheme());
    RequestPath file("file:///tmp/x.txt");
    EXPECT_TRUE(file.IsFileScheme());
    file.IsWebRtcRequest = true;
    EXPECT_FALSE(file.IsFileScheme());
    RequestPath upload("file:///tmp/y.txt");
    upload.WorkflowTarget = std::make_shared<WorkflowTarget>();
    EXPECT_FALSE(upload.IsFileScheme());
    EXPECT_TRUE(upload.IsWorkflow());
}

TEST(RequestPathTest, ExtensionOfAWorkflowUploadComesFromItsFirstFormFile) {
    RequestPath upload("https://host/ticket/upload.json");
    upload.WorkflowTarget = std::make_shared<WorkflowTarget>();
    EXPECT_FALSE(upload.Extension().has_value());
    upload.HttpRequestOptions->FormData = std::make_shared<MultipartFormDataContent>();
    upload.HttpRequestOptions->FormData->Files.emplace_back("report.pdf", ByteArray{1});
    upload.HttpRequestOptions->FormData->Files.emplace_back("a.txt", ByteArray{1});
    EXPECT_EQ(upload.Extension(), ".pdf");

    RequestPath plain("https://host/dir/file.name.xlsx?x=1");
    EXPECT_EQ(plain.Extension(), ".xlsx");
    EXPECT_EQ(plain.FileName(), "file.name.xlsx");
    EXPECT_EQ(RequestPath("https://host/dir/noext").Extension(), "");
}

TEST(RequestPathTest, TextShowsFlagsInOrder) {
    RequestPath path("https://host/a.bytes");
    path.IsOptionalFile = true;
    EXPECT_EQ(path.ToString(),
              "[https://host/a.bytes] '.bytes' (opt.)   (HTTP)   Options: Get https://host/a.bytes  ");
    auto options = HttpRequestOptions::Template_Post();
    options->Data = std::make_shared<ByteArray>(ByteArray{1, 2, 3});
    RequestPath post("https://host/api", options);
    EXPECT_EQ(options->ToString(), "Post https://host/api application/json 3");
}

TEST(RequestPathTest, TextHidesUserInfoAndTokens) {
    RequestPath path("https://user:secret@host/a.bytes?access_token=abc&v=2");
    const std::string text = path.ToString();
    EXPECT_EQ(text.find("secret"), std::string::npos);
    EXPECT_EQ(text.find("abc"), std::string::npos);
    EXPECT_NE(text.find("v=2"), std::string::npos);
}

TEST(RequestPathTest, CallerOptionsAreSharedAndGetTheResolvedAddress) {
    auto options = std::make_shared<HttpRequestOptions>();
    RequestPath first("https://host/one", options);
    RequestPath second("https://host/two", options);
    EXPECT_EQ(first.HttpRequestOptions, second.HttpRequestOptions);
    EXPECT_EQ(options->UriText(), "https://host/two");
}

// A path is resolved with the provider it is given and with nothing else: a relative target made without
// one stays relative for the downloader that carries it out, whatever is registered.
TEST(RequestPathTest, OnlyTheGivenProviderResolvesTheTarget) {
    LinkUrlProvider provider("https://pkg/");
    core::InstanceLocator::RegisterInstance<ILinkUrlProvider>(&provider, false);
    RequestPath unresolved("Data/x.bytes");
    RequestPath withOptions("Data/x.bytes", std::make_shared<HttpRequestOptions>());
    core::InstanceLocator::UnregisterInstance<ILinkUrlProvider>(&provider);
    EXPECT_EQ(unresolved.Url, "Data/x.bytes");
    EXPECT_EQ(withOptions.Url, "Data/x.bytes");
    EXPECT_EQ(RequestPath("Data/x.bytes", &provider).Url, "https://pkg/Data/x.bytes");
}

TEST(HttpRequestOptionsTest, DefaultsTemplatesAndHostMessage) {
    HttpRequestOptions options;
    EXPECT_EQ(options.Method, HttpMethod::Get);
    EXPECT_EQ(options.ChunkSize, 65536);
    EXPECT_EQ(options.ConnectionTimeout, 10);
    (*options.AdditionalHeaders)["X-Token"] = "a";
    (*options.AdditionalHeaders)["x-token"] = "b";
    EXPECT_EQ(options.AdditionalHeaders->size(), 1u);
    EXPECT_EQ(options.AdditionalHeaders->at("X-TOKEN"), "b");

    auto put = HttpRequestOptions::Template_Put();
    EXPECT_EQ(put->Method, HttpMethod::Put);
    EXPECT_EQ(put->ContentType, "application/json");

    options.Method = HttpMethod::Merge;
    options.Uri = shared::Uri::Parse("https://host/x");
    options.AuthenticationData = AuthenticationValues{"ann", "pw", nullptr};
    const auto message = options.ToRequestMessage();
    EXPECT_EQ(message.Method, "Merge");
    EXPECT_EQ(message.Uri, "https://host/x");
    EXPECT_EQ(message.UserName, "ann");
    EXPECT_EQ(message.AdditionalHeaders, options.AdditionalHeaders);
    EXPECT_FALSE(HttpRequestOptions().ToRequestMessage().UserName.has_value());
}

}  // namespace
}  // namespace qzr::platform
