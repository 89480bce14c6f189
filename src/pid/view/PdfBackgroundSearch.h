#pragma once

// The search of a PDF's text beside the window's frames: a worker thread with a drawing program of its own
// (read from the file's bytes on first use) finds a term page by page. The owner asks with Begin and
// collects the finished search with TakeFinished on its own thread. A newer search, or Cancel, drops the
// one before between two pages; going away ends the program at once (also mid-page) and waits for the
// worker, so no search outlives its owner.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pid/view/PdfDocument.h"

namespace qzr::pid {

class PdfBackgroundSearch {
public:
    // A search asked for: the term and the (0-based) page shown when it was asked for.
    struct Request {
        std::string Term;
        std::int32_t CurrentPage = 0;
        bool FocusedPageOnly = false;
    };
    // A finished search: every page's places of the term, by 0-based page (only `CurrentPage` for a
    // search of the focused page), or the cause the document could not be searched.
    struct Finished {
        std::uint64_t Id = 0;
        Request Asked;
        std::vector<std::vector<PdfDocument::TextMatch>> Pages;
        std::string Error;
    };

    PdfBackgroundSearch(std::shared_ptr<const std::vector<std::uint8_t>> bytes, std::string name,
                        std::int32_t pageCount, PdfDocument::Limits limits = {});
    ~PdfBackgroundSearch();
    PdfBackgroundSearch(const PdfBackgroundSearch&) = delete;
    PdfBackgroundSearch& operator=(const PdfBackgroundSearch&) = delete;

    // Starts a search in place of the one before; returns its id.
    std::uint64_t Begin(Request request);
    // Drops the search in progress (its result is never handed over).
    void Cancel();
    // The newest search once it has finished, once; nothing while it runs.
    std::optional<Finished> TakeFinished();
    bool Busy() const;
    // Pages searched of the search in progress.
    std::int32_t PagesSearched() const;
    // For tests: the worker waits for work (nothing asked for, nothing running), and it has read the
    // document.
    bool Idle() const;
    bool DocumentRead() const;

private:
    void Run();

    std::shared_ptr<const std::vector<std::uint8_t>> _bytes;
    std::string _name;
    std::int32_t _pageCount = 0;
    PdfDocument::Limits _limits;

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    bool _stop = false;
    std::uint64_t _wanted = 0;
    // The search the worker is on, 0 while it waits.
    std::uint64_t _running = 0;
    std::optional<Request> _pending;
    std::optional<Finished> _finished;
    std::int32_t _searched = 0;
    // The worker's document; the owner ends its program when it goes.
    std::shared_ptr<PdfDocument> _document;
    std::thread _worker;
};

}  // namespace qzr::pid
