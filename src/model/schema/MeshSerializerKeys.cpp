// The type table of the schema and the routines that the keys dispatch to.

#include <any>
#include <array>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/schema/AttributeMessages.h"
#include "model/schema/DocumentFieldsImpl.h"
#include "model/schema/DocumentMessages.h"
#include "model/schema/DrawingElement.h"
#include "model/schema/DrawingMappingMessages.h"
#include "model/schema/ExternalFrameworkMessages.h"
#include "model/schema/LinkMessages.h"
#include "model/schema/MeshCollection.h"
#include "model/schema/MeshSerializer.h"
#include "model/schema/ModelInfo.h"
#include "model/schema/PanoramaMessages.h"
#include "model/schema/PictureMessages.h"
#include "model/schema/ProceduralCollection.h"
#include "model/schema/ProceduralShapes.h"
#include "model/schema/ProjectInfo.h"
#include "model/schema/TextureMessages.h"
#include "model/schema/ValueMessages.h"
#include "model/schema/WireFormat.h"

namespace qzr::model {

namespace {

namespace SM = SerializationModel;
namespace PGS = SM::ProceduralGeometryShapes;
namespace EF = SM::ExternalFramework;

using wire::Reader;
using wire::Writer;

constexpr int KeyCount = 99;

struct KeyRoutine {
    // The schema type the key names, as GetKeyImpl is asked for it.
    const std::type_info* Type = nullptr;
    void (*Write)(const std::any&, Writer&) = nullptr;
    std::any (*Read)(std::any, Reader&) = nullptr;
};

// Null for an empty value; a value of another type is refused rather than written as something else.
template <class T>
const T* Held(const std::any& value) {
    if (!value.has_value()) {
        return nullptr;
    }
    const T* held = std::any_cast<T>(&value);
    if (held == nullptr) {
        wire::FailUnexpectedType(value.type());
    }
    return held;
}

template <class T>
T StartFrom(std::any& value) {
    if (!value.has_value()) {
        return T{};
    }
    T* held = std::any_cast<T>(&value);
    if (held == nullptr) {
        wire::FailUnexpectedType(value.type());
    }
    return std::move(*held);
}

// A message held by value. A message class that is absent is not written; a value message is always
// present, so an empty value is its zero value.
template <class T, bool IsValueMessage>
struct ByValue {
    static const std::type_info& Type() { return typeid(T); }
    static void Write(const std::any& value, Writer& writer) {
        if (const T* held = Held<T>(value)) {
            wire::WriteMessage(writer, *held);
        } else if constexpr (IsValueMessage) {
            wire::WriteMessage(writer, T{});
        }
    }
    static std::any Read(std::any value, Reader& reader) {
        T result = StartFrom<T>(value);
        wire::ReadMessage(reader, result);
        return result;
    }
};

template <class T>
using Message = ByValue<T, false>;
template <class T>
using ValueMessage = ByValue<T, true>;

// An abstract base: the subtype field first, then the base's own fields.
template <class Base>
struct Abstract {
    static const std::type_info& Type() { return typeid(Base); }
    static void Write(const std::any& value, Writer& writer) {
        const auto* held = Held<std::shared_ptr<Base>>(value);
        if (held != nullptr && *held) {
            wire::WriteMessage(writer, **held);
        }
    }
    static std::any Read(std::any value, Reader& reader) {
        auto result = StartFrom<std::shared_ptr<Base>>(value);
        wire::ReadPolymorphic(reader, result);
        return result;
    }
};

// An enumeration on its own has no message: it is field 1, left out at zero like any scalar.
template <class E>
struct EnumRoot {
    static const std::type_info& Type() { return typeid(E); }
    static void Write(const std::any& value, Writer& writer) {
        const E* held = Held<E>(value);
        const E result = held != nullptr ? *held : E{};
        if (result != E{}) {
            wire::Codec<wire::Enum<E>>::Write(writer, 1, result);
        }
    }
    static std::any Read(std::any value, Reader& reader) {
        E result = StartFrom<E>(value);
        while (reader.next()) {
            if (reader.tag() == 1) {
                wire::Codec<wire::Enum<E>>::Read(reader, result);
            } else {
                reader.skip();
            }
        }
        return result;
    }
};

// The list of strings of the attribute key files, as their message or as the bare list.
struct StringList {
    using List = std::vector<std::string>;
    static const std::type_info& Type() { return typeid(SM::AttributeKeyList); }
    static void Write(const std::any& value, Writer& writer) {
        if (const auto* list = std::any_cast<List>(&value)) {
            wire::WriteMessage(writer, SM::AttributeKeyList{*list});
            return;
        }
        if (const auto* held = Held<SM::AttributeKeyList>(value)) {
            wire::WriteMessage(writer, *held);
        }
    }
    static std::any Read(std::any value, Reader& reader) {
        if (auto* list = std::any_cast<List>(&value)) {
            SM::AttributeKeyList result{std::move(*list)};
            wire::ReadMessage(reader, result);
            return std::move(result.Keys);
        }
        auto result = StartFrom<SM::AttributeKeyList>(value);
        wire::ReadMessage(reader, result);
        return result;
    }
};

// One entry of a pair-list map, the key in field 1 and the value in field 2, as the map fields write
// and read them.
template <class KeyCodec, class ValueCodec, class K, class V>
struct Entry {
    using Pair = std::pair<K, V>;
    static const std::type_info& Type() { return typeid(Pair); }
    static void Write(const std::any& value, Writer& writer) {
        const Pair* held = Held<Pair>(value);
        const Pair entry = held != nullptr ? *held : Pair{};
        wire::Codec<KeyCodec>::Write(writer, 1, entry.first);
        wire::WriteEntryValue<ValueCodec>(writer, entry.second);
    }
    static std::any Read(std::any value, Reader& reader) {
        Pair entry = StartFrom<Pair>(value);
        bool hasKey = false;
        while (reader.next()) {
            if (reader.tag() == 1) {
                wire::Codec<KeyCodec>::Read(reader, entry.first);
                hasKey = true;
            } else if (reader.tag() == 2) {
                wire::ReadEntryValue<ValueCodec>(reader, entry.second);
            } else {
                reader.skip();
            }
        }
        if (std::is_same_v<KeyCodec, wire::String> && !hasKey) {
            wire::Fail("Map entry has no key");
        }
        return entry;
    }
};

template <class R>
KeyRoutine Routine() {
    return {&R::Type(), &R::Write, &R::Read};
}

using StringIdMessage = wire::Message<SM::StringIdentifier>;

const std::array<KeyRoutine, KeyCount>& Routines() {
    static const auto routines = [] {
        std::array<KeyRoutine, KeyCount> r{};
        r[0] = Routine<Message<SM::ProceduralPartInfo>>();
        r[1] = Routine<Message<SM::MeshPartInfo>>();
        r[2] = Routine<Message<PGS::ProceduralLine>>();
        r[3] = Routine<Message<PGS::ProceduralBox>>();
        r[4] = Routine<Message<PGS::ProceduralCone>>();
        r[5] = Routine<Message<PGS::ProceduralCylinder>>();
        r[6] = Routine<Message<PGS::ProceduralEccentricCircularCone>>();
        r[7] = Routine<Message<PGS::ProceduralEccentricRectangularPrism>>();
        r[8] = Routine<Message<PGS::ProceduralEccentricTransitionElement>>();
        r[9] = Routine<Message<PGS::ProceduralExtrudedSolid>>();
        r[10] = Routine<Message<PGS::ProceduralHexagonalSolid>>();
        r[11] = Routine<Message<PGS::ProceduralOctagonalSolid>>();
        r[12] = Routine<Message<PGS::ProceduralPolygonObject>>();
        r[13] = Routine<Message<PGS::ProceduralRectangularTorus>>();
        r[14] = Routine<Message<PGS::ProceduralRotationalSolid>>();
        r[15] = Routine<Message<PGS::ProceduralSphere>>();
        r[16] = Routine<Message<PGS::ProceduralSphericalSegment>>();
        r[17] = Routine<Message<PGS::ProceduralTorus>>();
        r[18] = Routine<Message<PGS::ProceduralTransitionElement>>();
        r[19] = Routine<Message<PGS::ProceduralTriangularSolid>>();
        r[20] = Routine<Message<PGS::ProceduralTruncatedRectangularPrism>>();
        r[21] = Routine<Message<PGS::ProceduralDetectionCircles>>();
        r[22] = Routine<Message<EF::DownloadChunk>>();
        r[23] = Routine<Message<EF::HttpRequestMessage>>();
        r[24] = Routine<Message<EF::DownloadSummary>>();
        r[25] = Routine<Message<EF::QzrcExport::QzrcShapeDefintionExport>>();
        r[26] = Routine<Message<EF::QzrcExport::QzrcExportStatistics>>();
        r[27] = Routine<Message<EF::AvailabilityTest::TestMessage>>();
        r[28] = Routine<Message<EF::AvailabilityTest::TestResult>>();
        r[29] = Routine<Message<SM::AttributeLookupGroupContainer>>();
        r[30] = Routine<Message<SM::AttributeSetContainer>>();
        r[31] = Routine<Message<SM::AttributeSetMapping>>();
        r[32] = Routine<Message<SM::AttributeSetCollection>>();
        r[33] = Routine<Message<SM::AttributeSetRepresentation>>();
        r[34] = Routine<Message<SM::AttributeStringStore>>();
        r[35] = Routine<Message<SM::AttributeLookupGroupMapping>>();
        r[36] = Routine<Message<SM::DocumentSearchIndex>>();
        r[37] = Routine<Message<SM::DocumentSearchIndexEntry>>();
        r[38] = Routine<Message<SM::SorviPidDrawingObjectMapping>>();
        r[39] = Routine<Message<SM::LinkData>>();
        r[40] = Routine<Message<SM::LinkMapping>>();
        r[41] = Routine<Message<SM::AttributeLookupGroupCollection>>();
        r[42] = Routine<Message<SM::TextureCollection>>();
        r[43] = Routine<Message<SM::Texture>>();
        r[44] = Routine<Message<SM::ExifData>>();
        r[45] = Routine<Message<SM::Picture>>();
        r[46] = Routine<Message<SM::Panorama>>();
        r[47] = Routine<Message<SM::PicturesCollection>>();
        r[48] = Routine<Message<SM::PanoramaCollection>>();
        r[49] = Routine<ValueMessage<SM::StringIdentifier>>();
        r[50] = Routine<Message<SM::TextureFrame>>();
        r[51] = Routine<Message<SM::TextureInfo>>();
        r[52] = Routine<Message<SM::TextureFrameCollection>>();
        r[53] = Routine<Message<SM::TextureInfoCollection>>();
        r[54] = Routine<Message<SM::TextureLodInfo>>();
        r[55] = Routine<ValueMessage<SM::Vector2D>>();
        r[56] = Routine<Message<SM::PidGraphicObjectMapping>>();
        r[57] = Routine<ValueMessage<SM::MeshLodInfo>>();
        r[58] = Routine<Abstract<SM::BasePartInfo>>();
        r[59] = Routine<ValueMessage<SM::ProceduralLodInfo>>();
        r[60] = Routine<Message<SM::DrawingElement>>();
        r[61] = Routine<Message<SM::DrawingObjectMapping>>();
        r[62] = Routine<ValueMessage<SM::CachedMeshObject>>();
        r[63] = Routine<ValueMessage<SM::MaterialColor>>();
        r[64] = Routine<Message<SM::ProceduralCollection>>();
        r[65] = Routine<Message<SM::MeshCollection>>();
        r[66] = Routine<Message<SM::ProceduralObject>>();
        r[67] = Routine<Message<SM::MeshObject>>();
        r[68] = Routine<Message<SM::ObjectInfo>>();
        r[69] = Routine<Message<SM::AttributeLookupGroup>>();
        r[70] = Routine<ValueMessage<SM::BoundsD>>();
        r[71] = Routine<Message<SM::ModelInfo>>();
        r[72] = Routine<Message<SM::ObjectGuidStore>>();
        r[73] = Routine<Message<SM::ProjectInfo>>();
        r[74] = Routine<Message<SM::SessionInfo>>();
        r[75] = Routine<ValueMessage<SM::Vector3D>>();
        r[76] = Routine<Abstract<PGS::ProceduralBase>>();
        r[77] = Routine<Abstract<EF::MessageBase>>();
        r[78] = Routine<StringList>();
        r[79] = Routine<Message<EF::MultipartFormDataContent>>();
        r[80] = Routine<ValueMessage<SM::CachedMeshObject::CachedVector3>>();
        r[81] = Routine<ValueMessage<SM::CachedMeshObject::CachedVector2>>();
        r[82] = Routine<ValueMessage<SM::CachedMeshObject::MeshIdentifier>>();
        r[83] =
            Routine<Entry<StringIdMessage, wire::Int32, SM::StringIdentifier, std::vector<std::int32_t>>>();
        r[84] = Routine<Entry<wire::Guid, wire::Int32, core::Guid, std::vector<std::int32_t>>>();
        // Both GUID to GUIDs maps share one form; they differ only in the list kind the schema names.
        r[85] = Routine<Entry<wire::Guid, wire::Guid, core::Guid, std::vector<core::Guid>>>();
        r[86] = Routine<EnumRoot<SM::LinkSource>>();
        r[87] = Routine<EnumRoot<SM::TextureProjectionType>>();
        r[88] = Routine<EnumRoot<SM::ViewType>>();
        r[89] = Routine<EnumRoot<SM::CubemapFace>>();
        r[90] = Routine<EnumRoot<SM::TextureType>>();
        r[91] = Routine<EnumRoot<SM::ImageFileFormat>>();
        r[92] = Routine<Entry<wire::Guid, wire::Guid, core::Guid, std::vector<core::Guid>>>();
        r[93] = Routine<Entry<wire::Guid, wire::String, core::Guid, std::optional<std::string>>>();
        r[94] =
            Routine<Entry<StringIdMessage, StringIdMessage, SM::StringIdentifier, SM::StringIdentifier>>();
        r[95] = Routine<Entry<wire::Int32, wire::String, std::int32_t, std::optional<std::string>>>();
        r[96] = Routine<EnumRoot<SM::WebViewerCommonViewsMode>>();
        r[98] = Routine<Entry<wire::String, wire::String, std::string, std::vector<std::string>>>();
        return r;
    }();
    return routines;
}

// The base key of the subtype keys 0 to 28.
int BaseKeyOf(int subtypeKey) {
    if (subtypeKey <= 1) {
        return 58;
    }
    return subtypeKey <= 21 ? 76 : 77;
}

const KeyRoutine* RoutineOf(int key) {
    if (key < 0 || key >= KeyCount) {
        return nullptr;
    }
    const auto& routine = Routines()[static_cast<std::size_t>(key)];
    return routine.Write != nullptr ? &routine : nullptr;
}

}  // namespace

int MeshSerializer::GetKeyImpl(const std::type_info& type) {
    static const auto table = [] {
        std::unordered_map<std::type_index, int> keys;
        keys.reserve(KeyCount);
        const auto& routines = Routines();
        // Subtypes map to the key of their base, so that the base's routine writes the subtype field.
        for (int key = 0; key <= 28; ++key) {
            keys.emplace(*routines[static_cast<std::size_t>(key)].Type, BaseKeyOf(key));
        }
        // The later key wins where two keys share one type.
        for (int key = 29; key < KeyCount; ++key) {
            if (const auto* type = routines[static_cast<std::size_t>(key)].Type) {
                keys.insert_or_assign(*type, key);
            }
        }
        keys.emplace(typeid(std::vector<std::string>), 78);
        return keys;
    }();
    const auto it = table.find(std::type_index(type));
    return it == table.end() ? -1 : it->second;
}

void MeshSerializer::Serialize(int key, const std::any& value,
                               protozero::basic_pbf_writer<std::string>& writer) {
    if (const auto* routine = RoutineOf(key)) {
        routine->Write(value, writer);
    }
}

std::any MeshSerializer::Deserialize(int key, std::any value, protozero::pbf_reader& reader) {
    const auto* routine = RoutineOf(key);
    if (routine == nullptr) {
        return {};
    }
    try {
        Reader wireReader(reader.data());
        std::any result = routine->Read(std::move(value), wireReader);
        reader = protozero::pbf_reader(wireReader.data());
        return result;
    } catch (const protozero::exception& error) {
        wire::Fail(std::string("Malformed message: ") + error.what());
    }
}

}  // namespace qzr::model
