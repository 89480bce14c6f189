#include "pid/view/PdfDocument.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <climits>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "base/Errors.h"
#include "pid/view/PdfPages.h"
#include "pid/view/PdfProgramReply.h"
#include "pid/view/PdfRenderWire.h"

extern char** environ;

namespace qzr::pid {

namespace {

using Clock = std::chrono::steady_clock;

std::string Megabytes(std::size_t bytes) {
    return std::to_string(bytes / (1024 * 1024)) + " MB";
}

std::string Seconds(std::chrono::milliseconds time) {
    return std::to_string(std::max<std::int64_t>(1, (time.count() + 999) / 1000)) + " s";
}

// The program's own answer that it cannot read the document (it has been ended already).
// A wait of a request that passed its deadline.
struct TimedOut {};

struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The program reading the document: the length and the bytes go out as the socket takes them, the
// page count and sizes come back as they arrive.
// Declared outside the document's state so that the compilers see it whole where it is made.
struct DocumentRead {
    Clock::time_point deadline;
    std::uint64_t length = 0;
    std::size_t sent = 0;  // of the length word and the bytes
    PdfProgramReply reply{sizeof(std::int32_t)};
    std::vector<double> read;
    std::size_t received = 0;  // bytes of `read`
    bool counted = false;
};

}  // namespace

struct PdfDocument::Impl {
    std::string name;
    Limits limits;
    // Kept to start the program again after a page made it fail.
    std::vector<std::uint8_t> bytes;
    std::vector<math::types::Vector2> sizes;
    pid_t pid = -1;
    int fd = -1;
    // Guards `pid` between ending the program (Stop) and Cancel from another thread, so that no signal
    // reaches a process reaped already.
    std::mutex process;
    std::atomic<bool> cancelled{false};

    struct Pending {
        pdfwire::Request request;
        Clock::time_point deadline;
        PdfProgramReply reply;
        pdfwire::Area area;
    };
    std::optional<Pending> pending;
    // The cause of a page that failed before the program had its request.
    std::string failedBegin;
    // Whether the page begun still waits for the program to read the document before it is asked for.
    bool requestWaits = false;

    std::optional<DocumentRead> opening;

    ~Impl() { Stop(); }

    // Ends the program and reaps it; the cause it ended with, for a message.
    std::string Stop(bool timedOut = false) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
        int status = 0;
        {
            const std::lock_guard lock(process);
            if (pid <= 0) {
                return {};
            }
            // A program that already ended keeps its own status: the signal reaches only a running one.
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            pid = -1;
        }
        if (cancelled) {
            return "the document was closed";
        }
        if (timedOut) {
            return "it takes longer than " + Seconds(limits.Time);
        }
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) {
            return "it takes more than " + Seconds(limits.Time) + " of processor time";
        }
        if (WIFSIGNALED(status)) {
            return std::string("the drawing program stopped (") + ::strsignal(WTERMSIG(status)) +
                   "); it may need more than " + Megabytes(limits.MemoryBytes) + " of memory";
        }
        return "the drawing program ended with exit code " + std::to_string(WEXITSTATUS(status));
    }

    std::string Cause(PdfProgramReply& reply) const {
        if (reply.Status() == pdfwire::OutOfMemory) {
            return "it needs more than " + Megabytes(limits.MemoryBytes) + " of memory";
        }
        return reply.Text();
    }

    // Waits for the socket until the deadline; false when it passed.
    bool Wait(short events, Clock::time_point deadline) const {
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                return false;
            }
            pollfd p{fd, events, 0};
            const int n = ::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left, INT_MAX)));
            if (n > 0) {
                return true;
            }
            if (n < 0 && errno != EINTR) {
                throw std::runtime_error(std::strerror(errno));
            }
        }
    }

    // Sends (POLLOUT) or receives (POLLIN) the bytes; false when the deadline passed first. A closed socket
    // is a std::runtime_error.
    bool Transfer(short events, void* data, std::size_t size, Clock::time_point deadline) const {
        auto* p = static_cast<char*>(data);
        while (size > 0) {
            const ssize_t n = events == POLLOUT ? ::send(fd, p, size, MSG_NOSIGNAL | MSG_DONTWAIT)
                                                : ::recv(fd, p, size, MSG_DONTWAIT);
            if (n > 0) {
                p += n;
                size -= static_cast<std::size_t>(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!Wait(events, deadline)) {
                    return false;
                }
            } else if (!(n < 0 && errno == EINTR)) {
                throw std::runtime_error("closed");
            }
        }
        return true;
    }

    bool Send(const void* data, std::size_t size, Clock::time_point deadline) const {
        return Transfer(POLLOUT, const_cast<void*>(data), size, deadline);
    }

    // False when the deadline passed first.
    bool Receive(PdfProgramReply& reply, Clock::time_point deadline) const {
        while (!reply.Advance(fd)) {
            if (!Wait(POLLIN, deadline)) {
                return false;
            }
        }
        return true;
    }

    // Starts the program, which then reads the document beside the caller (AdvanceOpen moves it on); the
    // cause of a failure is a std::runtime_error.
    void Spawn() {
        if (cancelled) {
            throw std::runtime_error("the document was closed");
        }
        const std::string program = PdfRenderProgramPath();
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
            throw std::runtime_error(std::string("no socket for the drawing program: ") +
                                     std::strerror(errno));
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pair[1], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, pair[1], STDOUT_FILENO);
        const std::string memory = std::to_string(limits.MemoryBytes);
        const std::string seconds =
            std::to_string(std::chrono::ceil<std::chrono::seconds>(limits.Time).count());
        const std::string parent = std::to_string(::getpid());
        std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(memory.c_str()),
                                const_cast<char*>(seconds.c_str()), const_cast<char*>(parent.c_str()),
                                nullptr};
        pid_t child = -1;
        const int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pair[1]);
        if (spawned != 0) {
            ::close(pair[0]);
            throw std::runtime_error("the drawing program " + program +
                                     " cannot start: " + std::strerror(spawned));
        }
        {
            const std::lock_guard lock(process);
            pid = child;
        }
        fd = pair[0];
        opening.emplace();
        opening->deadline = Clock::now() + limits.Time;
        opening->length = bytes.size();
    }

    // What the socket is waited for while the document is read.
    short OpenEvents() const {
        return opening->sent < sizeof opening->length + bytes.size() ? POLLOUT : POLLIN;
    }

    // Sends what the socket takes of the length word and the document; true once all is sent.
    bool SendDocument() {
        DocumentRead& o = *opening;
        const std::size_t total = sizeof o.length + bytes.size();
        while (o.sent < total) {
            const char* from = o.sent < sizeof o.length
                                   ? reinterpret_cast<const char*>(&o.length) + o.sent
                                   : reinterpret_cast<const char*>(bytes.data()) + (o.sent - sizeof o.length);
            const std::size_t size = o.sent < sizeof o.length ? sizeof o.length - o.sent : total - o.sent;
            const ssize_t n = ::send(fd, from, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                o.sent += static_cast<std::size_t>(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return false;
            } else if (!(n < 0 && errno == EINTR)) {
                throw std::runtime_error("closed");
            }
        }
        return true;
    }

    // Moves the reading of the document on without waiting; true once the page sizes are in. A failure
    // or the deadline ends the program and is a std::runtime_error with the cause.
    bool AdvanceOpen() {
        bool done = false;
        std::string failure;
        try {
            done = SendDocument() && ReceiveSizes();
        } catch (const Refused& e) {
            failure = e.what();
        } catch (const std::runtime_error&) {
            failure = Stop();
        }
        if (failure.empty() && !done && Clock::now() >= opening->deadline) {
            failure = Stop(true);
        }
        if (done || !failure.empty()) {
            opening.reset();
        }
        if (!failure.empty()) {
            throw std::runtime_error(failure);
        }
        return done;
    }

    // Reads the answer to the document as it arrives; true once it is whole.
    bool ReceiveSizes() {
        DocumentRead& o = *opening;
        if (!o.counted) {
            if (!o.reply.Advance(fd)) {
                return false;
            }
            if (o.reply.Status() != pdfwire::Ok) {
                const std::string cause = Cause(o.reply);
                Stop();
                throw Refused(cause);
            }
            std::int32_t count = 0;
            std::memcpy(&count, o.reply.TakeBody().data(), sizeof count);
            // Each page takes some bytes of the file: a larger count is no answer of the program's.
            if (count < 0 || static_cast<std::size_t>(count) > bytes.size()) {
                Stop();
                throw Refused("the drawing program gave " + std::to_string(count) + " pages");
            }
            o.read.resize(static_cast<std::size_t>(count) * 2);
            o.counted = true;
        }
        const std::size_t total = o.read.size() * sizeof(double);
        auto* into = reinterpret_cast<char*>(o.read.data());
        while (o.received < total) {
            const ssize_t n = ::recv(fd, into + o.received, total - o.received, MSG_DONTWAIT);
            if (n > 0) {
                o.received += static_cast<std::size_t>(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return false;
            } else if (!(n < 0 && errno == EINTR)) {
                throw std::runtime_error("closed");
            }
        }
        if (sizes.empty()) {
            for (std::size_t i = 0; i < o.read.size(); i += 2) {
                double w = o.read[i];
                double h = o.read[i + 1];
                // A page without a usable size is shown as an A4 sheet rather than as nothing.
                if (!(w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h))) {
                    w = 595;
                    h = 842;
                }
                sizes.emplace_back(static_cast<float>(w), static_cast<float>(h));
            }
        }
        return true;
    }

    // Waits, up to the deadline, until the program has read the document.
    void FinishOpen() {
        while (!AdvanceOpen()) {
            std::string failure;
            try {
                if (!Wait(OpenEvents(), opening->deadline)) {
                    failure = Stop(true);
                }
            } catch (const std::runtime_error&) {
                failure = Stop();
            }
            if (!failure.empty()) {
                opening.reset();
                throw std::runtime_error(failure);
            }
        }
    }

    // The program started on a copy of the bytes. A file beyond MaxBytes, or a program that cannot
    // start, is a base::FormatError.
    static std::unique_ptr<Impl> Started(std::span<const std::uint8_t> bytes, const std::string& name,
                                         const Limits& limits) {
        if (bytes.size() > MaxBytes) {
            throw base::FormatError("The PDF file " + name + " is larger than " + std::to_string(MaxBytes) +
                                    " bytes");
        }
        auto impl = std::make_unique<Impl>();
        impl->name = name;
        impl->limits = limits;
        impl->bytes.assign(bytes.begin(), bytes.end());
        try {
            impl->Spawn();
        } catch (const std::runtime_error& e) {
            throw base::FormatError(impl->OpenError(e.what()));
        }
        return impl;
    }

    std::string OpenError(const std::string& cause) const {
        return "The PDF file " + name + " cannot be read: " + cause;
    }

    // The number of pages read; none is a base::FormatError.
    std::int32_t CheckedPageCount() const {
        if (sizes.empty()) {
            throw base::FormatError("The PDF file " + name + " has no pages");
        }
        return static_cast<std::int32_t>(sizes.size());
    }

    std::string PageError(std::int32_t index, const std::string& cause) const {
        return "The page " + std::to_string(index + 1) + " of the PDF file " + name +
               " cannot be drawn: " + cause;
    }

    // Sends the request of the page begun (with its part of the page for DrawArea).
    bool SendRequest(const Pending& page) const {
        return Send(&page.request, sizeof page.request, page.deadline) &&
               (page.request.Kind != pdfwire::DrawArea || Send(&page.area, sizeof page.area, page.deadline));
    }

    void Begin(const pdfwire::Request& request, const pdfwire::Area& area = {}) {
        const std::size_t pictureBytes = static_cast<std::size_t>(request.Width) * request.Height * 4;
        pending.emplace(Pending{request, Clock::now() + limits.Time, PdfProgramReply(pictureBytes), area});
        requestWaits = false;
        try {
            if (pid <= 0) {
                // The page before this one ended the program: it reads the document again first.
                Spawn();
            }
            if (opening) {
                requestWaits = true;
                return;
            }
            if (SendRequest(*pending)) {
                return;
            }
            failedBegin = PageError(request.Index, Stop(true));
        } catch (const std::runtime_error& e) {
            failedBegin = PageError(request.Index, pid > 0 ? Stop() : e.what());
        }
    }

    // Sends the request (and `extra` after it) and reads the count the program answers, at most `most`
    // `what`s; `read` takes what follows the count before the deadline (throwing TimedOut when it passes).
    // The cause of a failure is a std::runtime_error: the program is ended then, and starts again on the
    // next request, except after a page it could not answer for (Refused), where it goes on.
    template <typename Read>
    auto Ask(const pdfwire::Request& request, std::span<const char> extra, std::uint32_t most,
             const char* what, Read read) {
        try {
            if (pid <= 0) {
                Spawn();
            }
            if (opening) {
                FinishOpen();
            }
            const Clock::time_point deadline = Clock::now() + limits.Time;
            if (!Send(&request, sizeof request, deadline) ||
                (!extra.empty() && !Send(extra.data(), extra.size(), deadline))) {
                throw TimedOut{};
            }
            PdfProgramReply reply(sizeof(std::uint32_t));
            if (!Receive(reply, deadline)) {
                throw TimedOut{};
            }
            if (reply.Status() != pdfwire::Ok) {
                throw Refused(Cause(reply));
            }
            std::uint32_t count = 0;
            std::memcpy(&count, reply.TakeBody().data(), sizeof count);
            if (count > most) {
                Stop();
                throw std::runtime_error("the drawing program gave " + std::to_string(count) + " " + what);
            }
            return read(count, deadline);
        } catch (const TimedOut&) {
            throw std::runtime_error(Stop(true));
        } catch (const Refused&) {
            throw;
        } catch (const std::runtime_error&) {
            if (pid > 0) {
                throw std::runtime_error(Stop());
            }
            throw;
        }
    }

    // The lines where the program finds `term` on the page, waited for.
    std::vector<PdfFoundLine> Find(std::int32_t index, const std::string& term) {
        pdfwire::Request request;
        request.Kind = pdfwire::Find;
        request.Index = index;
        request.Width = static_cast<std::int32_t>(term.size());
        return Ask(request, term, pdfwire::MaxFound, "lines",
                   [this](std::uint32_t count, Clock::time_point deadline) {
                       std::vector<PdfFoundLine> lines(count);
                       if (!Transfer(POLLIN, lines.data(), lines.size() * sizeof(PdfFoundLine), deadline)) {
                           throw TimedOut{};
                       }
                       return lines;
                   });
    }

    // The page's links, waited for.
    std::vector<PdfDocument::Link> Links(std::int32_t index) {
        pdfwire::Request request;
        request.Kind = pdfwire::Links;
        request.Index = index;
        return Ask(
            request, {}, pdfwire::MaxLinks, "links", [this](std::uint32_t count, Clock::time_point deadline) {
                std::vector<PdfDocument::Link> links;
                std::size_t bytes = 0;
                for (std::uint32_t i = 0; i < count; ++i) {
                    pdfwire::LinkRecord record;
                    if (!Transfer(POLLIN, &record, sizeof record, deadline)) {
                        throw TimedOut{};
                    }
                    bytes += record.UriLength;
                    if (bytes > pdfwire::MaxLinkBytes) {
                        Stop();
                        throw std::runtime_error("the drawing program gave more than " +
                                                 std::to_string(pdfwire::MaxLinkBytes) + " bytes of links");
                    }
                    PdfDocument::Link link{{record.Left, record.Top, record.Width, record.Height},
                                           std::string(record.UriLength, '\0')};
                    if (!Transfer(POLLIN, link.Uri.data(), link.Uri.size(), deadline)) {
                        throw TimedOut{};
                    }
                    links.push_back(std::move(link));
                }
                return links;
            });
    }

    // The page's own turn, waited for.
    std::int32_t Rotation(std::int32_t index) {
        pdfwire::Request request;
        request.Kind = pdfwire::Rotation;
        request.Index = index;
        const std::uint32_t degrees =
            Ask(request, {}, 270, "degrees", [](std::uint32_t count, Clock::time_point) { return count; });
        if (degrees % 90 != 0) {
            Stop();
            throw std::runtime_error("the drawing program gave a turn of " + std::to_string(degrees) +
                                     " degrees");
        }
        return static_cast<std::int32_t>(degrees);
    }

    // Reads what has arrived of the page begun, or waits for it until its deadline when `wait`.
    std::optional<PageOutcome> Advance(bool wait) {
        Pending& page = *pending;
        PageOutcome outcome;
        outcome.Index = page.request.Index;
        if (!failedBegin.empty()) {
            outcome.Error = std::move(failedBegin);
            failedBegin.clear();
            pending.reset();
            return outcome;
        }
        if (requestWaits) {
            try {
                if (wait) {
                    FinishOpen();
                } else if (!AdvanceOpen()) {
                    return std::nullopt;
                }
            } catch (const std::runtime_error& e) {
                outcome.Error = PageError(outcome.Index, e.what());
                requestWaits = false;
                pending.reset();
                return outcome;
            }
            requestWaits = false;
            // The page's time begins once the program has the document again.
            page.deadline = Clock::now() + limits.Time;
            try {
                if (!SendRequest(page)) {
                    outcome.Error = PageError(outcome.Index, Stop(true));
                }
            } catch (const std::runtime_error&) {
                outcome.Error = PageError(outcome.Index, Stop());
            }
            if (!outcome.Error.empty()) {
                pending.reset();
                return outcome;
            }
            if (!wait) {
                return std::nullopt;
            }
        }
        try {
            const bool whole = wait ? Receive(page.reply, page.deadline) : page.reply.Advance(fd);
            if (!whole) {
                if (!wait && Clock::now() < page.deadline) {
                    return std::nullopt;
                }
                outcome.Error = PageError(outcome.Index, Stop(true));
            } else if (page.reply.Status() == pdfwire::Ok) {
                outcome.Drawn.Width = page.request.Width;
                outcome.Drawn.Height = page.request.Height;
                outcome.Drawn.Rgba = page.reply.TakeBody();
            } else {
                outcome.Error = PageError(outcome.Index, Cause(page.reply));
            }
        } catch (const std::runtime_error&) {
            outcome.Error = PageError(outcome.Index, Stop());
        }
        pending.reset();
        return outcome;
    }
};

PdfDocument::PdfDocument(std::span<const std::uint8_t> bytes, const std::string& name, Limits limits)
    : _impl(Impl::Started(bytes, name, limits)) {
    try {
        _impl->FinishOpen();
    } catch (const std::runtime_error& e) {
        throw base::FormatError(_impl->OpenError(e.what()));
    }
    _pageCount = _impl->CheckedPageCount();
}

PdfDocument::PdfDocument(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {
    _pageCount = _impl->CheckedPageCount();
}

PdfDocument::~PdfDocument() = default;

PdfDocument::Opening::Opening(std::span<const std::uint8_t> bytes, const std::string& name, Limits limits)
    : _impl(Impl::Started(bytes, name, limits)) {}

PdfDocument::Opening::~Opening() = default;

std::unique_ptr<PdfDocument> PdfDocument::Opening::Poll() {
    if (_impl == nullptr) {
        throw base::InvalidOperationError("The PDF document was handed over already");
    }
    try {
        if (!_impl->AdvanceOpen()) {
            return nullptr;
        }
    } catch (const std::runtime_error& e) {
        const std::string text = _impl->OpenError(e.what());
        _impl.reset();
        throw base::FormatError(text);
    }
    return std::unique_ptr<PdfDocument>(new PdfDocument(std::move(_impl)));
}

const std::string& PdfDocument::Name() const {
    return _impl->name;
}

const PdfDocument::Limits& PdfDocument::DrawingLimits() const {
    return _impl->limits;
}

math::types::Vector2 PdfDocument::PageSize(std::int32_t index) const {
    if (index < 0 || index >= _pageCount) {
        throw base::ArgumentOutOfRangeError("index");
    }
    return _impl->sizes[static_cast<std::size_t>(index)];
}

float PdfDocument::ScaleForSide(std::int32_t index, std::int32_t side) const {
    const math::types::Vector2 size = PageSize(index);
    float scale = static_cast<float>(std::clamp(side, 1, MaxSide)) / std::max(size.x, size.y);
    const double pixels = static_cast<double>(size.x) * size.y * scale * scale;
    if (pixels > static_cast<double>(MaxPixels)) {
        scale *= static_cast<float>(std::sqrt(static_cast<double>(MaxPixels) / pixels));
    }
    return scale;
}

bool PdfDocument::BeginPage(std::int32_t index, float scale) {
    if (_impl->pending) {
        return false;
    }
    const math::types::Vector2 size = PageSize(index);
    const float limit = ScaleForSide(index, MaxSide);
    if (!(scale > 0) || scale > limit) {
        scale = std::min(limit, scale > 0 ? scale : 1.0F);
    }
    pdfwire::Request request;
    request.Index = index;
    request.Width = std::max(1, static_cast<std::int32_t>(std::lround(size.x * scale)));
    request.Height = std::max(1, static_cast<std::int32_t>(std::lround(size.y * scale)));
    if (static_cast<std::int64_t>(request.Width) * request.Height > MaxPixels ||
        std::max(request.Width, request.Height) > MaxSide) {
        // Rounding up at the limits would pass them by a row.
        request.Width = std::max(1, static_cast<std::int32_t>(size.x * scale));
        request.Height = std::max(1, static_cast<std::int32_t>(size.y * scale));
    }
    _impl->Begin(request);
    return true;
}

bool PdfDocument::PageInProgress() const {
    return _impl->pending.has_value();
}

std::optional<PdfDocument::PageOutcome> PdfDocument::PollPage() {
    if (!_impl->pending) {
        return std::nullopt;
    }
    return _impl->Advance(false);
}

std::vector<PdfDocument::Link> PdfDocument::Links(std::int32_t index) const {
    if (index < 0 || index >= _pageCount) {
        throw base::ArgumentOutOfRangeError("index");
    }
    if (_impl->pending) {
        _impl->Advance(true);
    }
    try {
        return _impl->Links(index);
    } catch (const std::runtime_error& e) {
        throw base::FormatError("The links of page " + std::to_string(index + 1) + " of the PDF file " +
                                _impl->name + " cannot be read: " + e.what());
    }
}

std::int32_t PdfDocument::PageRotation(std::int32_t index) const {
    if (index < 0 || index >= _pageCount) {
        throw base::ArgumentOutOfRangeError("index");
    }
    if (_impl->pending) {
        _impl->Advance(true);
    }
    try {
        return _impl->Rotation(index);
    } catch (const std::runtime_error& e) {
        throw base::FormatError("The turn of page " + std::to_string(index + 1) + " of the PDF file " +
                                _impl->name + " cannot be read: " + e.what());
    }
}

PdfDocument::Picture PdfDocument::RenderArea(std::int32_t index, const Area& area, std::int32_t width,
                                             std::int32_t height) const {
    if (index < 0 || index >= _pageCount) {
        throw base::ArgumentOutOfRangeError("index");
    }
    if (width < 1 || height < 1 || width > MaxSide || height > MaxSide ||
        static_cast<std::int64_t>(width) * height > MaxPixels) {
        throw base::ArgumentOutOfRangeError("width");
    }
    if (_impl->pending) {
        _impl->Advance(true);
    }
    pdfwire::Request request;
    request.Kind = pdfwire::DrawArea;
    request.Index = index;
    request.Width = width;
    request.Height = height;
    _impl->Begin(request, {area.X, area.Y, area.Width, area.Height});
    PageOutcome outcome = *_impl->Advance(true);
    if (!outcome.Error.empty()) {
        throw base::FormatError(outcome.Error);
    }
    return std::move(outcome.Drawn);
}

void PdfDocument::Cancel() {
    const std::lock_guard lock(_impl->process);
    _impl->cancelled = true;
    if (_impl->pid > 0) {
        ::kill(_impl->pid, SIGKILL);
    }
}

std::vector<PdfDocument::TextMatch> PdfDocument::FindText(std::int32_t index, const std::string& term) const {
    if (index < 0 || index >= _pageCount) {
        throw base::ArgumentOutOfRangeError("index");
    }
    if (term.size() > pdfwire::MaxText) {
        throw base::ArgumentOutOfRangeError("term");
    }
    if (term.empty()) {
        return {};
    }
    if (_impl->pending) {
        _impl->Advance(true);
    }
    std::vector<PdfFoundLine> lines;
    try {
        lines = _impl->Find(index, term);
    } catch (const std::runtime_error& e) {
        throw base::FormatError("The page " + std::to_string(index + 1) + " of the PDF file " + _impl->name +
                                " cannot be searched: " + e.what());
    }
    std::vector<TextMatch> matches;
    bool continued = false;
    for (const PdfFoundLine& line : lines) {
        if (!continued) {
            matches.emplace_back();
        }
        matches.back().Lines.push_back({line.Left, line.Top, line.Right - line.Left, line.Bottom - line.Top});
        continued = line.Continued != 0;
    }
    return matches;
}

PdfDocument::Picture PdfDocument::RenderPage(std::int32_t index, float scale) const {
    if (_impl->pending) {
        // A page begun before is waited for first (its PollPage then gives nothing).
        _impl->Advance(true);
    }
    const_cast<PdfDocument*>(this)->BeginPage(index, scale);
    PageOutcome outcome = *_impl->Advance(true);
    if (!outcome.Error.empty()) {
        throw base::FormatError(outcome.Error);
    }
    return std::move(outcome.Drawn);
}

}  // namespace qzr::pid
