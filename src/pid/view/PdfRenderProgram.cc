// The drawing program of PDF pages (see PdfRenderWire.h). Poppler bounds neither the time nor the memory of
// a page, so the viewer reads and draws PDFs here, in a process of their own under limits: a page that
// needs more ends this process, not the viewer's. It ends too when the viewer does.

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "pid/view/PdfPages.h"
#include "pid/view/PdfRenderWire.h"

namespace {

using namespace qzr::pid;

// Returns true only when all `size` bytes have arrived, however many reads that takes. End of
// input and a read error both give false, and the buffer may then be partly filled. A size of 0 is
// true without reading.
bool ReadAll(void* data, std::size_t size) {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(STDIN_FILENO, p, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void WriteAll(const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL turns a closed peer into an error return in place of a SIGPIPE. It exists
        // for send, not write, so standard output has to be a socket.
        const ssize_t n = ::send(STDOUT_FILENO, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            std::_Exit(0);  // The viewer is gone.
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

// Begins every reply. After Ok the caller must send the body that belongs to the request's kind.
// Any other status is complete here: the text is cut to MaxText, and an empty one still sends its
// length of 0, because the reader waits for those four bytes.
void Answer(pdfwire::Status status, const std::string& text = {}) {
    WriteAll(&status, sizeof status);
    if (status != pdfwire::Ok) {
        const auto length = static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), pdfwire::MaxText));
        WriteAll(&length, sizeof length);
        WriteAll(text.data(), length);
    }
}

// The processor time this process may still take: `seconds` more than it has taken.
void AllowProcessorSeconds(rlim_t seconds) {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    rlimit limit{};
    ::getrlimit(RLIMIT_CPU, &limit);
    // RLIMIT_CPU counts from the start of the process, so the time already taken is added in. The
    // extra 1 goes toward the fractions that tv_sec drops: 3.2 s of user time, 0.5 s of system
    // time and 10 allowed give 3 + 0 + 10 + 1 = 14. Passing the soft limit raises SIGXCPU, which
    // ends the process by default.
    limit.rlim_cur = static_cast<rlim_t>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + seconds + 1;
    // setrlimit refuses a soft limit above the hard one and would leave the previous allowance in
    // force.
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_cur > limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
    }
    ::setrlimit(RLIMIT_CPU, &limit);
}

std::vector<std::uint8_t> ReadDocument() {
    std::uint64_t size = 0;
    // A bad length or a short document ends the process without a status word; the other side sees
    // the socket close.
    if (!ReadAll(&size, sizeof size) || size > pdfwire::MaxBytes) {
        std::_Exit(2);
    }
    // The length is believed only as the bytes arrive.
    std::vector<std::uint8_t> bytes;
    constexpr std::size_t Chunk = 1 << 20;
    while (bytes.size() < size) {
        const std::size_t at = bytes.size();
        // Memory grows at most one chunk ahead of the bytes received: a document of 2.5 MiB grows
        // by 1, 1 and 0.5 MiB.
        bytes.resize(at + std::min<std::size_t>(Chunk, static_cast<std::size_t>(size) - at));
        if (!ReadAll(bytes.data() + at, bytes.size() - at)) {
            std::_Exit(2);
        }
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        return 2;
    }
    // Ends with the viewer, even when the viewer is killed.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal covers only a parent that dies after the prctl call. If the viewer was gone
    // before it, this process already has another parent, which the PID handed over in argv[3]
    // reveals.
    if (::getppid() != static_cast<pid_t>(std::strtoll(argv[3], nullptr, 10))) {
        return 3;
    }
    const auto memory = static_cast<rlim_t>(std::strtoull(argv[1], nullptr, 10));
    const auto seconds = static_cast<rlim_t>(std::strtoull(argv[2], nullptr, 10));
    // With this limit at 0, a crash writes no core file holding the document's contents.
    rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    // A limit of 0, which is also what text without a number parses to, leaves the address space
    // unlimited. Under a limit, a failed allocation surfaces as std::bad_alloc and is answered as
    // OutOfMemory.
    if (pdfwire::MemoryLimited && memory > 0) {
        rlimit space{memory, memory};
        ::setrlimit(RLIMIT_AS, &space);
    }
    // Set before the document is read, since opening it takes processor time too.
    AllowProcessorSeconds(seconds);

    // Both outlive the block below: the request loop draws from `pages` and checks each page index
    // against `count`.
    std::unique_ptr<PdfPages> pages;
    std::int32_t count = 0;
    try {
        const std::vector<std::uint8_t> bytes = ReadDocument();
        pages = std::make_unique<PdfPages>(bytes);
        count = pages->Count();
        std::vector<double> sizes;
        sizes.reserve(static_cast<std::size_t>(std::max(count, 0)) * 2);
        for (std::int32_t i = 0; i < count; ++i) {
            const auto [w, h] = pages->Size(i);
            sizes.push_back(w);
            sizes.push_back(h);
        }
        // Sent only after every size has been read. A status can't be taken back, so an exception
        // from Size must come before it.
        Answer(pdfwire::Ok);
        WriteAll(&count, sizeof count);
        WriteAll(sizes.data(), sizes.size() * sizeof(double));
    } catch (const std::bad_alloc&) {
        Answer(pdfwire::OutOfMemory);
        return 1;
    } catch (const std::exception& e) {
        Answer(pdfwire::Failed, e.what());
        return 1;
    }

    pdfwire::Request request;
    // End of input between two requests is the normal way out. A failure while serving a request
    // is answered and the loop goes on, so one bad page does not cost the viewer the open
    // document.
    while (ReadAll(&request, sizeof request)) {
        // Renewed for each request, so that earlier pages don't use up the time of later ones.
        AllowProcessorSeconds(seconds);
        if (request.Kind == pdfwire::Find) {
            if (request.Width < 1 || static_cast<std::uint32_t>(request.Width) > pdfwire::MaxText) {
                std::_Exit(2);  // The term's length frames the input: a wrong one leaves nothing to read.
            }
            std::string term(static_cast<std::size_t>(request.Width), '\0');
            if (!ReadAll(term.data(), term.size())) {
                return 0;
            }
            // Checked only after the term has been read; otherwise its bytes would be taken for
            // the next request.
            if (request.Index < 0 || request.Index >= count) {
                Answer(pdfwire::Failed, "the request is out of range");
                continue;
            }
            try {
                std::vector<PdfFoundLine> found = pages->Find(request.Index, term);
                if (found.size() > pdfwire::MaxFound) {
                    found.resize(pdfwire::MaxFound);
                }
                const auto n = static_cast<std::uint32_t>(found.size());
                Answer(pdfwire::Ok);
                WriteAll(&n, sizeof n);
                // The records go out as they lie in memory, so the layout of PdfFoundLine is part
                // of the protocol.
                WriteAll(found.data(), found.size() * sizeof(PdfFoundLine));
            } catch (const std::bad_alloc&) {
                Answer(pdfwire::OutOfMemory);
            } catch (const std::exception& e) {
                Answer(pdfwire::Failed, e.what());
            }
            continue;
        }
        if (request.Kind == pdfwire::Rotation) {
            if (request.Index < 0 || request.Index >= count) {
                Answer(pdfwire::Failed, "the request is out of range");
                continue;
            }
            try {
                const auto degrees = static_cast<std::uint32_t>(pages->Rotation(request.Index));
                Answer(pdfwire::Ok);
                WriteAll(&degrees, sizeof degrees);
            } catch (const std::bad_alloc&) {
                Answer(pdfwire::OutOfMemory);
            } catch (const std::exception& e) {
                Answer(pdfwire::Failed, e.what());
            }
            continue;
        }
        if (request.Kind == pdfwire::Links) {
            if (request.Index < 0 || request.Index >= count) {
                Answer(pdfwire::Failed, "the request is out of range");
                continue;
            }
            try {
                const std::vector<PdfPages::Link> links =
                    pages->Links(request.Index, pdfwire::MaxLinks, pdfwire::MaxLinkBytes);
                // Records and addresses are gathered before Ok is sent, so running out of memory
                // here can still be answered.
                std::vector<char> answer;
                for (const PdfPages::Link& link : links) {
                    // A record is 40 bytes, four doubles and two 32-bit words, so a link with a
                    // 20-byte address adds 60 bytes. Unused fills the record to a multiple of 8,
                    // which leaves no padding with undefined contents to send.
                    pdfwire::LinkRecord record{link.Left,
                                               link.Top,
                                               link.Width,
                                               link.Height,
                                               static_cast<std::uint32_t>(link.Uri.size()),
                                               0};
                    const auto* raw = reinterpret_cast<const char*>(&record);
                    answer.insert(answer.end(), raw, raw + sizeof record);
                    answer.insert(answer.end(), link.Uri.begin(), link.Uri.end());
                }
                const auto n = static_cast<std::uint32_t>(links.size());
                Answer(pdfwire::Ok);
                WriteAll(&n, sizeof n);
                WriteAll(answer.data(), answer.size());
            } catch (const std::bad_alloc&) {
                Answer(pdfwire::OutOfMemory);
            } catch (const std::exception& e) {
                Answer(pdfwire::Failed, e.what());
            }
            continue;
        }
        pdfwire::Area area;
        // The area is read before the request is checked, so that a refused request still leaves
        // the input at the start of the next one.
        if (request.Kind == pdfwire::DrawArea) {
            if (!ReadAll(&area, sizeof area)) {
                return 0;
            }
        } else if (request.Kind != pdfwire::Draw) {
            std::_Exit(2);  // An unknown request leaves no way to tell where the next one begins.
        }
        // Multiplied in 64 bits, as 65536 × 65536 does not fit in 32. Two negative sides give a
        // positive product, so each side is checked by itself as well.
        const std::int64_t pixels = static_cast<std::int64_t>(request.Width) * request.Height;
        if (request.Index < 0 || request.Index >= count || request.Width < 1 || request.Height < 1 ||
            pixels > pdfwire::MaxPixels) {
            Answer(pdfwire::Failed, "the request is out of range");
            continue;
        }
        try {
            // Four bytes a pixel, at most 64 MiB at MaxPixels. It is allocated inside the try, so
            // a shortage is answered and does not end the program.
            std::vector<std::uint8_t> rgba(static_cast<std::size_t>(pixels) * 4);
            if (request.Kind == pdfwire::DrawArea) {
                // The test is written as a negated whole so that a NaN, for which every comparison
                // is false, is refused too.
                if (!(area.Width > 0 && area.Height > 0 && std::isfinite(area.X) && std::isfinite(area.Y) &&
                      std::isfinite(area.Width) && std::isfinite(area.Height))) {
                    Answer(pdfwire::Failed, "the part of the page is empty");
                    continue;
                }
                pages->RenderArea(request.Index, area.X, area.Y, area.Width, area.Height, request.Width,
                                  request.Height, rgba.data());
            } else {
                pages->Render(request.Index, request.Width, request.Height, rgba.data());
            }
            Answer(pdfwire::Ok);
            WriteAll(rgba.data(), rgba.size());
        } catch (const std::bad_alloc&) {
            Answer(pdfwire::OutOfMemory);
        } catch (const std::exception& e) {
            Answer(pdfwire::Failed, e.what());
        }
    }
    return 0;
}
