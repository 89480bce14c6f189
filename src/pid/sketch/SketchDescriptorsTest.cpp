/*
 * Checks that sketch descriptors survive being written as JSON and read back, that bad input is
 * refused with a telling message, and that the type binding, cloning and the SVG text helpers of
 * BaseSketchItem give fixed results. EveryType pairs an item type with a function that sets the
 * fields of its own class. Filled creates the object through the binding, sets the common fields
 * and then runs that function. Round trips are mostly judged by comparing texts, since the
 * descriptor classes have no equality operator. Two tests pick their case from EveryType by
 * position, so the order of that list matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "pid/sketch/BaseSketchItem.h"
#include "pid/sketch/SketchDescriptors.h"

namespace qzr::pid::sketch {
namespace {

core::Guid G(std::uint64_t n) {
    // The fixed second half keeps the result different from the all-zero default Guid, whatever n
    // is.
    return core::Guid::FromHalves(n, 0x1234);
}

// One descriptor of every type with every field away from its default.
struct FilledCase {
    // Chooses the class through the binding and is also stored in the descriptor's Type.
    SketchItemType type;
    // Takes the base class so that one signature fits all the cases; each function casts to the
    // class it expects.
    std::function<void(BaseDescriptor&)> fill;
};

// Append new cases at the end: position 0 must stay the comment and position 7 the custom symbol,
// because tests below index them directly.
std::vector<FilledCase> EveryType() {
    return {
        {SketchItemType::Comment,
         [](BaseDescriptor& b) {
             // The cast to a reference throws std::bad_cast if the binding made another class, so
             // a wrong binding fails here instead of filling the wrong object.
             auto& d = dynamic_cast<CommentDescriptor&>(b);
             // The quotes and the line break have to be escaped in JSON and unescaped again on
             // reading.
             d.Text = "leak at \"V-1\"\n";
             d.FontSize = 14;
             d.RelatedObjectUid = G(3);
             d.StartPosition = {1.5F, -2.25F};
             d.EndPosition = {100, 0.1F};
             d.LineVisible = true;
             d.IsIsolationPoint = true;
             d.Key = "K1";
             d.IsAutoLabeling = true;
             d.AttributeName = "Tag";
             // The arrow on the optional is valid only because the constructor default is an empty
             // map and not a missing one.
             d.IsolationPointCustomAttributes->Set("State", "closed");
             // The values follow the declaration order of the struct: "PID 1" is DisplayName and
             // true is HideInTree, which ValuesReadBackAsWritten checks. Reordering the members
             // would shift the texts without a compile error where the types still match.
             d.AssociatedElement =
                 AssociatedDrawing{"PID-1.svg", "orig.svg", "Data", "PID 1", true, "cur.svg", "a/b"};
         }},
        {SketchItemType::BreakLine,
         [](BaseDescriptor& b) {
             auto& d = dynamic_cast<BreakLineDescriptor&>(b);
             d.ParentUid = G(4);
             // PathName stays missing, so this case also takes an absent optional through the
             // round trip beside a filled list.
             d.PathNames = std::vector<std::string>{"p1", "p2"};
         }},
        {SketchItemType::TextMarker,
         [](BaseDescriptor& b) {
             auto& d = dynamic_cast<TextMarkerDescriptor&>(b);
             d.Points = std::vector<Vector2>{{0, 0}, {3.3F, 4.4F}};
             d.Thickness = 2.5F;
         }},
        {SketchItemType::Routing,
         [](BaseDescriptor& b) {
             auto& d = dynamic_cast<RoutingDescriptor&>(b);
             d.Vertices = std::vector<Vector2>{{0, 0}, {10, 0}, {10, 5}};
             d.FromItemObjectId = G(5);
             d.ToItemObjectId = G(6);
             d.ConvertedLinePathObjectId = G(7);
             d.ConvertedLinePathMidpoint = {5, 0};
             d.ParentUid = G(8);
         }},
        {SketchItemType::Rectangle,
         [](BaseDescriptor& b) {
             auto& d = dynamic_cast<RectangleDescriptor&>(b);
             d.Width = 33.25F;
             // A very small value here and a very large one in the valve case exercise numbers
             // that are commonly written with an exponent.
             d.Height = 1e-7F;
         }},
        {SketchItemType::Circle, [](BaseDescriptor& b) { dynamic_cast<CircleDescriptor&>(b).Radius = 0.1F; }},
        {SketchItemType::Valve,
         [](BaseDescriptor& b) {
             auto& d = dynamic_cast<ValveDescriptor&>(b);
             d.Width = 18;
             d.Height = 1e17F;
         }},
        {SketchItemType::CustomSymbol,
         [](BaseDescriptor& b) {
             auto& d = dynamic_cast<CustomSymbolDescriptor&>(b);
             d.FileName = "pump.svg";
             d.Path = "symbols/pump.svg";
             d.LeaderVectorX = -1;
             d.LeaderVectorY = 0.5F;
             d.RelatedObjectUid = G(9);
             // Set in non-alphabetical order on purpose of the map's rule that keys keep their
             // first-set order: a reader that sorted them would give "a" before "b" and a
             // different second text.
             d.CustomAttributes->Set("b", "2");
             d.CustomAttributes->Set("a", "1");
         }},
        {SketchItemType::SorviPidLayer,
         [](BaseDescriptor& b) { dynamic_cast<SorviPidLayerDescriptor&>(b).IsActive = true; }},
        {SketchItemType::Text,
         [](BaseDescriptor& b) {
             auto& d = dynamic_cast<TextDescriptor&>(b);
             // This is the double next above 12. A reader that went through float would turn it
             // into 12, and the second text would differ from the first.
             d.FontSize = 12.000000000000002;
             d.FontName = "Arial";
             // Characters outside ASCII take several bytes in UTF-8 and must come back unchanged.
             d.TextContent = "Ü-100 ✓";
             d.ParentUid = G(10);
         }},
        {SketchItemType::Equipment,
         [](BaseDescriptor& b) {
             auto& d = dynamic_cast<EquipmentDescriptor&>(b);
             d.Vertices = std::vector<Vector2>{{1, 2}};
             // The first sub-mesh has one flag for each of its two points; the second has both
             // lists empty, which must still come back as a sub-mesh.
             d.SubMeshes = std::vector<EquipmentSubMesh>{{{{0, 0}, {1, 1}}, {true, false}}, {{}, {}}};
         }},
        {SketchItemType::Legend,
         [](BaseDescriptor& b) {
             auto& d = dynamic_cast<LegendDescriptor&>(b);
             d.LegendType = LegendType::CustomAttribute;
             d.FontSize = 7.5F;
         }},
    };
}

std::shared_ptr<BaseDescriptor> Filled(const FilledCase& c) {
    auto d = SketchItemTypeToDescriptorBinding::Create(c.type);
    // The written Type number chooses the class on reading, and the field's default, None, has no
    // class, so the text could not be read back without this.
    d->Type = c.type;
    d->LayerName = "Layer 1";
    // Gives ids 101 to 112, apart from the small numbers the cases use for references to other
    // objects.
    d->ObjectId = G(static_cast<std::uint64_t>(c.type) + 100);
    d->Name = "Item " + SketchItemTypeName(c.type);
    d->Position = {12.5F, -3};
    d->Rotation = {0, 0, 90};
    // A channel of 0.5 is 127.5 of 255 and is written as 80 hexadecimal, which is 128. It reads
    // back as about 0.502, so the text is stable although the float is not.
    d->Color = {1, 0.5F, 0, 0.5F};
    d->Visible = true;
    d->LineThickness = 1.2F;
    d->DynamicProperties->Set("Tag", "V-100");
    d->DynamicProperties->Set("empty", "");
    d->DynamicPropertiesSettings->Set("Tag", {true, false});
    // Runs last, so a case could also override a common field set above.
    c.fill(*d);
    return d;
}

TEST(SketchDescriptorsTest, EveryTypeIsWrittenReadAndWrittenAgainToTheSameBytes) {
    std::vector<std::shared_ptr<BaseDescriptor>> all;
    for (const FilledCase& c : EveryType()) {
        SCOPED_TRACE(SketchItemTypeName(c.type));
        auto d = Filled(c);
        const std::string once = WriteDescriptor(*d);
        auto back = ReadDescriptor(once);
        // The assertion ends the test here, because the pointer is dereferenced right below.
        ASSERT_NE(back, nullptr);
        // Applied to a reference to a polymorphic base, typeid gives the class of the actual
        // object, so the next check compares the derived classes.
        const BaseDescriptor& read = *back;
        const BaseDescriptor& written = *d;
        EXPECT_EQ(typeid(read), typeid(written));
        EXPECT_EQ(WriteDescriptor(*back), once);
        // Defaults written and read back are stable too.
        auto plain = SketchItemTypeToDescriptorBinding::Create(c.type);
        plain->Type = c.type;
        const std::string defaults = WriteDescriptor(*plain);
        EXPECT_EQ(WriteDescriptor(*ReadDescriptor(defaults)), defaults);
        all.push_back(d);
        all.push_back(plain);
    }
    // The list mixes a filled and a default descriptor of each case, 24 in all, so each object
    // must choose its class on its own, independent of its neighbours.
    const std::string list = WriteDescriptors(all);
    EXPECT_EQ(WriteDescriptors(ReadDescriptors(list)), list);
}

TEST(SketchDescriptorsTest, OwnFieldsComeFirstThenTheCommonOnesInTheirOrder) {
    RectangleDescriptor d;
    d.Type = SketchItemType::Rectangle;
    // The items come in the order they were inserted, which makes the key order itself testable.
    const auto json = d.ToJson();
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) {
        keys.push_back(key);
    }
    const std::vector<std::string> expected = {"Width",
                                               "Height",
                                               "LayerName",
                                               "Type",
                                               "ObjectId",
                                               "Name",
                                               "Position",
                                               "Rotation",
                                               "Color",
                                               "Visible",
                                               "LineThickness",
                                               "DynamicProperties",
                                               "DynamicPropertiesSettings"};
    EXPECT_EQ(keys, expected);
    // Without an indent argument dump gives the compact form. The text also pins down that whole
    // floats keep ".0", that a missing LayerName is null while Name is an empty text, and that
    // Type is a number.
    EXPECT_EQ(json.dump(), R"({"Width":20.0,"Height":20.0,"LayerName":null,"Type":5,)"
                           R"("ObjectId":"00000000-0000-0000-0000-000000000000","Name":"",)"
                           R"("Position":{"x":0.0,"y":0.0},"Rotation":{"x":0.0,"y":0.0,"z":0.0},)"
                           R"("Color":"#00000000","Visible":false,"LineThickness":0.0,)"
                           R"("DynamicProperties":{},"DynamicPropertiesSettings":{}})");
}

TEST(SketchDescriptorsTest, ValuesReadBackAsWritten) {
    auto d = Filled(EveryType()[0]);
    // The pointer cast gives null for another class, which the assertion below catches.
    auto back = std::dynamic_pointer_cast<CommentDescriptor>(ReadDescriptor(WriteDescriptor(*d)));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->LayerName, "Layer 1");
    EXPECT_EQ(back->ObjectId, d->ObjectId);
    EXPECT_EQ(back->Position, Vector2(12.5F, -3));
    EXPECT_EQ(back->Rotation.z, 90);
    // 1.2 has no exact binary form, so exact equality holds only if the written digits lead back
    // to the same float.
    EXPECT_EQ(back->LineThickness, 1.2F);
    // Compared as text because 0.5 comes back as 128/255 and would not equal the original float.
    EXPECT_EQ(ColorToHex(back->Color, true), "#FF800080");
    EXPECT_EQ(back->Text, "leak at \"V-1\"\n");
    ASSERT_TRUE(back->AssociatedElement);
    EXPECT_EQ(back->AssociatedElement->DisplayName, "PID 1");
    EXPECT_TRUE(back->AssociatedElement->HideInTree);
    const auto* setting = back->DynamicPropertiesSettings->Find("Tag");
    ASSERT_NE(setting, nullptr);
    EXPECT_TRUE(setting->ReadOnly);
    EXPECT_FALSE(setting->Deletable);
    EXPECT_EQ(*back->DynamicProperties->Find("TAG"), "V-100") << "attribute keys ignore case";
}

TEST(SketchDescriptorsTest, ReadingFillsConstructorDefaultsAndKeepsCaseInsensitiveKeys) {
    // The five objects cover in turn a missing member, a null one, a partly given one, keys and
    // members needing special care, and member names in lower case.
    const auto read = ReadDescriptors(
        R"([{"Type":5},{"Type":6,"Radius":null},{"Type":7,"Width":4},)"
        R"({"Type":10,"DynamicProperties":{"tag":"a","TAG":"b"},"unknown":[1,2]},{"type":9,"isactive":true}])");
    ASSERT_EQ(read.size(), 5U);
    EXPECT_EQ(dynamic_cast<RectangleDescriptor&>(*read[0]).Width, 20);
    // A null for a plain number leaves the constructor's 10 in place.
    EXPECT_EQ(dynamic_cast<CircleDescriptor&>(*read[1]).Radius, 10);
    EXPECT_EQ(dynamic_cast<ValveDescriptor&>(*read[2]).Width, 4);
    EXPECT_EQ(dynamic_cast<ValveDescriptor&>(*read[2]).Height, 5);
    // "tag" and "TAG" fold to one key: the first spelling stays and the later value "b" replaces
    // "a".
    ASSERT_EQ(read[3]->DynamicProperties->size(), 1U);
    EXPECT_EQ(read[3]->DynamicProperties->begin()->first, "tag");
    EXPECT_EQ(read[3]->DynamicProperties->begin()->second, "b");
    EXPECT_TRUE(dynamic_cast<SorviPidLayerDescriptor&>(*read[4]).IsActive)
        << "member names match without case";
    // A missing colour stays at the transparent default, unlike an unreadable colour text, which
    // ColorFromHex turns into opaque black.
    EXPECT_EQ(read[0]->Color.a, 0) << "no colour: the constructor's";
}

TEST(SketchDescriptorsTest, TheTypeThatChoseTheKindIsTheOneWritten) {
    // Two members name the type in different case: the first chose the rectangle that read the rest.
    for (const char* text : {R"([{"Type":5,"TYpe":6,"Width":3}])", R"([{"TYpe":6,"Type":5,"Width":3}])"}) {
        SCOPED_TRACE(text);
        const auto read = ReadDescriptors(text);
        ASSERT_EQ(read.size(), 1U);
        // In the second text "TYpe":6 stands first and 5 still wins, so the exact spelling
        // decides, not the position. Had 6 been stored, the written text would carry the fields of
        // a rectangle under the number of a circle, and the next read would build the wrong class.
        EXPECT_EQ(read[0]->Type, SketchItemType::Rectangle);
        const std::string written = WriteDescriptors(read);
        const auto again = ReadDescriptors(written);
        ASSERT_EQ(again.size(), 1U);
        EXPECT_EQ(dynamic_cast<RectangleDescriptor&>(*again[0]).Width, 3);
        EXPECT_EQ(WriteDescriptors(again), written);
    }
}

TEST(SketchDescriptorsTest, ColoursAreWrittenRoundedHalfToEvenAndReadLeniently) {
    EXPECT_EQ(ColorToHex({1, 0.5F, 0, 0.5F}, false), "#FF8000");
    EXPECT_EQ(ColorToHex({1, 0.5F, 0, 0.5F}, true), "#FF800080");
    // The channel 2 is cut to 1 and gives FF; -1 is raised to 0 and gives 00.
    EXPECT_EQ(ColorToHex({2, -1, 0, 1}, true), "#FF0000FF") << "clamped";
    struct Case {
        const char* text;
        // The expected channels in the range 0 to 255.
        std::array<int, 4> rgba;
    };
    for (const Case& c : std::vector<Case>{{"#FF800080", {255, 128, 0, 128}},
                                           {"ff8000", {255, 128, 0, 255}},
                                           {"#12345", {0, 0, 0, 255}},
                                           {"#GG0000", {0, 0, 0, 255}},
                                           {"", {0, 0, 0, 255}},
                                           {"#00ff0080", {0, 255, 0, 128}}}) {
        const auto color = ColorFromHex(c.text);
        // A channel read from hex is a fraction of 255 held as a float, so the product may miss
        // the whole number slightly; rounding removes that.
        EXPECT_EQ(std::lround(color.r * 255), c.rgba[0]) << c.text;
        EXPECT_EQ(std::lround(color.g * 255), c.rgba[1]) << c.text;
        EXPECT_EQ(std::lround(color.b * 255), c.rgba[2]) << c.text;
        EXPECT_EQ(std::lround(color.a * 255), c.rgba[3]) << c.text;
    }
}

TEST(SketchDescriptorsTest, BadDescriptorsFailTheWholeReadNamingTheCause) {
    struct Case {
        // An owning string, because some texts are built at run time.
        std::string text;
        const char* message;
    };
    // Each text is meant to break one rule, so that the message shows which check refused it. For
    // example, 1e300 is a valid JSON number but exceeds the largest float, about 3.4e38, and the
    // 200 brackets are balanced, so depth is the only objection.
    const std::vector<Case> cases = {
        {R"([{"Type":5},{"Width":3}])", "Type property missing in object"},
        {R"([{"Type":0}])", "Abstract types do not have a binding: None"},
        {R"([{"Type":99}])", "sketch item type 99"},
        {R"([{"Type":"5"}])", "32-bit integer"},
        {R"([{"Type":5,"Width":"wide"}])", "\"Width\""},
        {R"([{"Type":5,"Width":1e300}])", "out of range"},
        {R"([{"Type":5,"ObjectId":"not-a-guid"}])", "no Guid"},
        {R"([{"Type":5,"Visible":1}])", "\"Visible\""},
        {R"({"Type":5})", "JSON array"},
        {R"([{"Type":5})", "no valid JSON"},
        {std::string(200, '[') + std::string(200, ']'), "nests deeper than 64"},
        // Millions of tiny values, refused before a parse would take hundreds of bytes for each.
        {[] {
             std::string many = "[";
             // With the final 0 this makes 2,200,001 elements, above the limit of 2,097,152. The
             // text is only about 4.4 million bytes, far below the size limit, so the value count
             // is what refuses it.
             for (int i = 0; i < 2'200'000; ++i) {
                 many += "0,";
             }
             return many + "0]";
         }(),
         "holds more than 2097152 values"},
    };
    for (const Case& c : cases) {
        try {
            (void)ReadDescriptors(c.text);
            ADD_FAILURE() << c.text << " was read";
        } catch (const base::Error& e) {
            // Looks for a part of the message only, so the wording around it may change.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.text << ": " << e.what();
        }
    }
    // Two bytes of valid JSON against a limit of one byte.
    EXPECT_THROW((void)ReadDescriptors("[]", DescriptorReadLimits{1, 64}), base::FormatError) << "size limit";
    // The array, two objects and two numbers are five values, more than the three allowed.
    EXPECT_THROW((void)ReadDescriptors(R"([{"Type":5},{"Type":5}])", DescriptorReadLimits{1000, 64, 3}),
                 base::FormatError)
        << "value limit";
    // Array, object, number and text make four values, exactly the limit, so one miscounted comma
    // or bracket inside the name would fail the read.
    EXPECT_EQ(ReadDescriptors(R"([{"Type":5,"Name":",,,,[[{{"}])", DescriptorReadLimits{1000, 64, 4}).size(),
              1u)
        << "commas and brackets inside texts are no values";
    // The real nesting is two levels, within the limit of three; counting the eight brackets in
    // the name would exceed it.
    EXPECT_TRUE(ReadDescriptors(R"([{"Type":5,"Name":"[[[[{{{{"}])", DescriptorReadLimits{1000, 3}).size() ==
                1)
        << "brackets inside texts are no nesting";
}

TEST(SketchDescriptorsTest, BindingCoversEveryTypeButNone) {
    // Starts at 1 to leave out None; the count includes None, so the last type tried is 12.
    for (std::int32_t n = 1; n < SketchItemTypeCount; ++n) {
        EXPECT_NO_THROW((void)SketchItemTypeToDescriptorBinding::Create(static_cast<SketchItemType>(n))) << n;
    }
    EXPECT_THROW((void)SketchItemTypeToDescriptorBinding::Create(SketchItemType::None), base::ArgumentError);
    // 13 is the first number past the enumeration and fails differently from None, which is known
    // but has no class.
    EXPECT_THROW((void)SketchItemTypeToDescriptorBinding::Create(static_cast<SketchItemType>(13)),
                 base::KeyNotFoundError);
}

TEST(SketchDescriptorsTest, ClonesAreDeepAndOfTheSameClass) {
    // Position 7 is the custom symbol, which the class check below relies on.
    auto d = Filled(EveryType()[7]);
    auto copy = d->Clone();
    const BaseDescriptor& cloned = *copy;
    EXPECT_EQ(typeid(cloned), typeid(CustomSymbolDescriptor));
    // A changed copy must not reach the original, since a descriptor may be held by several owners
    // at once.
    copy->DynamicProperties->Set("Tag", "changed");
    EXPECT_EQ(*d->DynamicProperties->Find("Tag"), "V-100");
    EXPECT_EQ(WriteDescriptor(*d->Clone()), WriteDescriptor(*d));
}

TEST(SketchSvgTextTest, NumbersAndPathData) {
    struct Case {
        double value;
        const char* text;
    };
    // At most six decimals are kept and trailing zeros dropped. 0.1F widened to double is about
    // 0.1000000015 and still gives "0.1", and a tiny negative value gives "0" without a sign.
    for (const Case& c : std::vector<Case>{{0.0000004, "0"},
                                           {1.23456789, "1.234568"},
                                           {-2.5, "-2.5"},
                                           {static_cast<double>(0.1F), "0.1"},
                                           {2.0, "2"},
                                           {1234567.25, "1234567.25"},
                                           {-0.0000004, "0"}}) {
        EXPECT_EQ(BaseSketchItem::DoubleToString(c.value), c.text) << c.value;
    }
    // Here y is subtracted from the height 100, so the point 10,5 becomes 10,95. The trailing
    // blank is part of the expected text.
    EXPECT_EQ(BaseSketchItem::CreateSvgPathMove({{0, 0}, {10, 0}, {10, 5}}, 100, true),
              "M 0,100 10,100 10,95 ");
    // No points give no text at all, not a lone "M".
    EXPECT_EQ(BaseSketchItem::CreateSvgPathMove({}, 100, true), "");
    // A single point gives a box without extent, its minimum equal to its maximum and z at 0.
    const auto box = BaseSketchItem::GetBoundingBox({{3, 4}});
    EXPECT_EQ(box.min(), math::types::Vector3(3, 4, 0));
    EXPECT_EQ(box.max(), math::types::Vector3(3, 4, 0));
    // The angle is in degrees: a quarter turn takes the x axis to the y axis. The checks allow a
    // tolerance because the cosine of 90 degrees does not come out as exactly 0 in floating point.
    const Vector2 turned = BaseSketchItem::GetVector({1, 0}, 90);
    EXPECT_NEAR(turned.x, 0, 1e-6);
    EXPECT_NEAR(turned.y, 1, 1e-6);
}

}  // namespace
}  // namespace qzr::pid::sketch
