/*
 * Walks the octree file's top-level fields one at a time: bounds and translation go straight to
 * the caller's outputs, aspects and raster sizes into local tables, objects to a callback.
 * Deserialize is the same walk with a ModelObjectReader placed between the raw object bytes and
 * the caller. The outputs are cleared first and the two tables handed over after the last field,
 * so a failed walk leaves both optionals empty. Protozero and format errors raised on the way,
 * those from the callbacks included, leave through RethrowLocated with the cursor's position
 * added.
 */
#include "model/files/ModelInfoDeserializer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include <protozero/exception.hpp>
#include <protozero/varint.hpp>

#include "base/Errors.h"
#include "model/files/ModelObjectReader.h"
#include "model/files/WireStreamCursor.h"
#include "model/schema/WireFormat.h"

namespace qzr::model {

namespace SM = SerializationModel;

namespace {

// The file stores the lowest corner and the size, while the engine's type is built from the centre
// and the full size: a Min.X of 10 with a Size.X of 4 gives a centre of 12. The sums are done in
// double and narrowed to float once, at the end.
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

void ModelInfoDeserializer::RethrowLocated(std::uint64_t position) {
    try {
        // Raises the handled exception again only to sort it by type in the handlers below; with
        // none being handled, this statement would call std::terminate.
        throw;
    } catch (const protozero::exception& error) {
        wire::Fail(std::string("Malformed octree file: ") + error.what() + " at byte " +
                   std::to_string(position) + " of its content");
    } catch (const base::FormatError& error) {
        // Where the fault lies helps to tell a cut download from a damaged one.
        wire::Fail(std::string(error.what()) + " at byte " + std::to_string(position) + " of its content");
    }
}

void ModelInfoDeserializer::Deserialize(shared::Stream& stream, const ObjectCallback& objectCallback,
                                        SM::Vector3D& geometryTranslation, math::types::Bounds& viewBounds,
                                        std::optional<AspectTable>& aspects,
                                        std::optional<std::vector<float>>& rasterSizePerLod,
                                        const ShareCallback& firstObjectsShare) {
    // One reader serves the whole walk, so its records carry over from object to object.
    ModelObjectReader reader;
    DeserializeRecords(
        stream, [&](std::string_view bytes, std::uint64_t) { objectCallback(reader.Read(bytes)); },
        geometryTranslation, viewBounds, aspects, rasterSizePerLod, firstObjectsShare);
}

void ModelInfoDeserializer::DeserializeRecords(shared::Stream& stream, const RecordCallback& recordCallback,
                                               SM::Vector3D& geometryTranslation,
                                               math::types::Bounds& viewBounds,
                                               std::optional<AspectTable>& aspects,
                                               std::optional<std::vector<float>>& rasterSizePerLod,
                                               const ShareCallback& firstObjectsShare) {
    geometryTranslation = {};
    viewBounds = {};
    aspects.reset();
    rasterSizePerLod.reset();
    AspectTable aspectTable;
    std::vector<float> rasterSizes;
    std::vector<std::uint8_t> field;
    // The hint walks the container's chunk headers only, before the cursor has taken anything; 0 when
    // the length is not known.
    const std::size_t contentLength = firstObjectsShare ? stream.RemainingLengthHint().value_or(0) : 0;
    std::size_t objectsRead = 0;
    WireStreamCursor cursor(stream, "octree file");

    // The length is checked before the view is asked for, so a corrupt length cannot demand a huge
    // buffer; exactly 67,108,864 bytes still passes. The calls share one buffer, `field`, so a
    // view has to be used up before the next call.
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
            // Tag 26, for example, splits into number 3 and wire type 2, an object. Field numbers
            // have 29 bits, hence the upper bound.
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
                        // Read into a fresh value, so a repeated bounds field replaces the earlier
                        // one instead of merging with it; clearing the translation below does the
                        // same.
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
                    const auto bytes = readField();
                    recordCallback(bytes, cursor.Position());
                    // Equality makes this fire once, at the 4096th object, and never for a file
                    // with fewer. The length is 0 without a callback too, so one test guards both
                    // the call and the division. With 8,000,000 of 200,000,000 bytes read, the
                    // share is 0.04.
                    if (++objectsRead == SizingObjects && contentLength > 0) {
                        firstObjectsShare(static_cast<double>(cursor.Position()) /
                                          static_cast<double>(contentLength));
                    }
                    break;
                }
                case 4: {
                    expectLengthDelimited(wireType);
                    const auto bytes = readField();
                    wire::Reader reader(bytes.data(), bytes.size());
                    // An entry without a number counts as key 0, and one without a name as an
                    // empty string.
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
                    // Unpacked sizes come one per field, as float or as double. All three
                    // encodings append to the same list, so it keeps the file's order even if they
                    // are mixed.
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
                        // Twelve bytes give three sizes; ten leave a remainder of 2 and are
                        // refused before any is added.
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
                    cursor.SkipField(wireType);
            }
        }
    } catch (const protozero::exception&) {
        // The cursor is declared outside the try block so that its position is still known here.
        // For a fault inside an object that is the object's end, because its bytes were taken from
        // the stream before they were decoded.
        RethrowLocated(cursor.Position());
    } catch (const base::FormatError&) {
        RethrowLocated(cursor.Position());
    }
    // An empty table leaves the optional unset, so a caller that finds a value can count on at
    // least one entry.
    if (!aspectTable.empty()) {
        aspects = std::move(aspectTable);
    }
    if (!rasterSizes.empty()) {
        rasterSizePerLod = std::move(rasterSizes);
    }
}

}  // namespace qzr::model
