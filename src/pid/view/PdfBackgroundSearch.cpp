/*
 * Runs one text search at a time on a worker thread, with requests, progress and results exchanged
 * under one mutex. Begin and Cancel both raise `_wanted`; the worker compares it with the id it
 * picked up to learn that its search is out of date. Only the newest request waits, and only a
 * result whose id still matches is kept for TakeFinished.
 */
#include "pid/view/PdfBackgroundSearch.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

namespace qzr::pid {

PdfBackgroundSearch::PdfBackgroundSearch(std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                                         std::string name, std::int32_t pageCount, PdfDocument::Limits limits)
    : _bytes(std::move(bytes)), _name(std::move(name)), _pageCount(pageCount), _limits(limits) {
    // Started in the body, when every member Run uses is initialised.
    _worker = std::thread([this] { Run(); });
}

PdfBackgroundSearch::~PdfBackgroundSearch() {
    std::shared_ptr<PdfDocument> document;
    {
        const std::lock_guard lock(_mutex);
        _stop = true;
        // Copied so that Cancel runs outside the lock. If it is still null, the worker sees
        // `_stop` in its polling or before its first page.
        document = _document;
    }
    _wake.notify_all();
    // A page being searched ends at once.
    if (document != nullptr) {
        document->Cancel();
    }
    // The worker uses the members until it returns, so they must not be destroyed earlier.
    _worker.join();
}

std::uint64_t PdfBackgroundSearch::Begin(Request request) {
    std::uint64_t id = 0;
    {
        const std::lock_guard lock(_mutex);
        // Two calls before the worker wakes give ids 1 and 2, and only 2 is ever run.
        id = ++_wanted;
        _pending = std::move(request);
        _finished.reset();
        _searched = 0;
    }
    _wake.notify_all();
    return id;
}

void PdfBackgroundSearch::Cancel() {
    const std::lock_guard lock(_mutex);
    ++_wanted;
    _searched = 0;
    _pending.reset();
    _finished.reset();
}

std::optional<PdfBackgroundSearch::Finished> PdfBackgroundSearch::TakeFinished() {
    const std::lock_guard lock(_mutex);
    std::optional<Finished> finished = std::move(_finished);
    // A moved-from optional still holds a value; without the reset the next call would return an
    // emptied result.
    _finished.reset();
    return finished;
}

bool PdfBackgroundSearch::Busy() const {
    const std::lock_guard lock(_mutex);
    // After Cancel the worker may still be on id 2 while `_wanted` is 3: that is not busy, but
    // Idle stays false until the page ends.
    return _pending.has_value() || (_running != 0 && _running == _wanted);
}

bool PdfBackgroundSearch::Idle() const {
    const std::lock_guard lock(_mutex);
    return !_pending.has_value() && _running == 0;
}

bool PdfBackgroundSearch::DocumentRead() const {
    const std::lock_guard lock(_mutex);
    return _document != nullptr;
}

std::int32_t PdfBackgroundSearch::PagesSearched() const {
    const std::lock_guard lock(_mutex);
    return _searched;
}

void PdfBackgroundSearch::Run() {
    for (;;) {
        Finished work;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stop || _pending.has_value(); });
            if (_stop) {
                return;
            }
            work.Id = _wanted;
            _running = work.Id;
            work.Asked = std::move(*_pending);
            _pending.reset();
        }
        const auto current = [&] {
            const std::lock_guard lock(_mutex);
            return !_stop && _wanted == work.Id;
        };
        try {
            if (_document == nullptr) {
                // Read beside the owner, who may go meanwhile: the reading is polled, not waited for.
                PdfDocument::Opening opening(*_bytes, _name, _limits);
                std::unique_ptr<PdfDocument> read;
                while (read == nullptr) {
                    read = opening.Poll();
                    if (read == nullptr) {
                        std::unique_lock lock(_mutex);
                        // Sleeps between polls with the mutex released; only `_stop` ends the wait
                        // early, a new request does not.
                        if (_wake.wait_for(lock, std::chrono::milliseconds(5), [this] { return _stop; })) {
                            return;
                        }
                    }
                }
                const std::lock_guard lock(_mutex);
                // Only the worker writes `_document`, so it reads it without the lock; the write
                // is locked for the other threads.
                _document = std::move(read);
            }
            const std::int32_t count = std::min(_pageCount, _document->PageCount());
            const std::int32_t first = work.Asked.FocusedPageOnly ? work.Asked.CurrentPage : 0;
            const std::int32_t end = work.Asked.FocusedPageOnly ? work.Asked.CurrentPage + 1 : count;
            // Sized for the whole document even for one page, so that results are indexed by page
            // number.
            work.Pages.resize(static_cast<std::size_t>(std::max(count, 0)));
            for (std::int32_t p = first; p < end && p >= 0 && p < count; ++p) {
                if (!current()) {
                    break;
                }
                try {
                    work.Pages[static_cast<std::size_t>(p)] = _document->FindText(p, work.Asked.Term);
                } catch (const std::exception& e) {
                    // A page that cannot be searched is left out; the others still are.
                    if (work.Error.empty()) {
                        work.Error = e.what();
                    }
                }
                const std::lock_guard lock(_mutex);
                if (_wanted == work.Id) {
                    // Counts from `first`: page 4 gives 5 in a full search and 1 when it is the
                    // focused page.
                    _searched = p - first + 1;
                }
            }
        } catch (const std::exception& e) {
            // If the reading failed, `_document` is still null and the next search tries it again.
            work.Error = e.what();
        }
        const std::lock_guard lock(_mutex);
        // Cleared under the same lock that stores the result, so Busy never turns false before a
        // current result can be taken.
        _running = 0;
        if (_stop) {
            return;
        }
        if (_wanted == work.Id) {
            _searched = 0;
            _finished = std::move(work);
        }
    }
}

}  // namespace qzr::pid
