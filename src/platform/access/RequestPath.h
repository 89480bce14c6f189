#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/access/HttpRequestOptions.h"

namespace qzr::platform {

class ILinkUrlProvider;

// The workflow ticket an upload belongs to; the workflow client derives its own record from it.
class WorkflowTarget {
public:
    virtual ~WorkflowTarget() = default;
};

// One file the data-access layer reads or writes, with how its failures are reported.
class RequestPath {
public:
    // The target is resolved with the given provider, else with a provider without download prefix (the
    // downloader that carries the path out joins a relative target to its package's folder). The path
    // owns new options.
    explicit RequestPath(std::string_view url, const ILinkUrlProvider* provider = nullptr);
    // The same resolution without a provider; the caller's options become the path's and get the resolved
    // address.
    RequestPath(std::string_view url, std::shared_ptr<platform::HttpRequestOptions> options);

    std::string Url;
    std::optional<std::string> SuggestedFileName;
    bool IsWebRtcRequest = false;
    bool IsOptionalFile = false;
    bool IsModelFile = false;
    bool ShowErrorInStatus = true;
    std::shared_ptr<platform::HttpRequestOptions> HttpRequestOptions;
    std::shared_ptr<platform::WorkflowTarget> WorkflowTarget;
    bool AttachToTree = false;

    bool IsHttpScheme() const;
    bool IsFileScheme() const;
    bool IsWorkflow() const { return WorkflowTarget != nullptr; }
    // With its dot; empty without one. For a workflow upload that of its first form file, none when it
    // has no form files.
    std::optional<std::string> Extension() const;
    std::string FileName() const;
    std::string ToString() const;

private:
    static std::string Resolve(std::string_view url, const ILinkUrlProvider* provider);
    static std::optional<shared::Uri> MakeUri(const std::string& url);
};

}  // namespace qzr::platform
