/*
 * Plays HTTP transfers from a script. Send stores a transfer in Transfers, the test feeds it
 * through Respond, Body, Finish or Fail, and Poll runs the update callback. _pendingNews marks
 * what Poll has to report, _told holds the news callback to one call between polls, and
 * _reportedEnd silences a transfer whose end was delivered.
 */
#include "testing/platform/FakeHttpTransport.h"

#include <algorithm>

namespace qzr::testing {

void FakeHttpTransport::Transfer::Respond(long status, std::string reason,
                                          std::vector<std::pair<std::string, std::string>> headers) {
    _response = platform::HttpResponse{status, std::move(reason), std::move(headers)};
    _state = platform::HttpRequestState::Processing;
}

void FakeHttpTransport::Transfer::Body(const std::string& bytes) {
    // A chunk size of zero or less counts as 1. With size 4, ten bytes make two fragments and
    // leave two bytes pending for the next Body or for Finish.
    const std::size_t chunk = static_cast<std::size_t>(std::max(1, Request.ChunkSize));
    for (const char c : bytes) {
        _pending.push_back(static_cast<std::uint8_t>(c));
        if (_pending.size() == chunk) {
            _ready.push_back(std::move(_pending));
            _pending.clear();
        }
    }
    _pendingNews = true;
    Tell();
}

void FakeHttpTransport::Transfer::Tell() {
    if (!_told && _onNews) {
        // Set before the call, so that news raised inside the callback doesn't call it again.
        _told = true;
        _onNews();
    }
}

void FakeHttpTransport::Transfer::Finish(platform::HttpRequestState state) {
    if (!_pending.empty()) {
        _ready.push_back(std::move(_pending));
        _pending.clear();
    }
    _state = state;
    _finished = true;
    _pendingNews = true;
    Tell();
}

void FakeHttpTransport::Transfer::Fail(std::string failure) {
    _failure = std::move(failure);
    Finish(platform::HttpRequestState::Error);
}

std::vector<std::vector<std::uint8_t>> FakeHttpTransport::Transfer::TakeFragments() {
    return std::exchange(_ready, {});
}

void FakeHttpTransport::Transfer::Cancel() {
    _cancelled = true;
    _onUpdate = nullptr;
    _onNews = nullptr;
    // A transfer that had already ended keeps its final state.
    if (!_finished) {
        _state = platform::HttpRequestState::Aborted;
        _finished = true;
    }
}

std::shared_ptr<platform::IHttpTransfer> FakeHttpTransport::Send(platform::HttpRequest request,
                                                                 platform::HttpTransferCallback onUpdate,
                                                                 platform::HttpNewsCallback onNews) {
    auto transfer = std::make_shared<Transfer>();
    transfer->Request = std::move(request);
    transfer->_onUpdate = std::move(onUpdate);
    transfer->_onNews = std::move(onNews);
    Transfers.push_back(transfer);
    return transfer;
}

void FakeHttpTransport::Poll() {
    ++PollCount;
    // Iterates over a copy, because a callback may call Send, which grows Transfers and would
    // invalidate the iterators.
    auto transfers = Transfers;
    for (auto& t : transfers) {
        t->_told = false;
        if (!t->_pendingNews || t->_reportedEnd) {
            continue;
        }
        // Both flags are settled before the callback, so whatever it scripts is reported at the
        // next Poll.
        t->_pendingNews = false;
        t->_reportedEnd = t->_finished;
        // The local copy keeps the function alive if it calls Cancel, which clears _onUpdate.
        if (auto callback = t->_onUpdate) {
            callback(*t);
        }
    }
}

}  // namespace qzr::testing
