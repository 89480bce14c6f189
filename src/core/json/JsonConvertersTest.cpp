/*
 * Pins the exact JSON texts, the name matching and the errors of the value converters and the
 * creation converter. Record and the Item classes list their members in VisitJsonFields, and the
 * settings use that list for writing and for reading. AllConverters supplies the plain value
 * forms, and DrawingSettings adds the converter that picks an Item class by its key. Each test
 * builds its own settings, so the tests share no state and can run in any order.
 */
#include "core/json/JsonConverters.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/json/JsonCreationConverter.h"
#include "core/text/Value.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::core {
namespace {

using Json = core::OrderedJson;
using math::BoundsD;
using math::Vector3D;
using math::types::Color;
using math::types::Color32;

// BoundsDConverter finds the Vector3DConverter through these same settings, so dropping the latter
// from the list breaks both types.
JsonSerializerSettings AllConverters() {
    JsonSerializerSettings settings;
    settings.Converters = {std::make_shared<Vector3DConverter>(), std::make_shared<Vector2DConverter>(),
                           std::make_shared<BoundsDConverter>(),  std::make_shared<Vector3Converter>(),
                           std::make_shared<Vector2Converter>(),  std::make_shared<QuaternionConverter>(),
                           std::make_shared<BoundsConverter>(),   std::make_shared<Color32Converter>(),
                           std::make_shared<ColorConverter>()};
    return settings;
}

// Holds one member for most of the forms, with two optional ones to cover null in both directions.
struct Record {
    // The default is not zero, so the sparse read below can tell an untouched member from one
    // reset to zero.
    Vector3D Position{1, 2, 3};
    std::optional<Vector3D> Anchor;
    BoundsD Box;
    math::types::Vector3 Offset;
    math::types::Quaternion Rotation{0, 0, 0, 1};
    math::types::Bounds Area;
    Color32 Marker;
    std::optional<Color> Tint;
    template <class V>
    static void VisitJsonFields(V& v) {
        // The order of these calls is the order of the members in the written text, so moving one
        // changes the expected string.
        v("Position", &Record::Position);
        v("Anchor", &Record::Anchor);
        v("Box", &Record::Box);
        v("Offset", &Record::Offset);
        v("Rotation", &Record::Rotation);
        v("Area", &Record::Area);
        v("Marker", &Record::Marker);
        v("Tint", &Record::Tint);
    }
};

TEST(JsonConvertersTest, WritesTheSharedFormsInDeclarationOrder) {
    const auto settings = AllConverters();
    Record record;
    record.Position = {0.5, -2, 1e20};
    record.Box.SetBoundsFromMinAndMax({0, 0, 0}, {2, 4, 6});
    // 0.1F is not exactly 0.1: widened to double it would print as 0.10000000149011612. The
    // expected "x":0.1 therefore checks that floats are written in their short form.
    record.Offset = {0.1F, 2, 3};
    // The two arguments are centre and size, not corners, and they come back unchanged under
    // "center" and "size".
    record.Area = math::types::Bounds({1, 2, 3}, {2, 2, 2});
    record.Marker = Color32(255, 0, 16, 128);
    record.Tint = Color(1.0F, 0.5F, 0.0F, 1.0F);
    // Comparing the dumped text rather than parsed JSON also checks member order and number
    // format: -2 must appear as -2.0, and the unset Anchor as null instead of being left out.
    EXPECT_EQ(settings.ToJson(record).dump(),
              R"({"Position":{"X":0.5,"Y":-2.0,"Z":1e+20},"Anchor":null,)"
              R"("Box":{"Min":{"X":0.0,"Y":0.0,"Z":0.0},"Max":{"X":2.0,"Y":4.0,"Z":6.0}},)"
              R"("Offset":{"x":0.1,"y":2.0,"z":3.0},"Rotation":{"x":0.0,"y":0.0,"z":0.0,"w":1.0},)"
              R"("Area":{"center":{"x":1.0,"y":2.0,"z":3.0},"size":{"x":2.0,"y":2.0,"z":2.0}},)"
              R"("Marker":"#FF001080","Tint":"#FF8000FF"})");
}

TEST(JsonConvertersTest, ReadsBackWithCaseRulesAndNulls) {
    const auto settings = AllConverters();
    // Mixes the cases on purpose: "position" and "ANCHOR" must find the record's members, and
    // "min" and "MAX" those of the box, while "Offset" carries a "Y" that must not count.
    const auto record = settings.FromJson<Record>(Json::parse(
        R"({"position":{"x":4,"Y":5,"z":6},"ANCHOR":{"X":1,"Y":1,"Z":1},)"
        R"("Box":{"min":{"X":-1,"Y":-1,"Z":-1},"MAX":{"X":1,"Y":3,"Z":1}},)"
        R"("Offset":{"x":1.5,"Y":9,"z":2},"Rotation":{"x":0,"y":1,"z":0,"w":0},)"
        R"("Area":{"center":{"x":1,"y":1,"z":1},"size":{"x":4,"y":2,"z":2}},"Marker":"00ff00","Tint":null})"));
    EXPECT_EQ(record.Position, Vector3D(4, 5, 6));
    EXPECT_EQ(record.Anchor, Vector3D(1, 1, 1));
    EXPECT_EQ(record.Box.Min(), Vector3D(-1, -1, -1));
    EXPECT_EQ(record.Box.Max(), Vector3D(1, 3, 1));
    // The scene types match their names exactly: "Y" is not "y".
    EXPECT_EQ(record.Offset, math::types::Vector3(1.5F, 0.0F, 2.0F));
    EXPECT_EQ(record.Rotation.y, 1.0F);
    EXPECT_EQ(record.Area.size(), math::types::Vector3(4, 2, 2));
    // Six digits without "#" are accepted, and the absent alpha becomes 255.
    EXPECT_EQ(record.Marker, Color32(0, 255, 0, 255));
    EXPECT_FALSE(record.Tint.has_value());

    // Null for an optional vector is none; members the JSON lacks keep their defaults.
    const auto sparse = settings.FromJson<Record>(Json::parse(R"({"Anchor":null})"));
    EXPECT_FALSE(sparse.Anchor.has_value());
    EXPECT_EQ(sparse.Position, Vector3D(1, 2, 3));

    // Z is missing. A bare Vector3D has no way to say none, so the read has to throw.
    EXPECT_THROW(settings.FromJson<Vector3D>(Json::parse(R"({"X":1,"Y":2})")), base::FormatError);
}

TEST(JsonConvertersTest, ColourTexts) {
    const auto settings = AllConverters();
    struct Case {
        const char* json;
        Color32 expected;
    };
    // The first two are valid with and without "#". "#ABC" has too few digits, "#GG0000" has the
    // right length but G is no hex digit, and 12 is a JSON number instead of a text; these must
    // fall back to opaque black without throwing.
    const Case cases[] = {
        {R"("#0A0B0C")", {10, 11, 12, 255}},
        {R"("0a0b0c0d")", {10, 11, 12, 13}},
        {R"("#ABC")", {0, 0, 0, 255}},
        {R"("#GG0000")", {0, 0, 0, 255}},
        {"12", {0, 0, 0, 255}},
        {R"("")", {0, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(settings.FromJson<Color32>(Json::parse(c.json)), c.expected) << c.json;
        const Color read = settings.FromJson<Color>(Json::parse(c.json));
        // The float colour holds each channel divided by 255, and converting back must round to
        // the same byte: 10 / 255 is about 0.0392, and times 255 gives 10 again.
        EXPECT_EQ(Color32(read), c.expected) << c.json;
    }
    // 171 is 10 * 16 + 11, hence "AB"; small channels keep their leading zero.
    EXPECT_EQ(settings.ToJson(Color32(1, 2, 171, 255)), "#0102ABFF");
    // 0.5 * 255 = 127.5: halves go to the even 128.
    EXPECT_EQ(settings.ToJson(Color(0.5F, 2.0F, -1.0F, 1.0F)), "#80FF00FF");
    // Null is none only because the target is optional, which keeps it apart from the black given
    // for bad texts.
    EXPECT_EQ(settings.FromJson<std::optional<Color32>>(Json(nullptr)), std::nullopt);
}

TEST(JsonConvertersTest, BoundsDNeedsTheVectorConverter) {
    JsonSerializerSettings settings;
    settings.Converters = {std::make_shared<BoundsDConverter>()};
    // A try block is used instead of EXPECT_THROW because the message itself is compared.
    try {
        (void)settings.ToJson(BoundsD());
        // FAIL records a fatal failure and returns from the test, so a write that does not throw
        // cannot pass unnoticed.
        FAIL();
    } catch (const base::Error& e) {
        EXPECT_STREQ(e.what(), "Vector3D serializer missing");
    }
    EXPECT_THROW(settings.FromJson<BoundsD>(Json::parse(R"({"Min":null,"Max":null})")), base::Error);
}

// A small class hierarchy chosen by "Type".
enum class ItemType { Line = 0, Circle = 1, Text = 2 };
// Text has a name here but no class in ItemBindings; the last test depends on that gap.
constexpr std::array<EnumName, 3> kItemTypeNames{{{0, "Line"}, {1, "Circle"}, {2, "Text"}}};
// The argument only selects the overload by its type. The span refers to an array of static
// lifetime, so it stays valid after the return.
std::span<const EnumName> EnumNames(ItemType) {
    return kItemTypeNames;
}

// The abstract base that Drawing stores by pointer. Its virtual functions also make the
// dynamic_cast checks in the tests possible.
struct Item {
    virtual ~Item() = default;
    ItemType Type = ItemType::Line;
    std::string Name;
    template <class V>
    static void VisitJsonFields(V& v) {
        v("Type", &Item::Type);
        v("Name", &Item::Name);
    }
    // VisitJsonFields is static and cannot be dispatched through an Item pointer, so this virtual
    // call lets each object write the members of its own class.
    virtual void WriteJson(Json& out, const JsonSerializerSettings& settings) const = 0;
};

struct LineItem : Item {
    // Type belongs to the base, so it cannot stand in this constructor's initialiser list and is
    // assigned in the body.
    LineItem() { Type = ItemType::Line; }
    Vector3D End{1, 1, 1};
    template <class V>
    static void VisitJsonFields(V& v) {
        // The base members go first, which puts Type and Name ahead of End in the written object.
        Item::VisitJsonFields(v);
        v("End", &LineItem::End);
    }
    void WriteJson(Json& out, const JsonSerializerSettings& settings) const override {
        // Here *this has the static type LineItem, so the field list with End is used. The same
        // call placed in Item would write only Type and Name.
        settings.WriteFields(*this, out);
    }
};

struct CircleItem : Item {
    CircleItem() { Type = ItemType::Circle; }
    // The test that reads an object without a Radius expects this default.
    double Radius = 2.5;
    template <class V>
    static void VisitJsonFields(V& v) {
        Item::VisitJsonFields(v);
        v("Radius", &CircleItem::Radius);
    }
    void WriteJson(Json& out, const JsonSerializerSettings& settings) const override {
        settings.WriteFields(*this, out);
    }
};

// Maps each key to the class to create; a key without a Bind call cannot be read.
class ItemBindings final : public BindingTable<ItemType> {
public:
    ItemBindings() {
        Bind(ItemType::Line, TypeBinding::Of<LineItem, Item>("LineItem"));
        Bind(ItemType::Circle, TypeBinding::Of<CircleItem, Item>("CircleItem"));
    }
};

struct Drawing {
    // The element type has to be shared_ptr<Item>, the type that JsonCreationConverter<Item,
    // ItemType> reads.
    std::vector<std::shared_ptr<Item>> Items;
    template <class V>
    static void VisitJsonFields(V& v) {
        v("Items", &Drawing::Items);
    }
};

JsonSerializerSettings DrawingSettings() {
    auto settings = AllConverters();
    // This converter reports that it cannot write, so adding it changes reading only and items are
    // still written through WriteJson.
    settings.Converters.push_back(
        std::make_shared<JsonCreationConverter<Item, ItemType>>(std::make_shared<ItemBindings>()));
    return settings;
}

TEST(JsonCreationConverterTest, PicksTheClassByTypeAndWritesTheObjectsOwnMembers) {
    const auto settings = DrawingSettings();
    Drawing drawing;
    auto circle = std::make_shared<CircleItem>();
    circle->Name = "c";
    circle->Radius = 4;
    // The null entry checks that an empty pointer keeps its place in the list in both directions.
    drawing.Items = {std::make_shared<LineItem>(), circle, nullptr};
    const Json written = settings.ToJson(drawing);
    // The key is written as its number, 0 or 1, not as its name.
    EXPECT_EQ(written.dump(), R"({"Items":[{"Type":0,"Name":"","End":{"X":1.0,"Y":1.0,"Z":1.0}},)"
                              R"({"Type":1,"Name":"c","Radius":4.0},null]})");

    const auto read = settings.FromJson<Drawing>(written);
    // Fatal on mismatch, because the lines below index the list.
    ASSERT_EQ(read.Items.size(), 3U);
    EXPECT_NE(dynamic_cast<LineItem*>(read.Items[0].get()), nullptr);
    const auto* readCircle = dynamic_cast<CircleItem*>(read.Items[1].get());
    ASSERT_NE(readCircle, nullptr);
    EXPECT_EQ(readCircle->Name, "c");
    EXPECT_EQ(readCircle->Radius, 4.0);
    // The converter returns an empty pointer for null before it looks for "Type", so this is no
    // error.
    EXPECT_EQ(read.Items[2], nullptr);

    // The key may also be given by name; members not given keep the class's defaults.
    const auto byName = settings.FromJson<Drawing>(Json::parse(R"({"Items":[{"Type":"circle"}]})"));
    // at() and the reference form of dynamic_cast throw on an empty list or a wrong class, so a
    // failure ends this test instead of dereferencing null.
    EXPECT_EQ(dynamic_cast<CircleItem&>(*byName.Items.at(0)).Radius, 2.5);
}

TEST(JsonCreationConverterTest, FailsWithoutTypeOrBinding) {
    const auto settings = DrawingSettings();
    try {
        (void)settings.FromJson<Drawing>(Json::parse(R"({"Items":[{"Name":"x"}]})"));
        FAIL();
    } catch (const base::FormatError& e) {
        // The object is dumped with an indent of 2, which is where the line breaks and the two
        // spaces come from.
        EXPECT_STREQ(e.what(),
                     "Error deserializing json - Type property missing in object: {\n  \"Name\": \"x\"\n}");
    }
    // "type" is not "Type".
    EXPECT_THROW(settings.FromJson<Drawing>(Json::parse(R"({"Items":[{"type":1}]})")), base::FormatError);
    // Only the classes of the table can be made.
    EXPECT_THROW(settings.FromJson<Drawing>(Json::parse(R"({"Items":[{"Type":2}]})")), base::FormatError);
    // "Drawing" is a class in this file but not a name in kItemTypeNames, so it cannot serve as a
    // key.
    EXPECT_THROW(settings.FromJson<Drawing>(Json::parse(R"({"Items":[{"Type":"Drawing"}]})")),
                 base::FormatError);

    // Must exist before CheckError runs, since it catches what is logged during its own lifetime.
    testing::ScopedLogCapture log;
    ItemBindings().CheckError();
    // Line and Circle are bound, so exactly one error is expected, for Text.
    EXPECT_EQ(log->Texts(LogLevel::Error).size(), 1U);
    EXPECT_TRUE(log->Contains("ItemType.Text"));
}

}  // namespace
}  // namespace qzr::core
