#pragma once

// The document's side of the socket to the drawing program: where the program is, and a reply read as its
// bytes arrive.

#include <sys/socket.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "pid/view/PdfRenderWire.h"

namespace qzr::pid {

// The drawing program: beside the running program, where it is installed, or where the build put it. None
// found is a std::runtime_error.
std::string PdfRenderProgramPath();

// A reply read as its bytes arrive: the status word, then either `okBytes` more or a text.
class PdfProgramReply {
public:
    explicit PdfProgramReply(std::size_t okBytes) : _okBytes(okBytes) { _data.resize(sizeof(std::uint32_t)); }

    // Reads what has arrived; true once the reply is whole. A closed socket is a std::runtime_error.
    bool Advance(int fd) {
        while (_received < _data.size()) {
            const ssize_t n = ::recv(fd, _data.data() + _received, _data.size() - _received, MSG_DONTWAIT);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return false;
            }
            if (n <= 0) {
                throw std::runtime_error("closed");
            }
            _received += static_cast<std::size_t>(n);
            if (_received == _data.size()) {
                Grow();
            }
        }
        return true;
    }

    pdfwire::Status Status() const { return static_cast<pdfwire::Status>(Word(0)); }
    // After Ok, the bytes that followed the status word.
    std::vector<std::uint8_t> TakeBody() {
        _data.erase(_data.begin(), _data.begin() + sizeof(std::uint32_t));
        return std::move(_data);
    }
    std::string Text() const {
        return std::string(reinterpret_cast<const char*>(_data.data()) + 8, _data.size() - 8);
    }

private:
    std::uint32_t Word(std::size_t at) const {
        std::uint32_t word = 0;
        std::memcpy(&word, _data.data() + at, sizeof word);
        return word;
    }
    void Grow() {
        if (_phase == 0) {
            _phase = 1;
            _data.resize(_data.size() + (Status() == pdfwire::Ok ? _okBytes : sizeof(std::uint32_t)));
        } else if (_phase == 1 && Status() != pdfwire::Ok) {
            _phase = 2;
            _data.resize(_data.size() + std::min(Word(4), pdfwire::MaxText));
        }
    }

    std::size_t _okBytes;
    std::vector<std::uint8_t> _data;
    std::size_t _received = 0;
    int _phase = 0;
};

}  // namespace qzr::pid
