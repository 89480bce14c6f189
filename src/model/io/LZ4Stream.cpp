/*
 * Packs bytes into a container of LZ4 chunks and unpacks them again. A chunk is a header of
 * varints (flags, plain length and, if compressed, data length) followed by its data; the
 * container ends where the input ends in place of a next header. The encoder gathers written bytes
 * into blocks and emits a chunk for each. The decoder stream takes the chunks one after another,
 * while DecodeAll plans them from their headers and decodes them on several threads, falling back
 * to the decoder stream when it has no plan or too little to share out.
 */
#include "model/io/LZ4Stream.h"

#include <lz4.h>
#include <lz4hc.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "base/Errors.h"

namespace qzr::model {

namespace {

[[noreturn]] void ThrowEndOfStream() {
    throw base::IOError("Unexpected end of stream");
}

// A stream may return fewer bytes than asked, so this reads on until count is reached; a read of 0
// bytes means the input ended too early.
void ReadExactly(shared::Stream& stream, std::uint8_t* target, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const auto n = stream.Read(std::span<std::uint8_t>(target + done, count - done));
        if (n == 0) {
            ThrowEndOfStream();
        }
        done += n;
    }
}

// For the header fields after the flags: once a chunk has begun, the end of the input is an error
// and no longer the end of the container.
std::uint64_t ReadRequiredVarint(shared::Stream& stream) {
    const auto value = LZ4Container::ReadVarint(stream);
    if (!value) {
        ThrowEndOfStream();
    }
    return *value;
}

// The old contents are dropped, not copied, so call this before anything is put into the buffer. A
// need of 100000 bytes allocates 120000; a buffer that is large enough stays as it is.
void EnsureCapacity(std::vector<std::uint8_t>& buffer, std::size_t needed) {
    if (buffer.size() < needed) {
        // Room for a little more, so that slightly larger chunks later reuse it.
        buffer = std::vector<std::uint8_t>(needed + needed / 5);
    }
}

// Reads exactly count bytes into the front of the buffer, of which the first `done` are there already.
// The buffer grows only as the bytes arrive (doubling from 64 KiB), so a chunk that claims far more than
// the stream holds costs no more memory than the stream really has; a buffer already large enough is
// reused as it is.
void ReadGrowing(shared::Stream& stream, std::vector<std::uint8_t>& buffer, std::size_t count,
                 std::size_t done = 0) {
    constexpr std::size_t kFirstStep = 64 * 1024;
    while (done < count) {
        // Grows only when the buffer is full. From an empty buffer, a chunk of 200 KiB is read in
        // steps to 64, 128 and 200 KiB. With `done` above zero, the buffer must already hold that
        // many bytes.
        if (buffer.size() <= done) {
            buffer.resize(std::min(count, std::max(kFirstStep, 2 * done)));
        }
        const auto ask = std::min(buffer.size(), count) - done;
        const auto n = stream.Read(std::span<std::uint8_t>(buffer.data() + done, ask));
        if (n == 0) {
            ThrowEndOfStream();
        }
        done += n;
    }
}

// The most plain bytes an LZ4 block of that many bytes can decode to: a match grows by at most 255
// bytes for each byte of its length.
constexpr std::uint64_t MaxDecodedLength(std::uint64_t compressedLength) {
    // A block of 10 bytes can give at most 2805. Comparing a header's plain length with this
    // refuses an impossible claim before an output buffer is made for it.
    return 255 * compressedLength + 255;
}

}  // namespace

// Seven bits a byte, lowest first, with the high bit set while more follow: 300 becomes 0xAC 0x02.
// The do loop makes zero one byte, not none.
std::vector<std::uint8_t> LZ4Container::EncodeVarint(std::uint64_t value) {
    std::vector<std::uint8_t> bytes;
    do {
        std::uint8_t byte = value & 0x7F;
        value >>= 7;
        if (value != 0) {
            byte |= 0x80;
        }
        bytes.push_back(byte);
    } while (value != 0);
    return bytes;
}

void LZ4Container::WriteVarint(shared::Stream& stream, std::uint64_t value) {
    const auto bytes = EncodeVarint(value);
    stream.Write(bytes);
}

// No value means that the stream ended before the first byte, which callers take as the regular
// end of the container. An end inside a number throws. At most ten bytes are read, as the shift
// runs from 0 to 63 in steps of 7.
std::optional<std::uint64_t> LZ4Container::ReadVarint(shared::Stream& stream) {
    std::uint64_t result = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        const int byte = stream.ReadByte();
        if (byte < 0) {
            if (shift == 0) {
                return std::nullopt;
            }
            ThrowEndOfStream();
        }
        result += static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) {
            break;
        }
    }
    return result;
}

// The bytes are left uninitialised, to spare clearing memory that is about to be overwritten;
// whoever asks for the size must fill all of it.
LZ4Container::PlainBytes::PlainBytes(std::size_t size)
    : _owned(std::make_unique_for_overwrite<std::uint8_t[]>(size)), _data(_owned.get()), _size(size) {}

// The pointer and the size come from the member, since the argument is empty once moved from.
LZ4Container::PlainBytes::PlainBytes(std::vector<std::uint8_t> bytes)
    : _vector(std::move(bytes)), _data(_vector.data()), _size(_vector.size()) {}

// Half the hardware threads, but from 1 to 4: 6 give 3 and 16 give 4. The standard library may
// report 0 when the number is unknown, which gives 1.
unsigned LZ4Container::DecodeThreads() {
    return std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
}

namespace {

// One chunk of a container: where its data starts in the input and its plain bytes in the output.
struct ChunkPlace {
    bool Compressed = false;
    std::uint64_t Input = 0;
    std::uint64_t DataLength = 0;
    std::uint64_t Output = 0;
    std::uint64_t PlainLength = 0;
};

// The chunks of a whole container, when each is complete and decodable as its header says and their plain
// lengths stay within a plain ratio of the input; none when anything is in doubt (the streaming decoder
// then finds and names the fault).
std::optional<std::vector<ChunkPlace>> PlanChunks(const shared::ChunkedData& container) {
    constexpr std::uint64_t MostPlainPerInputByte = 16;
    shared::ChunkedStream stream(container);
    const auto end = static_cast<std::uint64_t>(stream.Length());
    std::vector<ChunkPlace> chunks;
    std::uint64_t output = 0;
    try {
        while (true) {
            const auto flags = LZ4Container::ReadVarint(stream);
            if (!flags) {
                return chunks;
            }
            // Left to the streaming decoder, which raises the error for chunks with multiple
            // passes.
            if (*flags >= 4) {
                return std::nullopt;
            }
            ChunkPlace chunk;
            chunk.Compressed = (*flags & LZ4Container::CompressedFlag) != 0;
            chunk.PlainLength = ReadRequiredVarint(stream);
            // A stored chunk has no data length of its own: its data is the plain bytes.
            chunk.DataLength = chunk.Compressed ? ReadRequiredVarint(stream) : chunk.PlainLength;
            chunk.Input = static_cast<std::uint64_t>(stream.Position());
            chunk.Output = output;
            // The order of the tests matters: the data length is bounded by the plain length, and
            // that by the chunk limit, before it is multiplied in MaxDecodedLength.
            if (chunk.PlainLength > LZ4Container::MaxChunkLength || chunk.DataLength > chunk.PlainLength ||
                chunk.DataLength > end - chunk.Input ||
                (chunk.Compressed && chunk.PlainLength > MaxDecodedLength(chunk.DataLength))) {
                return std::nullopt;
            }
            // The running sum gives each chunk its own range of the output, which lets them be
            // decoded in any order: plain lengths 64, 64 and 20 start at 0, 64 and 128.
            output += chunk.PlainLength;
            if (output > end * MostPlainPerInputByte || output > shared::Stream::kMaxMessageLength) {
                return std::nullopt;
            }
            // Empty chunks add no output, so they are left out and do not count as work to share
            // between threads.
            if (chunk.PlainLength > 0) {
                chunks.push_back(chunk);
            }
            stream.Seek(static_cast<std::int64_t>(chunk.DataLength), shared::SeekOrigin::Current);
        }
    } catch (const base::Error&) {
        return std::nullopt;
    }
}

// The chunk's input bytes: in place when they lie in one block of the buffer, else copied into scratch.
const std::uint8_t* InputOf(const shared::ChunkedData& container, const ChunkPlace& chunk,
                            std::vector<std::uint8_t>& scratch) {
    if (chunk.DataLength == 0) {
        // A compressed chunk of no bytes (the decoder finds it corrupt) may start at the very end of the
        // input, past the last block.
        return nullptr;
    }
    // All blocks but the last have the size of the first, so a division finds the block. With
    // blocks of 97 bytes, input 200 lies in block 2 at offset 6; 50 bytes from there are used in
    // place, 100 are gathered in scratch. The last block may be shorter, hence the test against
    // the block's own size.
    const auto blockSize = static_cast<std::uint64_t>(shared::ChunkedStream::ChunkSize(*container));
    const auto block = chunk.Input / blockSize;
    const auto offset = chunk.Input % blockSize;
    if (offset + chunk.DataLength <= container->Chunks[block].size()) {
        return container->Chunks[block].data() + offset;
    }
    scratch.resize(chunk.DataLength);
    shared::ChunkedStream stream(container);
    stream.SetPosition(static_cast<std::int64_t>(chunk.Input));
    ReadExactly(stream, scratch.data(), chunk.DataLength);
    return scratch.data();
}

// Writes only to the chunk's own range of the output, so threads working on different chunks need
// no lock. The scratch buffer must belong to the calling thread.
void DecodeChunk(const shared::ChunkedData& container, const ChunkPlace& chunk, std::uint8_t* output,
                 std::vector<std::uint8_t>& scratch) {
    const std::uint8_t* input = InputOf(container, chunk, scratch);
    if (!chunk.Compressed) {
        std::memcpy(output + chunk.Output, input, chunk.PlainLength);
        return;
    }
    const int decoded = LZ4_decompress_safe(
        reinterpret_cast<const char*>(input), reinterpret_cast<char*>(output + chunk.Output),
        static_cast<int>(chunk.DataLength), static_cast<int>(chunk.PlainLength));
    // LZ4 returns a negative number for a corrupt block. Fewer bytes than the header promised are
    // an error too, as they would leave a gap of unset bytes in the output.
    if (decoded < 0 || static_cast<std::uint64_t>(decoded) != chunk.PlainLength) {
        throw base::ArgumentError("LZ4 block is corrupted, or invalid length has been given.");
    }
}

}  // namespace

LZ4Container::PlainBytes LZ4Container::DecodeAll(const shared::ChunkedData& container, unsigned threads) {
    if (!container) {
        throw base::ArgumentNullError("container");
    }
    const auto chunks =
        container->Length > 0 ? PlanChunks(container) : std::optional<std::vector<ChunkPlace>>();
    // One chunk or one thread leaves nothing to share out. Without a plan, the streaming decoder
    // either decodes the input or throws the error that fits its fault.
    if (!chunks || chunks->size() < 2 || threads < 2) {
        LZ4DecoderStream stream(std::make_shared<shared::ChunkedStream>(container));
        return PlainBytes(stream.ReadToEnd());
    }
    PlainBytes plain(chunks->empty() ? 0 : chunks->back().Output + chunks->back().PlainLength);
    std::atomic<std::size_t> next = 0;
    std::mutex failureLock;
    std::exception_ptr failure;
    std::size_t failedAt = chunks->size();
    const auto work = [&] {
        std::vector<std::uint8_t> scratch;
        // The shared counter hands out each index once. A failure does not stop the others: an
        // earlier chunk may still fail, and its error is the one to report.
        for (std::size_t i = next++; i < chunks->size(); i = next++) {
            try {
                DecodeChunk(container, (*chunks)[i], plain.Data(), scratch);
            } catch (...) {
                // The first chunk in the container's order that fails is the one reported, as a reader
                // from the front would meet it.
                const std::lock_guard lock(failureLock);
                if (i < failedAt) {
                    failedAt = i;
                    failure = std::current_exception();
                }
            }
        }
    };
    {
        // The calling thread works too, so one helper fewer is started: 4 threads and 3 chunks
        // make 2 helpers. The end of this scope joins them, and only then may the failure be read
        // without its lock and the output be returned.
        const auto helpers = std::min<std::size_t>(threads, chunks->size()) - 1;
        std::vector<std::jthread> running;
        running.reserve(helpers);
        for (std::size_t i = 0; i < helpers; ++i) {
            running.emplace_back(work);
        }
        work();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    return plain;
}

LZ4DecoderStream::LZ4DecoderStream(std::shared_ptr<shared::Stream> inner, LZ4StreamFlags flags, int)
    : _inner(std::move(inner)), _flags(flags) {
    if (!_inner) {
        throw base::ArgumentNullError("innerStream");
    }
}

LZ4DecoderStream::~LZ4DecoderStream() {
    try {
        Close();
    } catch (...) {
    }
}

void LZ4DecoderStream::Close() {
    if (_closed) {
        return;
    }
    // Set before the inner stream is closed, so that a second call, such as the destructor's, does
    // nothing even if that close throws.
    _closed = true;
    if (!HasFlag(_flags, LZ4StreamFlags::IsolateInnerStream)) {
        _inner->Close();
    }
}

// Moves on to the next chunk that has plain bytes; false means the container has ended. If
// decodedInto is above zero, the chunk is already in the target and nothing is buffered. If it is
// zero, the chunk waits in _plain, from offset 0 to _plainLength.
bool LZ4DecoderStream::AcquireNextChunk(std::span<std::uint8_t> target, std::size_t& decodedInto) {
    decodedInto = 0;
    while (true) {
        const auto flags = LZ4Container::ReadVarint(*_inner);
        if (!flags) {
            return false;
        }
        const bool compressed = (*flags & LZ4Container::CompressedFlag) != 0;
        const auto plainLength = ReadRequiredVarint(*_inner);
        std::uint64_t dataLength = plainLength;
        if (compressed) {
            dataLength = ReadRequiredVarint(*_inner);
            if (dataLength > plainLength) {
                ThrowEndOfStream();
            }
        }
        // Tested before any buffer is sized by the header. The data length is at most the plain
        // length here, so it is bounded as well.
        if (plainLength > LZ4Container::MaxChunkLength) {
            throw base::FormatError("Chunk of " + std::to_string(plainLength) +
                                    " bytes exceeds the limit of " +
                                    std::to_string(LZ4Container::MaxChunkLength) + " bytes");
        }
        if (compressed) {
            // A block that lies whole in the inner stream's memory is decoded where it lies.
            const std::uint8_t* input = nullptr;
            // Bytes handed out in place count as read, even when they are fewer than asked:
            // gathering goes on after them. They are copied to the front of the buffer, which
            // therefore needs room for them first.
            if (const auto inPlace = _inner->ReadInPlace(dataLength); inPlace.size() == dataLength) {
                input = inPlace.data();
            } else {
                // A block across blocks of the stream below is gathered into one buffer, made as
                // large as the block at once when the stream holds all of its bytes (else grown only as
                // they arrive).
                if (_compressed.size() < dataLength && _inner->CanSeek() &&
                    static_cast<std::uint64_t>(std::max<std::int64_t>(_inner->Length() - _inner->Position(),
                                                                      0)) >= dataLength - inPlace.size()) {
                    EnsureCapacity(_compressed, dataLength);
                } else if (_compressed.size() < inPlace.size()) {
                    _compressed.resize(inPlace.size());
                }
                std::copy(inPlace.begin(), inPlace.end(), _compressed.begin());
                ReadGrowing(*_inner, _compressed, dataLength, inPlace.size());
                input = _compressed.data();
            }
            if (*flags >= 4) {
                throw base::NotSupportedError("Chunks with multiple passes are not supported.");
            }
            if (plainLength == 0) {
                continue;  // an empty chunk: there is nothing to decode
            }
            if (plainLength > MaxDecodedLength(dataLength)) {
                throw base::ArgumentError("LZ4 block is corrupted, or invalid length has been given.");
            }
            // With enough room in the target, the chunk is decoded straight into the caller's
            // memory, which saves a copy through _plain.
            const bool direct = target.size() >= plainLength;
            if (!direct) {
                EnsureCapacity(_plain, plainLength);
            }
            auto* output = direct ? target.data() : _plain.data();
            const int decoded =
                LZ4_decompress_safe(reinterpret_cast<const char*>(input), reinterpret_cast<char*>(output),
                                    static_cast<int>(dataLength), static_cast<int>(plainLength));
            if (decoded < 0 || static_cast<std::uint64_t>(decoded) != plainLength) {
                throw base::ArgumentError("LZ4 block is corrupted, or invalid length has been given.");
            }
            if (direct && plainLength > 0) {
                decodedInto = plainLength;
                _plainLength = 0;
                _plainOffset = 0;
                return true;
            }
        } else if (target.size() >= plainLength && plainLength > 0) {
            ReadExactly(*_inner, target.data(), plainLength);
            decodedInto = plainLength;
            _plainLength = 0;
            _plainOffset = 0;
            return true;
        } else {
            ReadGrowing(*_inner, _plain, plainLength);
        }
        if (plainLength == 0) {
            continue;
        }
        _plainLength = plainLength;
        _plainOffset = 0;
        return true;
    }
}

// Adds up the plain lengths by reading the headers and seeking over the data, without decoding.
// The inner stream stands at a chunk header between reads, because chunks are consumed whole, so
// the walk can start at its position. There is no hint for a stream that cannot seek, a broken
// header, data running past the end, or a sum above 16 times the input left: 1000 bytes are
// believed up to 16000.
std::optional<std::size_t> LZ4DecoderStream::RemainingLengthHint() {
    // Attribute and model files shrink to a fifth or so; a header claiming far more than this is not
    // believed ahead of its data.
    constexpr std::int64_t MostPlainPerInputByte = 16;
    if (_closed || !_inner->CanSeek()) {
        return std::nullopt;
    }
    const std::int64_t start = _inner->Position();
    const std::int64_t end = _inner->Length();
    const std::uint64_t most =
        static_cast<std::uint64_t>(std::max<std::int64_t>(end - start, 0)) * MostPlainPerInputByte;
    std::uint64_t total = _plainLength - std::min(_plainOffset, _plainLength);
    std::optional<std::size_t> hint;
    try {
        while (true) {
            const auto flags = LZ4Container::ReadVarint(*_inner);
            if (!flags) {
                hint = static_cast<std::size_t>(total);
                break;
            }
            const auto plainLength = ReadRequiredVarint(*_inner);
            const auto dataLength =
                (*flags & LZ4Container::CompressedFlag) != 0 ? ReadRequiredVarint(*_inner) : plainLength;
            total += plainLength;
            if (total > most || dataLength > static_cast<std::uint64_t>(end - _inner->Position())) {
                break;
            }
            _inner->Seek(static_cast<std::int64_t>(dataLength), shared::SeekOrigin::Current);
        }
    } catch (const base::Error&) {
        hint.reset();
    }
    // Put back after a failed walk as well, or the next read would start at the wrong chunk.
    _inner->SetPosition(start);
    return hint;
}

std::size_t LZ4DecoderStream::Read(std::span<std::uint8_t> buffer) {
    if (_closed) {
        throw base::InvalidOperationError("Cannot access a closed Stream.");
    }
    std::size_t done = 0;
    // Fills the whole buffer unless the container ends. For a buffer of 100 bytes and chunks of
    // 64, the first chunk is decoded in place, the second goes to _plain and gives 36 bytes, and
    // its other 28 wait for the next call.
    while (done < buffer.size()) {
        if (_plainOffset >= _plainLength) {
            // An interactive reader gets what is there already, instead of waiting for the inner
            // stream to deliver another chunk.
            if (done > 0 && HasFlag(_flags, LZ4StreamFlags::InteractiveRead)) {
                break;
            }
            std::size_t decodedInto = 0;
            if (!AcquireNextChunk(buffer.subspan(done), decodedInto)) {
                break;
            }
            if (decodedInto > 0) {
                done += decodedInto;
                continue;
            }
        }
        const auto n = std::min(buffer.size() - done, _plainLength - _plainOffset);
        std::memcpy(buffer.data() + done, _plain.data() + _plainOffset, n);
        _plainOffset += n;
        done += n;
    }
    return done;
}

// The block size is raised to at least 16. A size of zero would keep the loop in Write from ever
// advancing.
LZ4EncoderStream::LZ4EncoderStream(std::shared_ptr<shared::Stream> inner, LZ4StreamFlags flags, int blockSize)
    : _inner(std::move(inner)), _flags(flags), _blockSize(static_cast<std::size_t>(std::max(blockSize, 16))) {
    if (!_inner) {
        throw base::ArgumentNullError("innerStream");
    }
}

LZ4EncoderStream::~LZ4EncoderStream() {
    try {
        Close();
    } catch (...) {
    }
}

std::size_t LZ4EncoderStream::Read(std::span<std::uint8_t>) {
    throw base::NotSupportedError("Stream does not support reading");
}

void LZ4EncoderStream::Write(std::span<const std::uint8_t> buffer) {
    if (_closed) {
        throw base::InvalidOperationError("Cannot access a closed Stream.");
    }
    if (_buffer.empty()) {
        _buffer.resize(_blockSize);
    }
    std::size_t offset = 0;
    // A full block is written at once and the rest waits for more. With blocks of 64, writing 150
    // bytes emits two chunks and keeps 22 until a later write, Flush or Close.
    while (offset < buffer.size()) {
        const auto n = std::min(buffer.size() - offset, _blockSize - _filled);
        std::memcpy(_buffer.data() + _filled, buffer.data() + offset, n);
        _filled += n;
        offset += n;
        if (_filled == _blockSize) {
            WriteChunk();
        }
    }
}

void LZ4EncoderStream::WriteChunk() {
    // Flushing with nothing gathered adds no empty chunk, so an encoder that was given no bytes
    // writes an empty container.
    if (_filled == 0) {
        return;
    }
    const bool high = HasFlag(_flags, LZ4StreamFlags::HighCompression);
    // The output gets no more room than the plain bytes take. LZ4 returns 0 when its result does
    // not fit, and the block is then stored as it is; so is one that comes out at the same size.
    _compressed.resize(_filled);
    const auto* src = reinterpret_cast<const char*>(_buffer.data());
    auto* dst = reinterpret_cast<char*>(_compressed.data());
    const int plain = static_cast<int>(_filled);
    const int encoded = high ? LZ4_compress_HC(src, dst, plain, plain, LZ4HC_CLEVEL_DEFAULT)
                             : LZ4_compress_default(src, dst, plain, plain);
    const bool compressed = encoded > 0 && encoded < plain;
    std::uint64_t flags = high ? LZ4Container::HighCompressionFlag : 0;
    if (compressed) {
        flags |= LZ4Container::CompressedFlag;
    }
    // A block of 64 bytes packed into 20 has a header of three bytes: the flags, 64 and 20. If
    // stored, it has only the flags and 64, which is how the decoder reads it.
    std::vector<std::uint8_t> header = LZ4Container::EncodeVarint(flags);
    const auto plainLength = LZ4Container::EncodeVarint(_filled);
    header.insert(header.end(), plainLength.begin(), plainLength.end());
    if (compressed) {
        const auto compressedLength = LZ4Container::EncodeVarint(static_cast<std::uint64_t>(encoded));
        header.insert(header.end(), compressedLength.begin(), compressedLength.end());
    }
    _inner->Write(header);
    if (compressed) {
        _inner->Write(std::span<const std::uint8_t>(_compressed.data(), static_cast<std::size_t>(encoded)));
    } else {
        _inner->Write(std::span<const std::uint8_t>(_buffer.data(), _filled));
    }
    _filled = 0;
}

// Ends the current block early, so flushing often makes smaller chunks that compress less well.
void LZ4EncoderStream::Flush() {
    WriteChunk();
    _inner->Flush();
}

void LZ4EncoderStream::Close() {
    if (_closed) {
        return;
    }
    // The last, partly filled block is written here, before the inner stream may be closed. The
    // destructor swallows errors, so a caller who must know whether this write succeeded calls
    // Close itself.
    Flush();
    _closed = true;
    if (!HasFlag(_flags, LZ4StreamFlags::IsolateInnerStream)) {
        _inner->Close();
    }
}

}  // namespace qzr::model
