/*
 * Decodes one object record from raw protobuf bytes into records that live on between calls.
 * ReadObject walks the object's fields with Fields, a cursor over a byte range that opens a nested
 * Fields for a message, and sends each part to ReadPart, which gets the slot's record from
 * Pools::RecordAt before filling it. Because records are reused, they have to be reset before they
 * are filled, and KeepParts has to run last to drop what a longer previous object left behind.
 * Values are copied out of the bytes, so the result does not refer to them afterwards.
 */
#include "model/files/ModelObjectReader.h"

#include <bit>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include <protozero/exception.hpp>
#include <protozero/varint.hpp>

#include "model/schema/WireFormat.h"

namespace qzr::model {

namespace SM = SerializationModel;

namespace {

#define QZR_HOT [[gnu::always_inline]] inline

// Puts back the defaults, since a field absent from the bytes is simply not written and would
// otherwise show the previous part's value. A field added to these records and read below has to
// be reset here too.
template <class T>
QZR_HOT void Reset(T& record) {
    record.Id = 0;
    record.Bounds = {};
    record.Aspect = 0;
    record.DefaultColor = {};
    record.LodInfos.clear();
    if constexpr (std::is_same_v<T, SM::ProceduralPartInfo>) {
        record.NodeId = 0;
    }
}

// Spare records of one kind; a record comes back reset.
template <class T>
class RecordPool {
public:
    explicit RecordPool(std::size_t maxSpare) : _maxSpare(maxSpare) {}

    // The caller becomes the owner. A spare record needs no clearing here, as GiveBack cleared it
    // on the way in.
    std::shared_ptr<T> Take() {
        if (_spare.empty()) {
            return std::make_shared<T>();
        }
        auto record = std::move(_spare.back());
        _spare.pop_back();
        return record;
    }

    // `record` must not be null. Beyond the cap it is not stored, and the pool's hold on it ends
    // with this call.
    void GiveBack(std::shared_ptr<T> record) {
        Reset(*record);
        if (_spare.size() < _maxSpare) {
            _spare.push_back(std::move(record));
        }
    }

private:
    std::size_t _maxSpare;
    std::vector<std::shared_ptr<T>> _spare;
};

// The records of the object being read. The object keeps its part records from one object to the next:
// a part read into a slot that holds a record of its kind reuses that record, so that a file of
// one-part objects takes nothing from the pools after its first object.
struct Pools {
    RecordPool<SM::MeshPartInfo> Mesh{16384};
    RecordPool<SM::ProceduralPartInfo> Procedural{16384};
    // Whether each of the object's records is a mesh part.
    std::vector<bool> IsMesh;

    // A slot that already holds a T is reset and reused; one of the other kind is swapped through
    // the pools; a slot one past the end is appended. `slot` may be at most Parts.size(), as a
    // single entry is added. Parts and IsMesh must stay the same length, since the unchecked casts
    // here rely on IsMesh to tell what each pointer really is.
    template <class T>
    T& RecordAt(SM::ObjectInfo& object, std::size_t slot) {
        constexpr bool mesh = std::is_same_v<T, SM::MeshPartInfo>;
        if (slot < object.Parts.size()) {
            if (IsMesh[slot] == mesh) {
                auto& record = static_cast<T&>(*object.Parts[slot]);
                Reset(record);
                return record;
            }
            GiveBack(object.Parts[slot], IsMesh[slot]);
        } else {
            object.Parts.emplace_back();
            IsMesh.push_back(mesh);
        }
        std::shared_ptr<T> record;
        if constexpr (mesh) {
            record = Mesh.Take();
        } else {
            record = Procedural.Take();
        }
        // Taken before the pointer is moved into the slot; the record itself stays put, so the
        // reference remains valid.
        T& target = *record;
        object.Parts[slot] = std::move(record);
        IsMesh[slot] = mesh;
        return target;
    }

    // Gives back the records beyond the object's first `count`.
    QZR_HOT void KeepParts(SM::ObjectInfo& object, std::size_t count) {
        if (count == object.Parts.size()) {
            return;
        }
        // After an object of five parts, one with two gives back slots 2, 3 and 4 and shortens
        // both lists to two.
        for (std::size_t slot = count; slot < object.Parts.size(); ++slot) {
            GiveBack(object.Parts[slot], IsMesh[slot]);
        }
        object.Parts.resize(std::min(count, object.Parts.size()));
        IsMesh.resize(object.Parts.size());
    }

private:
    // Moves the pointer out and leaves the slot null, so the caller must refill or remove it.
    // `mesh` has to tell the true kind, because the cast is not checked.
    void GiveBack(std::shared_ptr<SM::BasePartInfo>& part, bool mesh) {
        if (mesh) {
            Mesh.GiveBack(std::static_pointer_cast<SM::MeshPartInfo>(std::move(part)));
        } else {
            Procedural.GiveBack(std::static_pointer_cast<SM::ProceduralPartInfo>(std::move(part)));
        }
    }
};

[[noreturn]] void FailWireType(std::uint32_t number, std::uint32_t wireType) {
    wire::Fail("Field " + std::to_string(number) + " cannot be read from wire type " +
               std::to_string(wireType));
}

// The fields of one nested message, read straight from its bytes. The same checks as protozero's reader
// (and its exceptions, so that errors read the same), but small enough to be inlined whole: a part has
// some thirty fields and the octree file holds millions of parts.
class Fields {
public:
    // Varint, fixed64, length-delimited and fixed32; groups are long gone from the format.
    static constexpr std::uint32_t WireTypesKnown = 0b100111;

    // Only points into the caller's bytes, which have to outlive this reader and any reader nested
    // in it.
    Fields(const char* data, std::size_t size) : _at(data), _end(data + size) {}

    // Moves to the next tag and leaves the position at its value. The value has to be read or
    // skipped before the next call, or its bytes would be taken for a tag.
    QZR_HOT bool Next() {
        if (_at == _end) {
            return false;
        }
        const auto first = static_cast<std::uint8_t>(*_at);
        // Byte 0x52 is 82: number 10, wire type 2. Anything below 8 would be number 0, and a wire
        // type outside the mask takes the slower path to be refused there.
        if (first < 0x80 && first >= 8 && ((WireTypesKnown >> (first & 7)) & 1) != 0) {
            // A one-byte tag of a known wire type: numbers 1 to 15, none of them reserved.
            ++_at;
            _number = first >> 3;
            _wireType = first & 7;
            return true;
        }
        const auto tag = static_cast<std::uint32_t>(Varint());
        _number = tag >> 3;
        // Numbers 19000 to 19999 are reserved by the protobuf format itself.
        if (_number == 0 || (_number > 18999 && _number < 20000)) {
            throw protozero::invalid_tag_exception{};
        }
        _wireType = tag & 7;
        if (((WireTypesKnown >> _wireType) & 1) == 0) {
            throw protozero::unknown_pbf_wire_type_exception{};
        }
        return true;
    }

    QZR_HOT std::uint32_t Number() const { return _number; }

    QZR_HOT void Expect(std::uint32_t wireType) const {
        if (_wireType != wireType) {
            FailWireType(_number, _wireType);
        }
    }

    // Steps this reader past the whole message at once, so it is ready for its next field however
    // much of the nested one gets read. A length of 0 gives a reader whose first Next is false.
    QZR_HOT Fields Message() {
        Expect(2);
        const auto length = Varint();
        Need(length);
        Fields nested(_at, static_cast<std::size_t>(length));
        _at += length;
        return nested;
    }

    QZR_HOT std::int32_t Int32() {
        Expect(0);
        // Protobuf writes a negative int32 sign-extended to 64 bits; the low 32 bits give the
        // value back, so the ten bytes of -1 read as -1.
        return static_cast<std::int32_t>(Varint());
    }

    QZR_HOT std::uint64_t UInt64() {
        Expect(0);
        return Varint();
    }

    QZR_HOT std::uint64_t Fixed64() {
        Expect(1);
        Need(8);
        std::uint64_t value = 0;
        std::memcpy(&value, _at, 8);
        _at += 8;
        return value;
    }

    QZR_HOT double Double() {
        const auto bits = Fixed64();
        double value = 0;
        std::memcpy(&value, &bits, 8);
        return value;
    }

    void Skip() {
        switch (_wireType) {
            case 0:
                protozero::skip_varint(&_at, _end);
                break;
            case 1:
                SkipBytes(8);
                break;
            case 2:
                SkipBytes(Varint());
                break;
            // Only fixed32 is left here, since Next lets no other wire type through.
            default:
                SkipBytes(4);
        }
    }

private:
    // Most values of the file take one or two bytes; longer ones go through protozero's decoder.
    QZR_HOT std::uint64_t Varint() {
        const auto left = _end - _at;
        if (left >= 1) {
            const auto first = static_cast<std::uint8_t>(_at[0]);
            if (first < 0x80) {
                ++_at;
                return first;
            }
            // Bytes 0xAC 0x02 give 44 + (2 << 7) = 300.
            if (left >= 2) {
                const auto second = static_cast<std::uint8_t>(_at[1]);
                if (second < 0x80) {
                    _at += 2;
                    return (first & 0x7Fu) | (static_cast<std::uint64_t>(second) << 7);
                }
            }
        }
        // Also reached with no bytes left or with a cut value, which the decoder reports by
        // throwing.
        return protozero::decode_varint(&_at, _end);
    }

    QZR_HOT void Need(std::uint64_t count) const {
        // Compares counts rather than advancing the pointer first, so a huge length cannot wrap it
        // past the end.
        if (count > static_cast<std::uint64_t>(_end - _at)) {
            throw protozero::end_of_buffer_exception{};
        }
    }

    QZR_HOT void SkipBytes(std::uint64_t count) {
        Need(count);
        _at += count;
    }

    const char* _at;
    const char* _end;
    std::uint32_t _number = 0;
    std::uint32_t _wireType = 0;
};

QZR_HOT void ReadVector(Fields& outer, SM::Vector3D& vector) {
    Fields reader = outer.Message();
    while (reader.Next()) {
        switch (reader.Number()) {
            case 1:
                vector.X = reader.Double();
                break;
            case 2:
                vector.Y = reader.Double();
                break;
            case 3:
                vector.Z = reader.Double();
                break;
            default:
                reader.Skip();
        }
    }
}

QZR_HOT void ReadBounds(Fields& outer, SM::BoundsD& bounds) {
    Fields reader = outer.Message();
    while (reader.Next()) {
        switch (reader.Number()) {
            case 1:
                ReadVector(reader, bounds.Min);
                break;
            case 2:
                ReadVector(reader, bounds.Size);
                break;
            default:
                reader.Skip();
        }
    }
}

QZR_HOT void ReadColor(Fields& outer, SM::MaterialColor& color) {
    Fields reader = outer.Message();
    while (reader.Next()) {
        const auto number = reader.Number();
        if (number < 1 || number > 4) {
            reader.Skip();
            continue;
        }
        const auto value = reader.UInt64();
        // Checked at full width: narrowed first, 256 would pass as 0.
        if (value > 255) {
            wire::Fail("A colour component of the octree file is above 255");
        }
        const auto byte = static_cast<std::uint8_t>(value);
        (number == 1 ? color.R : number == 2 ? color.G : number == 3 ? color.B : color.Alpha) = byte;
    }
}

QZR_HOT void ReadMeshBody(Fields& outer, SM::MeshPartInfo& part) {
    Fields reader = outer.Message();
    while (reader.Next()) {
        if (reader.Number() != 10) {
            reader.Skip();
            continue;
        }
        Fields lod = reader.Message();
        // A new value per level, so a missing field does not inherit from the level before.
        SM::MeshLodInfo info;
        while (lod.Next()) {
            switch (lod.Number()) {
                case 1:
                    info.TrianglesCount = lod.Int32();
                    break;
                case 2:
                    info.NodeId = lod.Int32();
                    break;
                default:
                    lod.Skip();
            }
        }
        part.LodInfos.push_back(info);
    }
}

QZR_HOT void ReadProceduralBody(Fields& outer, SM::ProceduralPartInfo& part) {
    Fields reader = outer.Message();
    while (reader.Next()) {
        if (reader.Number() == 11) {
            part.NodeId = reader.Int32();
        } else if (reader.Number() == 10) {
            Fields lod = reader.Message();
            SM::ProceduralLodInfo info;
            while (lod.Next()) {
                if (lod.Number() == 1) {
                    info.TrianglesCount = lod.Int32();
                } else {
                    lod.Skip();
                }
            }
            part.LodInfos.push_back(info);
        } else {
            reader.Skip();
        }
    }
}

// The kind field comes first and names the record to read into; the common fields follow.
void ReadPart(Fields reader, SM::ObjectInfo& object, std::size_t slot, Pools& pools) {
    SM::BasePartInfo* part = nullptr;
    while (reader.Next()) {
        const auto number = reader.Number();
        if (number == 20 || number == 21) {
            // A second kind would reset the record just filled, or hand it back to its pool while
            // `part` still points at it.
            if (part != nullptr) {
                wire::Fail("A part of the octree file has two kind fields");
            }
            if (number == 20) {
                auto& mesh = pools.RecordAt<SM::MeshPartInfo>(object, slot);
                ReadMeshBody(reader, mesh);
                part = &mesh;
            } else {
                auto& procedural = pools.RecordAt<SM::ProceduralPartInfo>(object, slot);
                ReadProceduralBody(reader, procedural);
                part = &procedural;
            }
            continue;
        }
        // Until the kind is known there is no record to write a common field into.
        if (part == nullptr) {
            wire::Fail("A part of the octree file does not start with its kind");
        }
        switch (number) {
            case 1:
                part->Id = reader.Int32();
                break;
            case 2:
                ReadBounds(reader, part->Bounds);
                break;
            case 3:
                part->Aspect = reader.Int32();
                break;
            case 4:
                ReadColor(reader, part->DefaultColor);
                break;
            default:
                reader.Skip();
        }
    }
    // Reached by an empty part message, for which the loop never runs.
    if (part == nullptr) {
        wire::Fail("A part of the octree file has no kind");
    }
}

QZR_HOT void ReadGuid(Fields& outer, core::Guid& guid) {
    Fields reader = outer.Message();
    std::uint64_t lo = 0;
    std::uint64_t hi = 0;
    while (reader.Next()) {
        if (reader.Number() == 1) {
            lo = reader.Fixed64();
        } else if (reader.Number() == 2) {
            hi = reader.Fixed64();
        } else {
            reader.Skip();
        }
    }
    // Here lo supplies bytes 0 to 7 and hi bytes 8 to 15; a missing half stays zero.
    if constexpr (std::endian::native == std::endian::little) {
        // The halves' bytes are the GUID's bytes as they stand in memory (what FromHalves spells out).
        core::Guid::Bytes bytes;
        std::memcpy(bytes.data(), &lo, 8);
        std::memcpy(bytes.data() + 8, &hi, 8);
        guid = core::Guid(bytes);
    } else {
        guid = core::Guid::FromHalves(lo, hi);
    }
}

void ReadObject(std::string_view bytes, SM::ObjectInfo& object, Pools& pools) {
    // These two are cleared by hand, while the parts stay in place for RecordAt to reuse.
    object.Uid = core::Guid();
    object.SessionIndex = 0;
    Fields reader(bytes.data(), bytes.size());
    std::size_t parts = 0;
    while (reader.Next()) {
        switch (reader.Number()) {
            case 1:
                ReadGuid(reader, object.Uid);
                break;
            case 2:
                ReadPart(reader.Message(), object, parts, pools);
                ++parts;
                break;
            case 3:
                object.SessionIndex = reader.Int32();
                break;
            default:
                reader.Skip();
        }
    }
    // Up to here the object may still list parts of the previous one. An exception skips this
    // call, so the object is complete only after a normal return.
    pools.KeepParts(object, parts);
}
}  // namespace

struct ModelObjectReader::Records : Pools {};

ModelObjectReader::ModelObjectReader() : _records(std::make_unique<Records>()) {}

// Defined where Records is complete, which unique_ptr needs in order to delete it.
ModelObjectReader::~ModelObjectReader() = default;

// Each call overwrites the one object, so two threads need a reader each.
const SM::ObjectInfo& ModelObjectReader::Read(std::string_view bytes) {
    ReadObject(bytes, _object, *_records);
    return _object;
}

}  // namespace qzr::model
