#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/http/HttpTransport.h"

namespace qzr::testing {

// A transport that sends nothing: tests see each request and script its answer, which reaches the
// caller at the next Poll, as the real client's would; scripted fragments and ends tell the transfer's news
// callback, once until that Poll, as the real client's thread does.
class FakeHttpTransport final : public platform::IHttpTransport {
public:
    class Transfer final : public platform::IHttpTransfer {
    public:
        platform::HttpRequest Request;

        // Scripting.
        void Respond(long status, std::string reason,
                     std::vector<std::pair<std::string, std::string>> headers = {});
        // Fragments as the real client cuts them: of the request's chunk size, the last one shorter.
        void Body(const std::string& bytes);
        void Finish(platform::HttpRequestState state = platform::HttpRequestState::Finished);
        void Fail(std::string failure);
        void SetEffectiveUrl(std::string url) { _effectiveUrl = std::move(url); }
        bool Cancelled() const { return _cancelled; }

        platform::HttpRequestState State() const override { return _state; }
        const platform::HttpResponse* Response() const override { return _response ? &*_response : nullptr; }
        std::optional<std::string> Failure() const override { return _failure; }
        std::string EffectiveUrl() const override {
            return _effectiveUrl.empty() ? Request.Url : _effectiveUrl;
        }
        std::vector<std::vector<std::uint8_t>> TakeFragments() override;
        bool IsFinished() const override { return _finished; }
        void Cancel() override;

    private:
        friend class FakeHttpTransport;
        void Tell();

        platform::HttpTransferCallback _onUpdate;
        platform::HttpNewsCallback _onNews;
        bool _told = false;
        platform::HttpRequestState _state = platform::HttpRequestState::Queued;
        std::optional<platform::HttpResponse> _response;
        std::optional<std::string> _failure;
        std::string _effectiveUrl;
        std::vector<std::uint8_t> _pending;
        std::vector<std::vector<std::uint8_t>> _ready;
        bool _finished = false;
        bool _pendingNews = false;
        bool _reportedEnd = false;
        bool _cancelled = false;
    };

    using platform::IHttpTransport::Send;
    std::shared_ptr<platform::IHttpTransfer> Send(platform::HttpRequest request,
                                                  platform::HttpTransferCallback onUpdate,
                                                  platform::HttpNewsCallback onNews) override;
    void Poll() override;

    std::vector<std::shared_ptr<Transfer>> Transfers;
    int PollCount = 0;
};

}  // namespace qzr::testing
