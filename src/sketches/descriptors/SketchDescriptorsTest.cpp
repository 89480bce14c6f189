/*
 * Checks sketch records by building them, passing them through the JSON reader and writer, and
 * comparing what comes back. Kinds supplies filled sample records, which FillCommon gives their
 * shared members; the round trip and copy checks run over that list, while the other tests build
 * small records or JSON texts of their own. Serialising does not convert conventions, so the tests
 * call ChangeToEngineeringSystem and ChangeToSceneSystem themselves where axes matter. The
 * remaining tests cover the binding from type numbers to record classes, the replacement of
 * retired records after reading, and the item class a record requests, which RecordingCreator
 * notes down without building anything.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "sketches/descriptors/DeprecatedSketchItems.h"
#include "sketches/descriptors/SketchDescriptors.h"
#include "sketches/descriptors/SketchJson.h"

namespace qzr::sketches::descriptors {
namespace {

using core::OrderedJson;
using T = SketchItemType;

// The text is lower case with hyphens and no braces because a later test compares the written
// ObjectId with it literally.
const core::Guid kId = core::Guid::Parse("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9");
const core::Guid kOther = core::Guid::Parse("ffeeddcc-bbaa-9988-7766-554433221100");

// Sets the ten base members to values other than their defaults, so a member lost in reading
// changes the second text. The type must be one that the reader binds to the record's own class,
// since the reader chooses the class from the number alone.
void FillCommon(BaseDescriptor& d, T type) {
    d.Type = type;
    d.ObjectId = kId;
    // The quotes inside the name have to be escaped in the JSON text and restored on reading.
    d.Name = "Item \"A\"";
    d.Position = math::Vector3D(1.5, -2.25, 3.0);
    d.Rotation = math::Vector3D(0.0, 90.0, 45.0);
    // An alpha of 128/255 is exactly the byte 80 in hex, so the colour text #FF000080 holds it
    // without rounding to another step.
    d.Color = math::types::Color(1.0F, 0.0F, 0.0F, 128.0F / 255.0F);
    d.Deactivated = true;
    d.ColorChanged = true;
    d.DynamicProperties["Weight"] = "12 kg";
    // The name is present with an absent value, which is written as null; this differs from having
    // no such attribute.
    d.DynamicProperties["Angle"] = std::nullopt;
    d.LaserscanClippingMode = LaserscanClippingMode::ClipOutside;
}

struct KindCase {
    const char* name;
    std::function<std::shared_ptr<BaseDescriptor>()> make;
};

// Each entry holds a function rather than a record, so a call to make yields a fresh record tree
// and a conversion in one check cannot leak into another.
std::vector<KindCase> Kinds() {
    return {
        {"Box",
         [] {
             auto d = std::make_shared<BoxDescriptor>();
             FillCommon(*d, T::Slab);
             d->LengthX = 1.25;
             d->LengthY = 0.1;
             d->LengthZ = 7.0;
             return d;
         }},
        {"Cylinder",
         [] {
             auto d = std::make_shared<CylinderDescriptor>();
             FillCommon(*d, T::EquipmentVertical);
             d->Diameter = 0.75;
             d->Length = 2.5;
             return d;
         }},
        {"Sphere",
         [] {
             auto d = std::make_shared<SphereDescriptor>();
             FillCommon(*d, T::Sphere);
             // Widening 0.1F gives the double 0.10000000149011612, which needs 17 significant
             // digits in the text; writing 0.1 would name a different double.
             d->Diameter = static_cast<double>(0.1F);
             return d;
         }},
        {"Steel",
         [] {
             auto d = std::make_shared<SteelDescriptor>();
             FillCommon(*d, T::Brace);
             d->Profile = SteelProfiles::HEB800;
             d->Length = 3.0;
             return d;
         }},
        {"ParametricSymbol",
         [] {
             auto d = std::make_shared<ParametricSymbolDescriptor>();
             FillCommon(*d, T::ParametricSymbol);
             d->ExcelPath = "Symbols/Valve.xlsx";
             d->UsedVariant = "DN 50";
             return d;
         }},
        {"Platform",
         [] {
             auto d = std::make_shared<PlatformDescriptor>();
             FillCommon(*d, T::Platform);
             d->Columns = 3;
             d->Rows = 4;
             d->Profile = SteelProfiles::HEB300;
             d->Locked = true;
             // The child gets the same ObjectId as its platform, because FillCommon uses kId for
             // both. Reading and writing keep list order and do not need the ids to be unique.
             auto column = std::make_shared<SteelDescriptor>();
             FillCommon(*column, T::Column);
             d->ChildItems = DescriptorList{column};
             return d;
         }},
        {"Container",
         [] {
             auto d = std::make_shared<ContainerDescriptor>();
             FillCommon(*d, T::Container);
             // Two levels of nesting, with a leaf beside the inner container, so that reading has
             // to choose a class per child and recurse.
             auto inner = std::make_shared<ContainerDescriptor>();
             FillCommon(*inner, T::Container);
             auto box = std::make_shared<BoxDescriptor>();
             FillCommon(*box, T::Cube);
             inner->ChildItems = DescriptorList{box};
             auto sphere = std::make_shared<SphereDescriptor>();
             FillCommon(*sphere, T::Sphere);
             d->ChildItems = DescriptorList{inner, sphere};
             return d;
         }},
        {"EmptyContainer",
         [] {
             auto d = std::make_shared<ContainerDescriptor>();
             // ChildItems stays absent, which is a state of its own and not the same as an empty
             // list.
             FillCommon(*d, T::SketchSelectionContainer);
             return d;
         }},
        {"ScaffoldingRun",
         [] {
             auto d = std::make_shared<SymbolScaffoldingRunDescriptor>();
             FillCommon(*d, T::SymbolScaffold);
             d->Length = 4.0F;
             d->Height = 2.0F;
             d->Width = 0.7F;
             d->Metric = true;
             d->VariantName = "Facade";
             return d;
         }},
        {"CustomObj",
         [] {
             auto d = std::make_shared<CustomObjDescriptor>();
             FillCommon(*d, T::CustomObj);
             d->Scale = math::types::Vector3(1.0F, -1.0F, 0.5F);
             d->Source = CustomObjSource::Dialog;
             d->Path = "customObj_0.obj";
             // The larger GUID comes first, so a reader or writer that sorted the list would not
             // go unnoticed by a comparison with this order.
             d->SelectedElements = {kOther, kId};
             d->Clone = true;
             d->ShowSourceObject = true;
             return d;
         }},
        {"ConvertedObj",
         [] {
             auto d = std::make_shared<ConvertedObjDescriptor>();
             FillCommon(*d, T::ConvertedObj);
             d->Source = CustomObjSource::Selection;
             // ObjCommands, MtlCommands and Path are left absent, so their nulls have to read back
             // as absent values.
             d->ObjectUids = std::vector<core::Guid>{kOther};
             return d;
         }},
        {"PipingSnapshot",
         [] {
             auto d = std::make_shared<SketchPipingSystemSnapshot>();
             // The constructor has already set this type; FillCommon assigns the same one again.
             // Passing another type here would make the reader create a different class.
             FillCommon(*d, T::PipingSystem);
             // The routing data is carried as raw JSON, so nested names, their order and the empty
             // array have to come through unchanged.
             d->RoutingData = OrderedJson::parse(R"({"Nodes":[{"Id":"a"}],"Sections":[]})");
             return d;
         }},
        {"HvacSnapshot",
         [] {
             auto d = std::make_shared<SketchHvacSystemSnapshot>();
             FillCommon(*d, T::HvacSystem);
             return d;
         }},
        {"CablewaysSnapshot",
         [] {
             auto d = std::make_shared<SketchCablewaysSystemSnapshot>();
             FillCommon(*d, T::CablewaysSystem);
             return d;
         }},
    };
}

// Compares texts rather than members, so it covers just what a class lists in VisitJsonFields. A
// new member that is missing from that list would be lost in files and still pass here.
TEST(SketchDescriptorsTest, EveryKindReadsBackAsTheSameClassWithTheSameMembers) {
    for (const auto& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        const auto original = kind.make();
        const std::string text = SerializeDescriptor(*original);
        const auto read = DeserializeDescriptor(text);
        ASSERT_TRUE(read);
        const auto& readRecord = *read;
        const auto& originalRecord = *original;
        // Applied to a reference to a polymorphic class, typeid gives the dynamic class, so a
        // BoxDescriptor read back as some other record is caught even where the texts agree.
        EXPECT_EQ(typeid(readRecord), typeid(originalRecord));
        EXPECT_EQ(SerializeDescriptor(*read), text);
        // The copy is as deep as the record: changing it leaves the original alone.
        const auto copy = original->Copy();
        EXPECT_EQ(SerializeDescriptor(*copy), text);
        // For containers the conversion descends into ChildItems. If the copy shared its child
        // pointers, the children of the original would have their y and z exchanged too, and its
        // text would change.
        copy->ChangeToEngineeringSystem();
        EXPECT_EQ(SerializeDescriptor(*original), text);
    }
}

// The order follows from the VisitJsonFields bodies: a derived class visits its own members and
// then calls the visitor of its base. Moving that call changes the written order, though readers
// do not depend on it.
TEST(SketchDescriptorsTest, RecordsAreWrittenFieldsFirstMostDerivedFirstInTheFileForms) {
    auto box = std::make_shared<BoxDescriptor>();
    FillCommon(*box, T::Cube);
    box->LengthX = 2.0;
    const OrderedJson json = DescriptorToJson(*box);
    std::vector<std::string> names;
    // Iteration gives the members in the order they were inserted, which is the order in the file.
    for (const auto& [name, value] : json.items()) {
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"LengthX", "LengthY", "LengthZ", "Type", "ObjectId", "Name",
                                               "Position", "Rotation", "Color", "Deactivated", "ColorChanged",
                                               "DynamicProperties", "LaserscanClippingMode"}));
    // Enums are written as their numbers, not their names, so renumbering a member changes the
    // meaning of existing files.
    EXPECT_EQ(json["Type"], 100);
    EXPECT_EQ(json["ObjectId"], "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9");
    // The digits are red, green, blue, alpha: 1.0 gives FF, 0.0 gives 00 and 128/255 gives 80.
    EXPECT_EQ(json["Color"], "#FF000080");
    EXPECT_EQ(json["LaserscanClippingMode"], 3);
    // Whole doubles keep a fraction, so 3.0 is not written as 3. The member names are upper case
    // here, while Scale below uses lower case.
    EXPECT_EQ(json["Position"].dump(), R"({"X":1.5,"Y":-2.25,"Z":3.0})");
    EXPECT_EQ(json["LengthX"].dump(), "2.0");
    EXPECT_TRUE(json["DynamicProperties"]["Angle"].is_null());

    ConvertedObjDescriptor converted;
    converted.Type = T::ConvertedObj;
    names.clear();
    const OrderedJson convertedJson = DescriptorToJson(converted);
    for (const auto& [name, value] : convertedJson.items()) {
        names.push_back(name);
    }
    // CustomObjDescriptorBase splits its visitor in two so that the derived members can go
    // between: Scale and Source, then the three of the converted record, then the four from Path
    // to ShowSourceObject, which makes nine.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 9),
              (std::vector<std::string>{"Scale", "Source", "ObjectUids", "ObjCommands", "MtlCommands", "Path",
                                        "SelectedElements", "Clone", "ShowSourceObject"}));
    EXPECT_TRUE(convertedJson["ObjCommands"].is_null());
    EXPECT_EQ(convertedJson["Scale"].dump(), R"({"x":1.0,"y":1.0,"z":1.0})");

    PlatformDescriptor platform;
    names.clear();
    const OrderedJson platformJson = DescriptorToJson(platform);
    for (const auto& [name, value] : platformJson.items()) {
        names.push_back(name);
    }
    // Three members of the platform, two of the container base, then Type as the first of the
    // common ones. The record still has the type None, which the writer accepts.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 6),
              (std::vector<std::string>{"Columns", "Rows", "Profile", "ChildItems", "Locked", "Type"}));
}

TEST(SketchDescriptorsTest, ABoxIsWrittenWithItsUpExtentLastAndReadBackUpright) {
    BoxDescriptor box;
    box.Type = T::Cube;
    box.LengthX = 1.0;
    box.LengthY = 2.0;
    box.LengthZ = 5.0;
    // The lengths 1, 2, 5 become 1, 5, 2: the up edge is LengthY in the scene and LengthZ in
    // engineering conventions.
    box.ChangeToEngineeringSystem();
    const auto json = DescriptorToJson(box);
    EXPECT_EQ(json["LengthY"], 5.0);
    EXPECT_EQ(json["LengthZ"], 2.0);
    auto read = DescriptorFromJson(json);
    // Reading leaves the record in file conventions. Without this call the box would lie on its
    // side, with 5.0 as its up edge.
    read->ChangeToSceneSystem();
    const auto& back = dynamic_cast<const BoxDescriptor&>(*read);
    EXPECT_EQ(back.LengthY, 2.0);
    EXPECT_EQ(back.LengthZ, 5.0);
}

TEST(SketchDescriptorsTest, ContainersConvertEveryChildAtEveryDepthAndBack) {
    auto cube = std::make_shared<BoxDescriptor>();
    cube->Type = T::Cube;
    cube->Position = math::Vector3D(1.0, 2.0, 3.0);
    cube->Rotation = math::Vector3D(0.0, 90.0, 0.0);
    cube->LengthY = 2.0;
    cube->LengthZ = 5.0;
    auto inner = std::make_shared<ContainerDescriptor>();
    inner->Type = T::Container;
    inner->Position = math::Vector3D(4.0, 5.0, 6.0);
    // The lists hold shared pointers, so the test can watch cube and inner through its own
    // variables while only outer is converted.
    inner->ChildItems = DescriptorList{cube};
    ContainerDescriptor outer;
    outer.Type = T::Container;
    outer.ChildItems = DescriptorList{inner};

    // A single call on the outermost record is enough. Converting a child separately as well would
    // exchange its axes twice and put it back into scene conventions.
    outer.ChangeToEngineeringSystem();
    // Engineering positions have y and z exchanged (no model translation here).
    EXPECT_NEAR(inner->Position.Y, 6.0, 1e-6);
    EXPECT_NEAR(inner->Position.Z, 5.0, 1e-6);
    // The cube goes from (1, 2, 3) to (1, 3, 2). The inner container's (4, 5, 6) plays no part,
    // because children hold absolute positions.
    EXPECT_NEAR(cube->Position.Y, 3.0, 1e-6);
    EXPECT_NEAR(cube->Position.Z, 2.0, 1e-6);
    EXPECT_EQ(cube->LengthY, 5.0);

    outer.ChangeToSceneSystem();
    EXPECT_NEAR(cube->Position.Y, 2.0, 1e-6);
    EXPECT_NEAR(cube->Position.Z, 3.0, 1e-6);
    EXPECT_NEAR(cube->Rotation.Y, 90.0, 1e-3);
    EXPECT_EQ(cube->LengthY, 2.0);
    EXPECT_NEAR(inner->Position.Y, 5.0, 1e-6);
}

TEST(SketchDescriptorsTest, ReadersMatchNamesInOtherCaseAndKeepAttributeNamesCaseBlind) {
    // Mixes lower-case member names, integers where doubles are stored, attribute values that are
    // not texts, and an unknown member, which is skipped. Type keeps its exact spelling, since
    // that name alone is matched with regard to case, as the failing read of "type" further down
    // shows.
    const auto read = DeserializeDescriptor(R"({"Type":1050,"position":{"x":1,"y":2,"Z":3},
        "diameter":0.5,"DynamicProperties":{"Weight":"12 kg","Count":3,"Flag":true},"Unknown":[1,2]})");
    // The cast to a reference throws if the number 1050 was bound to another class, which fails
    // the test before the members are looked at.
    const auto& sphere = dynamic_cast<const SphereDescriptor&>(*read);
    EXPECT_EQ(sphere.Position.X, 1.0);
    EXPECT_EQ(sphere.Position.Y, 2.0);
    EXPECT_EQ(sphere.Position.Z, 3.0);
    EXPECT_EQ(sphere.Diameter, 0.5);
    ASSERT_TRUE(sphere.DynamicProperties.contains("weight"));
    EXPECT_EQ(sphere.DynamicProperties.at("WEIGHT"), "12 kg");
    // Numbers and booleans among the attributes are turned into their JSON text, as the map stores
    // nothing but texts or absent values.
    EXPECT_EQ(sphere.DynamicProperties.at("count"), "3");
    EXPECT_EQ(sphere.DynamicProperties.at("flag"), "true");
    // Missing members keep their defaults.
    EXPECT_EQ(sphere.Name, "");
    EXPECT_TRUE(sphere.ObjectId.IsEmpty());
    EXPECT_EQ(sphere.LaserscanClippingMode, LaserscanClippingMode::Ignore);
}

// A colour that cannot be understood does not fail the read. It becomes black with alpha 1, which
// differs from the record's default alpha of 0, so the fallback can be told from a colour that was
// never read.
TEST(SketchDescriptorsTest, ColourTextsReadAsTheirChannelsAndAnythingElseAsOpaqueBlack) {
    struct Case {
        const char* text;
        float r, g, b, a;
    };
    // Eight digits carry alpha, six digits mean opaque, and the leading hash is optional. Five
    // digits, a word or a bare number fall back to opaque black.
    const Case cases[] = {
        {"\"#FF000080\"", 1.0F, 0.0F, 0.0F, 128.0F / 255.0F},
        {"\"00FF00\"", 0.0F, 1.0F, 0.0F, 1.0F},
        {"\"#00FF0\"", 0.0F, 0.0F, 0.0F, 1.0F},
        {"\"red\"", 0.0F, 0.0F, 0.0F, 1.0F},
        {"17", 0.0F, 0.0F, 0.0F, 1.0F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case brings its own JSON quotes, so the last one puts the number 17 into the
        // document instead of a text.
        const auto read = DeserializeDescriptor(std::string(R"({"Type":100,"Color":)") + c.text + "}");
        EXPECT_NEAR(read->Color.r, c.r, 1e-6);
        EXPECT_NEAR(read->Color.g, c.g, 1e-6);
        EXPECT_NEAR(read->Color.b, c.b, 1e-6);
        EXPECT_NEAR(read->Color.a, c.a, 1e-5);
    }
}

TEST(SketchDescriptorsTest, RecordsThatNameNoClassFailTheRead) {
    struct Case {
        const char* text;
        std::string message;
    };
    // The rows cover a Type name in the wrong case, two known types that have no record, a number
    // outside the enum, and a type whose binding holds no class.
    const Case cases[] = {
        {R"({"type":100})", "Error deserializing json - Type property missing in object: "},
        {R"({"Type":400})", "Abstract types do not have a binding: PipingNode"},
        {R"({"Type":9998})", "Abstract types do not have a binding: ProxyCube"},
        {R"({"Type":12345})", "No descriptor binding for the SketchItemType 12345"},
        {R"({"Type":3000})", "No class is bound to the type 3000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            DeserializeDescriptor(c.text);
            ADD_FAILURE() << "read";
        } catch (const base::Error& e) {
            // Only the start of the message is compared, since the first message goes on after its
            // colon. An exception of another family is not caught here and fails the test.
            EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message);
        }
    }
    // The same holds for a child of a container.
    EXPECT_THROW(DeserializeDescriptor(R"({"Type":3002,"ChildItems":[{"Type":400}]})"), base::ArgumentError);
}

TEST(SketchDescriptorsTest, TheBindingCoversEveryTypeOnce) {
    SketchItemTypeToDescriptorBinding binding;
    // Adding a SketchItemType means either binding it or ignoring it, which moves one of the two
    // counts in this test.
    EXPECT_EQ(binding.BoundCount(), 22U);
    int ignored = 0;
    for (const auto& member : EnumNames(SketchItemType{})) {
        ignored += binding.IsIgnored(static_cast<T>(member.value)) ? 1 : 0;
    }
    EXPECT_EQ(ignored, 21);
    EXPECT_EQ(binding.GetBinding(T::Beam)->Name(), core::TypeName<SteelDescriptor>());
    EXPECT_EQ(binding.GetBinding(T::SketchSelectionContainer)->Name(), core::TypeName<ContainerDescriptor>());
    // Callers face three outcomes: null for Composite, an ArgumentError for Wall, and a
    // KeyNotFoundError for a number the binding does not know. The null has to be checked
    // separately because nothing is thrown.
    EXPECT_EQ(binding.GetBinding(T::Composite), nullptr);
    EXPECT_THROW(binding.GetBinding(T::Wall), base::ArgumentError);
    EXPECT_THROW(binding.GetBinding(static_cast<T>(7)), base::KeyNotFoundError);
}

TEST(SketchDescriptorsTest, RetiredRecordsAreReplacedOnlyAtTheTopLevel) {
    const auto run = DeserializeDescriptor(
        R"({"Type":224,"Length":4.0,"Height":2.0,"Width":9.0,"Color":"#336699FF","Name":"Run",
            "ObjectId":"0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9","ChildItems":[{"Type":100}],
            "DynamicProperties":{"Weight":"1"}})");
    // The replacement is a new record. The run's child has no place in it, as a BoxDescriptor has
    // no child list.
    const auto replaced = DeprecatedSketchItems::CheckDescriptor(run);
    const auto* box = dynamic_cast<const BoxDescriptor*>(replaced.get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Type, T::Cube);
    EXPECT_EQ(box->Name, "Scaffolding - Replacement");
    EXPECT_EQ(box->LengthX, 4.0);
    // Height goes to LengthY, the up edge in scene conventions. A ChangeToSceneSystem applied
    // after the replacement would exchange it with the width.
    EXPECT_EQ(box->LengthY, 2.0);
    // The width of 9.0 in the file is ignored; the cube gets 0.7F widened to a double.
    EXPECT_EQ(box->LengthZ, 0.699999988079071);
    // Alpha is replaced as well: FF in the file would be 1.0, but the cube gets 0.3, while blue
    // keeps its 99 hex, or 153/255.
    EXPECT_FLOAT_EQ(box->Color.a, 0.3F);
    EXPECT_FLOAT_EQ(box->Color.b, 0x99 / 255.0F);
    EXPECT_EQ(box->ObjectId, kId);
    EXPECT_EQ(box->DynamicProperties.at("weight"), "1");

    // Inside a container the run stays a scaffolding record, which makes a cube of its own.
    const auto container = DeserializeDescriptor(R"({"Type":3002,"ChildItems":[{"Type":225,"Length":4}]})");
    const auto checked = DeprecatedSketchItems::CheckDescriptor(container);
    // Compares pointers: a container comes back as the very same record, and its children are not
    // searched for retired ones.
    EXPECT_EQ(checked, container);
    const auto& child = *dynamic_cast<const ContainerDescriptor&>(*checked).ChildItems->at(0);
    EXPECT_NE(dynamic_cast<const SymbolScaffoldingRunDescriptor*>(&child), nullptr);

    const auto converted = DeserializeDescriptor(
        R"({"Type":10000,"Clone":true,"ShowSourceObject":false,"Path":"x.obj","Name":"Pump",
            "ObjectUids":["ffeeddcc-bbaa-9988-7766-554433221100"],"ObjCommands":null})");
    const auto custom = DeprecatedSketchItems::CheckDescriptor(converted);
    const auto* obj = dynamic_cast<const CustomObjDescriptor*>(custom.get());
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->Type, T::CustomObj);
    // The JSON names no Source, so the record read from it holds Unknown; the replacement sets
    // Selection.
    EXPECT_EQ(obj->Source, CustomObjSource::Selection);
    // The file says false, but the replacement turns it on. The path x.obj is dropped below, and
    // the item is defined by the former ObjectUids, now its SelectedElements.
    EXPECT_TRUE(obj->ShowSourceObject);
    EXPECT_TRUE(obj->Clone);
    EXPECT_FALSE(obj->Path);
    EXPECT_EQ(obj->Name, "Pump");
    EXPECT_EQ(obj->SelectedElements, std::vector<core::Guid>{kOther});

    const auto cube = DeserializeDescriptor(R"({"Type":100})");
    EXPECT_EQ(DeprecatedSketchItems::CheckDescriptor(cube), cube);
}

// Records which item class each record asks for.
class RecordingCreator final : public ISketchItemCreator {
public:
    // Returns null, so records must pass on a missing item without using it. LoadSystemSnapshot
    // keeps the base version, which does nothing.
    items::SketchItem* CreateSketchItem(SketchItemClass itemClass, const ISketchItemDescriptor&) override {
        asked.push_back(itemClass);
        return nullptr;
    }
    std::vector<SketchItemClass> asked;
};

TEST(SketchDescriptorsTest, EachRecordAsksForTheItemClassOfItsType) {
    using C = SketchItemClass;
    struct Case {
        T type;
        // The maker is kept apart from the type so that a class can be paired with a type it does
        // not stand for, such as a box with Sphere.
        std::function<std::shared_ptr<BaseDescriptor>()> make;
        std::optional<C> itemClass;  // none: refused
    };
    const auto box = [] { return std::make_shared<BoxDescriptor>(); };
    const auto container = [] { return std::make_shared<ContainerDescriptor>(); };
    const auto steel = [] { return std::make_shared<SteelDescriptor>(); };
    const auto scaffold = [] { return std::make_shared<SymbolScaffoldingRunDescriptor>(); };
    const Case cases[] = {
        {T::Cube, box, C::SketchCube},
        {T::GroundPlate, box, C::SketchSlab},
        {T::Slab, box, C::SketchSlab},
        {T::Sphere, box, std::nullopt},
        {T::EquipmentHorizontal, [] { return std::make_shared<CylinderDescriptor>(); }, C::SketchEquipment},
        {T::EquipmentVertical, [] { return std::make_shared<CylinderDescriptor>(); }, C::SketchEquipment},
        {T::Cube, [] { return std::make_shared<CylinderDescriptor>(); }, std::nullopt},
        {T::Sphere, [] { return std::make_shared<SphereDescriptor>(); }, C::SketchSphere},
        {T::Column, steel, C::SketchSteel},
        {T::Beam, steel, C::SketchSteel},
        {T::Brace, steel, C::SketchSteel},
        {T::Platform, steel, std::nullopt},
        {T::ParametricSymbol, [] { return std::make_shared<ParametricSymbolDescriptor>(); },
         C::SketchParametricSymbol},
        {T::Platform, [] { return std::make_shared<PlatformDescriptor>(); }, C::SketchPlatform},
        {T::SymbolScaffold, scaffold, C::SketchCube},
        {T::FacadeScaffoldingRun, scaffold, C::SketchCube},
        {T::BirdcageScaffoldingRun, scaffold, C::SketchCube},
        {T::CustomObj, [] { return std::make_shared<CustomObjDescriptor>(); }, C::SketchCustomOBJ},
        {T::ConvertedObj, [] { return std::make_shared<ConvertedObjDescriptor>(); }, C::SketchConvertedOBJ},
        {T::CustomObj, [] { return std::make_shared<ConvertedObjDescriptor>(); }, std::nullopt},
        {T::PipingSystemContainer, container, C::PipingSystemContainer},
        {T::PipingGroup, container, C::SketchPipingGroup},
        {T::Container, container, C::SketchItemContainer},
        {T::SketchSelectionContainer, container, C::SketchSelectionContainer},
        {T::Platform, container, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(items::ToString(c.type));
        auto descriptor = c.make();
        descriptor->Type = c.type;
        RecordingCreator creator;
        if (c.itemClass) {
            descriptor->CreateSketchItem(creator);
            // Equality with a one-element list also proves that the record asked exactly once.
            EXPECT_EQ(creator.asked, std::vector<C>{*c.itemClass});
        } else {
            EXPECT_THROW(descriptor->CreateSketchItem(creator), base::ArgumentOutOfRangeError);
            // The type is refused before the creator is called, so a wrong type never leaves a
            // half-made item behind.
            EXPECT_TRUE(creator.asked.empty());
        }
    }
    RecordingCreator creator;
    SimpleRoutingDescriptor routing;
    try {
        // No type is set, because this record refuses to build whatever its type is.
        routing.CreateSketchItem(creator);
        ADD_FAILURE() << "routing created an item";
    } catch (const base::NotImplementedError& e) {
        EXPECT_STREQ(e.what(), "Routing does not create items the regular way");
    }
    SketchPipingSystemSnapshot snapshot;
    // A snapshot yields no item even when it succeeds, so null here is not a failure; its items
    // come from the routing system that takes over the state.
    EXPECT_EQ(snapshot.CreateSketchItem(creator), nullptr);
    // The creator is shared with the routing record above, so this shows that neither of the two
    // asked for an item class.
    EXPECT_TRUE(creator.asked.empty());
}

}  // namespace
}  // namespace qzr::sketches::descriptors
