#include "model/files/ModelInfoDeserializer.h"

#include <cstring>
#include <memory>
#include <string_view>

#include "model/schema/WireFormat.h"

namespace qzr::model {

namespace SM = SerializationModel;

namespace {

// Buffered access to the decompressed stream, so that varints are not read byte by byte through it.
class StreamCursor {
public:
    // A block as large as a container chunk, so that the decoder can decode straight into it.
    explicit StreamCursor(Stream& stream) : _stream(stream), _buffer(1 << 20) {}

    bool AtEnd() { return !Fill(); }

    std::optional<std::uint64_t> ReadVarint() {
        std::uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (!Fill()) {
                if (shift == 0) {
                    return std::nullopt;
                }
                wire::Fail("The octree file ends inside a field");
            }
            const std::uint8_t byte = _buffer[_offset++];
            value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) {
                return value;
            }
        }
        wire::Fail("A varint of the octree file is longer than 10 bytes");
    }

    std::uint64_t RequiredVarint() {
        const auto value = ReadVarint();
        if (!value) {
            wire::Fail("The octree file ends inside a field");
        }
        return *value;
    }

    void Read(std::uint8_t* target, std::size_t count) {
        while (count > 0) {
            if (!Fill()) {
                wire::Fail("The octree file ends inside a field");
            }
            const auto n = std::min(count, _filled - _offset);
            std::memcpy(target, _buffer.data() + _offset, n);
            _offset += n;
            target += n;
            count -= n;
        }
    }

    // The next count bytes: a view into the buffer when they are all there, else copied into scratch.
    std::string_view View(std::size_t count, std::vector<std::uint8_t>& scratch) {
        if (Fill() && _filled - _offset >= count) {
            const auto* start = reinterpret_cast<const char*>(_buffer.data() + _offset);
            _offset += count;
            return std::string_view(start, count);
        }
        scratch.resize(count);
        Read(scratch.data(), count);
        return std::string_view(reinterpret_cast<const char*>(scratch.data()), count);
    }

    void Skip(std::uint64_t count) {
        while (count > 0) {
            if (!Fill()) {
                wire::Fail("The octree file ends inside a field");
            }
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count, _filled - _offset));
            _offset += n;
            count -= n;
        }
    }

private:
    bool Fill() {
        if (_offset < _filled) {
            return true;
        }
        _filled = _stream.Read(_buffer);
        _offset = 0;
        return _filled > 0;
    }

    Stream& _stream;
    std::vector<std::uint8_t> _buffer;
    std::size_t _offset = 0;
    std::size_t _filled = 0;
};

// Spare records of one kind; a record comes back reset.
template <class T>
class RecordPool {
public:
    explicit RecordPool(std::size_t maxSpare) : _maxSpare(maxSpare) {}

    std::shared_ptr<T> Take() {
        if (_spare.empty()) {
            return std::make_shared<T>();
        }
        auto record = std::move(_spare.back());
        _spare.pop_back();
        return record;
    }

    void GiveBack(std::shared_ptr<T> record) {
        record->Id = 0;
        record->Bounds = {};
        record->Aspect = 0;
        record->DefaultColor = {};
        record->LodInfos.clear();
        if constexpr (std::is_same_v<T, SM::ProceduralPartInfo>) {
            record->NodeId = 0;
        }
        if (_spare.size() < _maxSpare) {
            _spare.push_back(std::move(record));
        }
    }

private:
    std::size_t _maxSpare;
    std::vector<std::shared_ptr<T>> _spare;
};

struct Pools {
    RecordPool<SM::MeshPartInfo> Mesh{16384};
    RecordPool<SM::ProceduralPartInfo> Procedural{16384};

    void GiveBack(SM::ObjectInfo& object) {
        for (auto& part : object.Parts) {
            if (typeid(*part) == typeid(SM::MeshPartInfo)) {
                Mesh.GiveBack(std::static_pointer_cast<SM::MeshPartInfo>(std::move(part)));
            } else {
                Procedural.GiveBack(std::static_pointer_cast<SM::ProceduralPartInfo>(std::move(part)));
            }
        }
        object.Parts.clear();
        object.Uid = core::Guid();
        object.SessionIndex = 0;
    }
};

// Hand-written readers of the nested messages, one switch per message: the octree file is the largest
// file of a package and these run millions of times per load.
inline wire::Reader Nested(wire::Reader& reader) {
    wire::Expect(reader, wire::WireType::length_delimited);
    return reader.get_message();
}

inline double ReadDouble(wire::Reader& reader) {
    wire::Expect(reader, wire::WireType::fixed64);
    return reader.get_double();
}

inline std::int32_t ReadInt32(wire::Reader& reader) {
    wire::Expect(reader, wire::WireType::varint);
    return reader.get_int32();
}

void ReadVector(wire::Reader& outer, SM::Vector3D& vector) {
    wire::Reader reader = Nested(outer);
    while (reader.next()) {
        switch (reader.tag()) {
            case 1:
                vector.X = ReadDouble(reader);
                break;
            case 2:
                vector.Y = ReadDouble(reader);
                break;
            case 3:
                vector.Z = ReadDouble(reader);
                break;
            default:
                reader.skip();
        }
    }
}

void ReadBounds(wire::Reader& outer, SM::BoundsD& bounds) {
    wire::Reader reader = Nested(outer);
    while (reader.next()) {
        switch (reader.tag()) {
            case 1:
                ReadVector(reader, bounds.Min);
                break;
            case 2:
                ReadVector(reader, bounds.Size);
                break;
            default:
                reader.skip();
        }
    }
}

void ReadColor(wire::Reader& outer, SM::MaterialColor& color) {
    wire::Reader reader = Nested(outer);
    while (reader.next()) {
        const auto number = reader.tag();
        if (number < 1 || number > 4) {
            reader.skip();
            continue;
        }
        wire::Expect(reader, wire::WireType::varint);
        const auto value = reader.get_uint64();
        if (value > 255) {
            wire::Fail("A colour component of the octree file is above 255");
        }
        const auto byte = static_cast<std::uint8_t>(value);
        (number == 1 ? color.R : number == 2 ? color.G : number == 3 ? color.B : color.Alpha) = byte;
    }
}

void ReadMeshBody(wire::Reader& outer, SM::MeshPartInfo& part) {
    wire::Reader reader = Nested(outer);
    while (reader.next()) {
        if (reader.tag() != 10) {
            reader.skip();
            continue;
        }
        wire::Reader lod = Nested(reader);
        SM::MeshLodInfo info;
        while (lod.next()) {
            switch (lod.tag()) {
                case 1:
                    info.TrianglesCount = ReadInt32(lod);
                    break;
                case 2:
                    info.NodeId = ReadInt32(lod);
                    break;
                default:
                    lod.skip();
            }
        }
        part.LodInfos.push_back(info);
    }
}

void ReadProceduralBody(wire::Reader& outer, SM::ProceduralPartInfo& part) {
    wire::Reader reader = Nested(outer);
    while (reader.next()) {
        if (reader.tag() == 11) {
            part.NodeId = ReadInt32(reader);
        } else if (reader.tag() == 10) {
            wire::Reader lod = Nested(reader);
            SM::ProceduralLodInfo info;
            while (lod.next()) {
                if (lod.tag() == 1) {
                    info.TrianglesCount = ReadInt32(lod);
                } else {
                    lod.skip();
                }
            }
            part.LodInfos.push_back(info);
        } else {
            reader.skip();
        }
    }
}

// The kind field comes first and names the record to take; the common fields follow.
std::shared_ptr<SM::BasePartInfo> ReadPart(wire::Reader& reader, Pools& pools) {
    std::shared_ptr<SM::BasePartInfo> part;
    while (reader.next()) {
        const auto number = reader.tag();
        if (number == 20 || number == 21) {
            if (part) {
                wire::Fail("A part of the octree file has two kind fields");
            }
            if (number == 20) {
                auto mesh = pools.Mesh.Take();
                ReadMeshBody(reader, *mesh);
                part = std::move(mesh);
            } else {
                auto procedural = pools.Procedural.Take();
                ReadProceduralBody(reader, *procedural);
                part = std::move(procedural);
            }
            continue;
        }
        if (!part) {
            wire::Fail("A part of the octree file does not start with its kind");
        }
        switch (number) {
            case 1:
                part->Id = ReadInt32(reader);
                break;
            case 2:
                ReadBounds(reader, part->Bounds);
                break;
            case 3:
                part->Aspect = ReadInt32(reader);
                break;
            case 4:
                ReadColor(reader, part->DefaultColor);
                break;
            default:
                reader.skip();
        }
    }
    if (!part) {
        wire::Fail("A part of the octree file has no kind");
    }
    return part;
}

void ReadObject(std::string_view bytes, SM::ObjectInfo& object, Pools& pools) {
    wire::Reader reader(bytes.data(), bytes.size());
    while (reader.next()) {
        switch (reader.tag()) {
            case 1:
                wire::Codec<wire::Guid>::Read(reader, object.Uid);
                break;
            case 2: {
                wire::Expect(reader, wire::WireType::length_delimited);
                wire::Reader partReader = reader.get_message();
                object.Parts.push_back(ReadPart(partReader, pools));
                break;
            }
            case 3:
                wire::Codec<wire::Int32>::Read(reader, object.SessionIndex);
                break;
            default:
                reader.skip();
        }
    }
}

math::types::Bounds ToEngineBounds(const SM::BoundsD& bounds) {
    const double cx = bounds.Min.X + bounds.Size.X / 2;
    const double cy = bounds.Min.Y + bounds.Size.Y / 2;
    const double cz = bounds.Min.Z + bounds.Size.Z / 2;
    return math::types::Bounds(
        math::types::Vector3(static_cast<float>(cx), static_cast<float>(cy), static_cast<float>(cz)),
        math::types::Vector3(static_cast<float>(bounds.Size.X), static_cast<float>(bounds.Size.Y),
                             static_cast<float>(bounds.Size.Z)));
}

}  // namespace

void ModelInfoDeserializer::Deserialize(Stream& stream, const ObjectCallback& objectCallback,
                                        SM::Vector3D& geometryTranslation, math::types::Bounds& viewBounds,
                                        std::optional<AspectTable>& aspects,
                                        std::optional<std::vector<float>>& rasterSizePerLod) {
    geometryTranslation = {};
    viewBounds = {};
    aspects.reset();
    rasterSizePerLod.reset();
    AspectTable aspectTable;
    std::vector<float> rasterSizes;
    Pools pools;
    SM::ObjectInfo object;
    std::vector<std::uint8_t> field;
    StreamCursor cursor(stream);

    const auto readField = [&]() -> std::string_view {
        const auto length = cursor.RequiredVarint();
        if (length > MaxFieldLength) {
            wire::Fail("A field of " + std::to_string(length) +
                       " bytes in the octree file exceeds the limit");
        }
        return cursor.View(static_cast<std::size_t>(length), field);
    };
    const auto expectLengthDelimited = [](std::uint32_t wireType) {
        if (wireType != 2) {
            wire::Fail("A field of the octree file has the wrong wire type");
        }
    };

    try {
        while (const auto tag = cursor.ReadVarint()) {
            const auto number = *tag >> 3;
            const auto wireType = static_cast<std::uint32_t>(*tag & 7);
            if (number == 0 || number > 0x1FFF'FFFF) {
                wire::Fail("The octree file holds an invalid field number");
            }
            switch (number) {
                case 1:
                case 2: {
                    expectLengthDelimited(wireType);
                    const auto bytes = readField();
                    wire::Reader reader(bytes.data(), bytes.size());
                    if (number == 1) {
                        SM::BoundsD bounds;
                        wire::ReadMessage(reader, bounds);
                        viewBounds = ToEngineBounds(bounds);
                    } else {
                        geometryTranslation = {};
                        wire::ReadMessage(reader, geometryTranslation);
                    }
                    break;
                }
                case 3: {
                    expectLengthDelimited(wireType);
                    ReadObject(readField(), object, pools);
                    try {
                        objectCallback(object);
                    } catch (...) {
                        pools.GiveBack(object);
                        throw;
                    }
                    pools.GiveBack(object);
                    break;
                }
                case 4: {
                    expectLengthDelimited(wireType);
                    const auto bytes = readField();
                    wire::Reader reader(bytes.data(), bytes.size());
                    std::int32_t key = 0;
                    std::string name;
                    while (reader.next()) {
                        if (reader.tag() == 1) {
                            wire::Codec<wire::Int32>::Read(reader, key);
                        } else if (reader.tag() == 2) {
                            wire::Codec<wire::String>::Read(reader, name);
                        } else {
                            reader.skip();
                        }
                    }
                    // Unlike the generic reader, a repeated number keeps the later name.
                    aspectTable.insert_or_assign(key, std::move(name));
                    break;
                }
                case 5: {
                    if (wireType == 5) {
                        std::uint8_t raw[4];
                        cursor.Read(raw, 4);
                        float value = 0;
                        std::memcpy(&value, raw, 4);
                        rasterSizes.push_back(value);
                    } else if (wireType == 1) {
                        std::uint8_t raw[8];
                        cursor.Read(raw, 8);
                        double value = 0;
                        std::memcpy(&value, raw, 8);
                        rasterSizes.push_back(static_cast<float>(value));
                    } else if (wireType == 2) {
                        // A packed run, as any protobuf writer may emit for a float list and the schema's
                        // generic reader accepts.
                        const auto bytes = readField();
                        if (bytes.size() % 4 != 0) {
                            wire::Fail("A packed run of raster sizes in the octree file is cut");
                        }
                        for (std::size_t at = 0; at < bytes.size(); at += 4) {
                            float value = 0;
                            std::memcpy(&value, bytes.data() + at, 4);
                            rasterSizes.push_back(value);
                        }
                    } else {
                        wire::Fail("A raster size of the octree file has the wrong wire type");
                    }
                    break;
                }
                default:
                    switch (wireType) {
                        case 0:
                            cursor.RequiredVarint();
                            break;
                        case 1:
                            cursor.Skip(8);
                            break;
                        case 2:
                            cursor.Skip(cursor.RequiredVarint());
                            break;
                        case 5:
                            cursor.Skip(4);
                            break;
                        default:
                            wire::Fail("The octree file holds a field of an unknown wire type");
                    }
            }
        }
    } catch (const protozero::exception& error) {
        wire::Fail(std::string("Malformed octree file: ") + error.what());
    }
    if (!aspectTable.empty()) {
        aspects = std::move(aspectTable);
    }
    if (!rasterSizes.empty()) {
        rasterSizePerLod = std::move(rasterSizes);
    }
}

}  // namespace qzr::model
