/*
 * Tests the path from attribute texts to weights and centres, then to the weighted total and the
 * approximated centre, and finally to the markers, colours and messages of the controller. The
 * parsing tests feed texts to the parser or its manager, the calculation tests build items by hand
 * and pass their moments to the service, and the controller tests run everything through stub
 * callbacks. Lengths are in metres and weights in kilograms, and engineering (X, Y, Z) becomes
 * scene (X, Z, Y). The fixture installs a process-wide geometry translation, so forgetting to add
 * or remove it shifts a result by 100 or 50 m. In the controller tests a GUI state change only
 * schedules work: frames must run before attributes are requested, and Deliver must follow before
 * there are results.
 */
#include "tools/cog/CenterOfGravity.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/state/GuiStateHandler.h"
#include "core/units/UnitSystemConverter.h"
#include "math/conversions/CoordinateConversions.h"
#include "testing/core/CapturingLogger.h"
#include "testing/core/FrameDriver.h"
#include "tools/cog/CenterOfGravityController.h"

namespace qzr::tools {
namespace {

using math::types::Bounds;
using math::types::Vector3;
using model::elements::ElementSource;

// The id doubles as the key of the box maps below, so an element built here finds its box by the
// same number.
ElementIdentifier Element(std::int32_t id) {
    return ElementIdentifier(id, ElementSource::ThreeD);
}

// The scene lies 100 m east and 50 m below the plant's origin (scene axes).
class Translation final : public math::IGeometryTranslationProvider {
public:
    // These numbers must stay equal to those of Shift(), which the controller tests add to boxes
    // and expected markers.
    std::optional<math::Vector3D> GeometryTranslation() const override { return math::Vector3D(100, 0, -50); }
};

// The base of all tests here: the translation is non-zero on two axes, so a result that still
// contains it, or lacks it, cannot pass by accident.
class CenterOfGravityTest : public ::testing::Test {
protected:
    void SetUp() override { math::Extensions::SetGeometryTranslationProvider(_translation); }
    // The provider is set statically and would otherwise stay in force for whatever test runs next
    // in the process.
    void TearDown() override { math::Extensions::SetGeometryTranslationProvider(nullptr); }

    std::shared_ptr<Translation> _translation = std::make_shared<Translation>();

    // A function rather than a data member, so that the member initialisers of the derived fixture
    // can use it for their boxes.
    static const Vector3& Shift() {
        static const Vector3 shift(100, 0, -50);
        return shift;
    }
};

// One text with what parsing it must give. Length selects whether it is read as a coordinate or as
// a weight, and an empty Expected means that no value may come out. Fallback and Unknown are the
// counts the parser must hold afterwards.
struct ValueCase {
    const char* Text;
    bool Length;
    std::optional<float> Expected;
    std::int32_t Fallback;
    std::int32_t Unknown;
};

TEST_F(CenterOfGravityTest, AValueTextIsANumberASpaceAndAUnitOfItsKind) {
    // The expectations follow from splitting at the first space. "5  kg" gives the number 5 and
    // the unit " kg", which is unknown and counted, whereas " 5 kg" has nothing before its space
    // and "5kg" is no number as a whole, so neither counts. A decimal comma is accepted, but not
    // together with a thousands point. Parentheses mean a negative number, and an exponent is
    // allowed: "1e3 g" is 1000 g, hence 1 kg.
    const ValueCase cases[] = {
        {"12,5 kg", false, 12.5F, 0, 0},
        {"500 g", false, 0.5F, 0, 0},
        {"2 t", false, 2000.0F, 0, 0},
        {"100 lb", false, static_cast<float>(100 / 2.20462262), 0, 0},
        {"100 lbs", false, static_cast<float>(100 / 2.20462262), 0, 0},
        {"1 sl", false, 14.593903F, 0, 0},
        {"(3) kg", false, -3.0F, 0, 0},
        {"1e3 g", false, 1.0F, 0, 0},
        // A bare weight is kilograms; a bare coordinate metres, and counted.
        {"5", false, 5.0F, 0, 0},
        {"5", true, 5.0F, 1, 0},
        {"1500 mm", true, 1.5F, 0, 0},
        {"10 ft", true, static_cast<float>(10 / 3.28084), 0, 0},
        {"25 cm", true, 0.25F, 0, 0},
        // Units are read whatever their case.
        {"12 KG", false, 12.0F, 0, 0},
        {"150 MM", true, 0.15F, 0, 0},
        // A unit of the wrong kind or none known: no value, counted.
        {"2 t", true, std::nullopt, 0, 1},
        {"5 m", false, std::nullopt, 0, 1},
        {"5  kg", false, std::nullopt, 0, 1},
        {"12 stone", false, std::nullopt, 0, 1},
        // Not a number: no value, nothing counted.
        {" 5 kg", false, std::nullopt, 0, 0},
        {"5kg", false, std::nullopt, 0, 0},
        {"1.000,5 kg", false, std::nullopt, 0, 0},
        {"", true, std::nullopt, 0, 0},
    };
    testing::ScopedLogCapture log;
    for (const ValueCase& c : cases) {
        // The text is the weight, or the X of a centre whose Y and Z are plain metres.
        COGAttributeConfig config{"Dry", c.Length ? "W" : "A", c.Length ? "A" : "X", "Y", "Z", {}};
        // A new parser for each case, because its counters add up over everything it parses.
        COGDataParser parser(config);
        // For a length the configured weight attribute "W" is absent on purpose, and a missing
        // attribute counts as nothing. The other coordinates carry a unit, so the counts come from
        // the tested text alone.
        const AttributeTexts values{{"A", std::string(c.Text)}, {"Y", "0 m"}, {"Z", "0 m"}, {"X", "0 m"}};
        COGItem item(Element(0));
        const MomentOfForce moment = parser.ParseData(values, item);
        // A coordinate can only be seen through the complete centre. Engineering X remains x in
        // scene order, so no reordering is needed here.
        const std::optional<float> read =
            c.Length ? (moment.Force ? std::optional(moment.Force->x) : std::nullopt) : moment.Weight;
        // Stops the test on a mismatch, since the comparison below dereferences the value that was
        // read.
        ASSERT_EQ(read.has_value(), c.Expected.has_value()) << c.Text;
        if (c.Expected) {
            EXPECT_FLOAT_EQ(*read, *c.Expected) << c.Text;
        }
        EXPECT_EQ(parser.FallbackUnitsUsed, c.Fallback) << c.Text;
        EXPECT_EQ(parser.UnknownUnitsUsed, c.Unknown) << c.Text;
    }
}

TEST_F(CenterOfGravityTest, ACentreNeedsAllThreeCoordinatesAndComesInSceneOrder) {
    COGAttributeParserManager manager({COGAttributeConfig::Default()});
    ElementAttributeTexts elements;
    elements.insert({Element(0), AttributeTexts{{"DryWeight", "2 t"},
                                                {"Dry CG X", "1 m"},
                                                {"Dry CG Y", "2000 mm"},
                                                {"Dry CG Z", "3"},
                                                {"Uid", "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"},
                                                {"QZRC FileName", "Area1.qzrc"}}});
    // Without "Dry CG Y" this element has a weight but no centre, although its other two
    // coordinates can be read.
    elements.insert(
        {Element(1),
         AttributeTexts{{"DryWeight", "5"}, {"Dry CG X", "1"}, {"Dry CG Z", "2"}, {"Uid", "P-101"}}});
    const COGItems items = manager.Parse(elements);
    ASSERT_EQ(items.size(), 2u);
    const MomentOfForce& full = *items[0]->Current();
    ASSERT_TRUE(full.Force);
    // Engineering (1, 2, 3) with Y and Z swapped. The geometry translation is not part of a parsed
    // centre.
    EXPECT_EQ(*full.Force, Vector3(1, 3, 2));
    EXPECT_EQ(*full.Weight, 2000.0F);
    // The torque is weight times centre for each axis: 2000 kg times (1, 3, 2).
    EXPECT_EQ(*full.Torque, Vector3(2000, 6000, 4000));
    // A GUID is brought to lower case without braces; other text such as "P-101" below is kept as
    // it is.
    EXPECT_EQ(items[0]->UID, "6f9619ff-8b86-d011-b42d-00c04fc964ff");
    EXPECT_EQ(items[0]->FileName, "Area1.qzrc");
    const MomentOfForce& partial = *items[1]->Current();
    EXPECT_FALSE(partial.Force);
    EXPECT_FALSE(partial.Torque);
    EXPECT_EQ(partial.Weight, 5.0F);
    EXPECT_EQ(items[1]->UID, "P-101");
    EXPECT_FALSE(items[1]->FileName);
    // The bare Z of the first and both bare coordinates of the second.
    EXPECT_EQ(manager.FallbackUnitsUsed, 3);

    // Two configurations: two moments per item, counts added.
    COGAttributeConfig wet{"Wet", "DryWeight", "Dry CG X", "Dry CG Y", "Dry CG Z", {}};
    COGAttributeParserManager two({COGAttributeConfig::Default(), wet});
    const COGItems twice = two.Parse(elements);
    EXPECT_EQ(twice[0]->MomentsOfForce.size(), 2u);
    // Both configurations read the same attributes, so the three bare coordinates are counted once
    // for each: 2 * 3 = 6.
    EXPECT_EQ(two.FallbackUnitsUsed, 6);
}

TEST_F(CenterOfGravityTest, ConfigurationsAreStoredInTheirOrderAndReadBack) {
    const COGAttributeConfig config = COGAttributeConfig::Default();
    // Compares the dumped text, so the order of the keys is checked as well as their values.
    EXPECT_EQ(config.ToDictionary().dump(),
              R"({"StateName":"Dry","X":"Dry CG X","Y":"Dry CG Y","Z":"Dry CG Z","Weight":"DryWeight",)"
              R"("AdditionalReportAttributes":["Name","Item Name"]})");
    core::OrderedJson list = core::OrderedJson::array();
    list.push_back(config.ToDictionary());
    // An entry that is not a configuration object is skipped and does not spoil the valid ones
    // around it.
    list.push_back("no configuration");
    EXPECT_EQ(COGAttributeConfig::FromList(list), std::vector<COGAttributeConfig>{config});
    // The file name and the Uid are always asked for, ahead of the configured weight and
    // coordinates. The additional report attributes are not part of this list.
    EXPECT_EQ(
        config.GetCalculationAttributeKeys(),
        (std::vector<std::string>{"QZRC FileName", "Uid", "DryWeight", "Dry CG X", "Dry CG Y", "Dry CG Z"}));
}

// Items made by hand: centre (engineering order) and weight; each element's box is 1 m around `box`.
struct Given {
    // Left empty for an element without centre data. It is relative to the session, so neither the
    // session offset nor the translation belongs in it.
    std::optional<math::Vector3D> Centre;
    std::optional<float> Weight;
    math::Vector3D Box;
    std::optional<std::string> Session;
};

// Keeps the items next to the service because they own the moments it worked on; the tests read
// those moments afterwards to see what the calculation changed.
struct Calculation {
    COGItems Items;
    std::unique_ptr<CenterOfGravityService> Service;
};

// Builds one item for each entry, with the index as element id, and runs the service over all of
// them. An exception from the calculation passes through to the caller, which the session test
// relies on. The translation provider must already be set, as the boxes depend on it.
Calculation Calculate(const std::vector<Given>& given,
                      std::optional<SessionOffsetService::Table> sessions = {}) {
    Calculation calculation;
    std::map<std::int32_t, Bounds> boxes;
    std::vector<MomentOfForce*> moments;
    for (std::size_t i = 0; i < given.size(); ++i) {
        auto item = std::make_shared<COGItem>(Element(static_cast<std::int32_t>(i)));
        item->FileName = given[i].Session;
        MomentOfForce moment;
        moment.AssociatedItem = item.get();
        moment.Weight = given[i].Weight;
        if (given[i].Centre) {
            moment.Force = math::Extensions::ToSceneCoordinates(*given[i].Centre);
        }
        // Must come after weight and centre are set and before the moment is copied into the item;
        // otherwise the item's copy would have no torque.
        COGDataParser::CalculateTorque(moment);
        item->MomentsOfForce.push_back(moment);
        // Stays zero for an element without a session, and also for a session that the table does
        // not list.
        const math::Vector3D offset = given[i].Session && sessions && sessions->contains(*given[i].Session)
                                          ? sessions->at(*given[i].Session)
                                          : math::Vector3D();
        // Box in scene coordinates: the session's offset and the geometry translation added.
        boxes[static_cast<std::int32_t>(i)] = Bounds(
            math::Extensions::ToSceneCoordinates(given[i].Box) + math::Extensions::ToSmallCoordinates(offset),
            Vector3(1, 1, 1));
        calculation.Items.push_back(item);
    }
    // Collects pointers to the moments inside the items, not to the local copies above, so that
    // changes made by the service show up in the returned items. The items live on the heap and
    // are not touched again, so the pointers remain valid.
    for (const auto& item : calculation.Items) {
        moments.push_back(item->Current());
    }
    // The lookup holds its own copy of the boxes, because the service outlives this function's
    // map. The sessions may be moved away only now, after the loop has read the offsets.
    calculation.Service = std::make_unique<CenterOfGravityService>(
        [boxes](const ElementIdentifier& element) -> std::optional<Bounds> { return boxes.at(element.Id()); },
        std::move(sessions), "different sessions");
    calculation.Service->CalculateCOG(moments);
    return calculation;
}

// The tolerance covers single-precision rounding, which comes in when offsets are added to the
// boxes and taken out again.
void ExpectNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4);
    EXPECT_NEAR(actual.y, expected.y, 1e-4);
    EXPECT_NEAR(actual.z, expected.z, 1e-4);
}

TEST_F(CenterOfGravityTest, TheTotalTakesCentredWeightsAndTheApproximationBoxCentresForTheRest) {
    using V = math::Vector3D;
    // No elements: zero results.
    auto none = Calculate({});
    // With a weight sum of zero there is no division: the centre is present and zero, not empty or
    // NaN.
    EXPECT_EQ(*none.Service->Total.Force, Vector3(0, 0, 0));
    EXPECT_EQ(*none.Service->Approximated.Weight, 0.0F);

    // 1 kg at X 1 and 3 kg at X 3: 2.5, both results.
    auto two = Calculate({{V(1, 0, 0), 1.0F, V(1, 0, 0), {}}, {V(3, 0, 0), 3.0F, V(3, 0, 0), {}}});
    // The moments add up to 1 * 1 + 3 * 3 = 10, divided by 4 kg. No element lacks a centre, so the
    // approximation agrees with the total.
    ExpectNear(*two.Service->Total.Force, Vector3(2.5F, 0, 0));
    EXPECT_EQ(*two.Service->Total.Weight, 4.0F);
    ExpectNear(*two.Service->Approximated.Force, Vector3(2.5F, 0, 0));

    // A centre outside its box is dropped: the element counts with its box centre (engineering Z 4 is
    // scene y 4), its weight only in the approximation; a centre without weight counts nowhere.
    auto outside = Calculate({{V(1, 0, 0), 1.0F, V(1, 0, 0), {}},
                              {V(50, 0, 0), 1.0F, V(3, 0, 4), {}},
                              {V(9, 9, 9), std::nullopt, V(9, 9, 9), {}}});
    // The service clears the implausible centre in the item itself, and the torque with it, so
    // later readers of the item also see an element with a weight only.
    EXPECT_FALSE(outside.Items[1]->Current()->Force);
    EXPECT_FALSE(outside.Items[1]->Current()->Torque);
    EXPECT_EQ(*outside.Service->Total.Weight, 1.0F);
    ExpectNear(*outside.Service->Total.Force, Vector3(1, 0, 0));
    EXPECT_EQ(*outside.Service->Approximated.Weight, 2.0F);
    // Element 0 brings x 1 and element 1 its box centre (3, 4, 0), 1 kg each: x = (1 + 3) / 2 = 2
    // and y = (0 + 4) / 2 = 2.
    ExpectNear(*outside.Service->Approximated.Force, Vector3(2, 2, 0));

    // Alone without centre: no total, the box centre in the session frame.
    const SessionOffsetService::Table sessions{{"A", V(10, 20, 30)}};
    auto alone = Calculate({{std::nullopt, 2.0F, V(5, 6, 7), "A"}}, sessions);
    EXPECT_EQ(*alone.Service->Total.Weight, 0.0F);
    EXPECT_EQ(*alone.Service->Total.Force, Vector3(0, 0, 0));
    // The box lies at its own place plus session offset plus translation. Both are taken out
    // again, which leaves engineering (5, 6, 7) in scene order.
    ExpectNear(*alone.Service->Approximated.Force, Vector3(5, 7, 6));

    // The moments are rounded to two decimals before the division.
    EXPECT_EQ(Calculate({{V(0.004, 0, 0), 1.0F, V(0, 0, 0), {}}}).Service->Total.Force->x, 0.0F);
    // 0.004 * 2 kg = 0.008 is rounded to 0.01 and gives 0.005 when divided by 2. With 1 kg above,
    // 0.004 is rounded to 0 and the centre becomes 0.
    EXPECT_FLOAT_EQ(Calculate({{V(0.004, 0, 0), 2.0F, V(0, 0, 0), {}}}).Service->Total.Force->x, 0.005F);
}

TEST_F(CenterOfGravityTest, SessionsWithDifferentOffsetsCannotBeAnalysedTogether) {
    using V = math::Vector3D;
    // The offsets differ by a millionth here and by a thousandth in the next table; the limit for
    // treating two sessions as equal lies between the two.
    const SessionOffsetService::Table close{{"A", V(1, 2, 3)}, {"B", V(1.000001, 2, 3)}};
    EXPECT_NO_THROW(
        Calculate({{V(0, 0, 0), 1.0F, V(0, 0, 0), "A"}, {V(0, 0, 0), 1.0F, V(0, 0, 0), "B"}}, close));
    const SessionOffsetService::Table apart{{"A", V(1, 2, 3)}, {"B", V(1.001, 2, 3)}};
    EXPECT_THROW(Calculate({{V(0, 0, 0), 1.0F, V(0, 0, 0), "A"}, {V(0, 0, 0), 1.0F, V(0, 0, 0), "B"}}, apart),
                 base::InvalidOperationError);
    // A session the project does not list only warns.
    testing::ScopedLogCapture log;
    EXPECT_NO_THROW(
        Calculate({{V(0, 0, 0), 1.0F, V(0, 0, 0), "A"}, {V(0, 0, 0), 1.0F, V(0, 0, 0), "C"}}, close));
    EXPECT_TRUE(log->Contains("Can't find Session 'C'"));
}

// --- The controller -----------------------------------------------------------------------------------

class CenterOfGravityControllerTest : public CenterOfGravityTest {
protected:
    // The callbacks capture the fixture, which outlives the controller because each test creates
    // that as a local. Sessions stays empty, so no session offset plays a part in these tests.
    CenterOfGravityEnvironment Environment() {
        CenterOfGravityEnvironment env;
        env.Executor = [this] { return &executor; };
        env.ShownElements = [this] { return shown; };
        env.Bounds = [this](const ElementIdentifier& element) -> std::optional<Bounds> {
            const auto found = boxes.find(element.Id());
            return found != boxes.end() ? std::optional(found->second) : std::nullopt;
        };
        // Only records the request and answers nothing, as a loading job would still be running.
        // The test decides when the values arrive, even after the mode has been left.
        env.LoadAttributes = [this](std::vector<std::string> names,
                                    std::function<void(ElementAttributeTexts)> done) {
            requested.push_back(std::move(names));
            pending.push_back(std::move(done));
        };
        env.ShowMessage = [this](const std::string& text, const std::string&) { messages.push_back(text); };
        env.FitCamera = [this] { ++fits; };
        env.Recolour = [this] { ++recolours; };
        env.BackupTreeStates = [this] { ++backups; };
        env.RestoreTreeStates = [this] { ++restores; };
        return env;
    }
    // Delivers the last request's values.
    void Deliver(const ElementAttributeTexts& values) {
        ASSERT_FALSE(pending.empty());
        auto done = std::move(pending.back());
        pending.clear();
        done(values);
    }
    // A null argument leaves its attribute out altogether, which is how the tests make elements
    // without weight or without centre.
    static AttributeTexts Values(const char* weight, const char* x, const char* y, const char* z) {
        AttributeTexts values{{"Uid", std::string("U")}};
        for (const auto& [name, value] :
             {std::pair{"DryWeight", weight}, {"Dry CG X", x}, {"Dry CG Y", y}, {"Dry CG Z", z}}) {
            if (value != nullptr) {
                values.insert({name, std::string(value)});
            }
        }
        return values;
    }

    // Must be declared before the frame driver, which is constructed with it; members are
    // initialised in order of declaration.
    core::ExecutionController executor;
    testing::FrameDriver frames{executor};
    core::GuiStateHandler state;
    // Read anew through the environment at each call, so a test hides an element by removing it
    // here and then telling the controller.
    std::vector<ElementIdentifier> shown{Element(0), Element(1), Element(2), Element(3)};
    // The box centres lie at x 1, 3, 5 and 7, and the centres given in the tests fall inside them,
    // so none is dropped as implausible.
    std::map<std::int32_t, Bounds> boxes{{0, Bounds(Vector3(1, 0, 0) + Shift(), Vector3(2, 2, 2))},
                                         {1, Bounds(Vector3(3, 0, 0) + Shift(), Vector3(2, 2, 2))},
                                         {2, Bounds(Vector3(5, 0, 0) + Shift(), Vector3(2, 2, 2))},
                                         {3, Bounds(Vector3(7, 0, 0) + Shift(), Vector3(2, 2, 2))}};
    std::vector<std::vector<std::string>> requested;
    std::vector<std::function<void(ElementAttributeTexts)>> pending;
    std::vector<std::string> messages;
    int fits = 0;
    int recolours = 0;
    int backups = 0;
    int restores = 0;
};

TEST_F(CenterOfGravityControllerTest, TheModeColoursTheShownElementsAndPlacesBothMarkers) {
    CenterOfGravityController controller(Environment());
    EXPECT_FALSE(controller.ShowCOG());
    state.Set(core::ConfigKey::CenterOfGravity, true);
    // The request is made in a later frame, not inside Set, so frames have to run until it shows
    // up; 20 is the limit before the test fails.
    ASSERT_TRUE(frames.RunUntil([&] { return !pending.empty(); }, 20));
    EXPECT_EQ(requested.back(), controller.ParserManager().UsedAttributes());
    ElementAttributeTexts loaded;
    loaded.insert({Element(0), Values("1 kg", "1 m", "0 m", "0 m")});
    loaded.insert({Element(1), Values("3 kg", "3 m", "0 m", "0 m")});
    loaded.insert({Element(2), Values("4 kg", nullptr, nullptr, nullptr)});
    // A centre without a weight cannot be used, so this element gets the red of those with neither
    // and adds nothing to either marker.
    loaded.insert({Element(3), Values(nullptr, "7 m", "0 m", "0 m")});
    // Not shown: left out.
    loaded.insert({Element(9), Values("1000 kg", "0 m", "0 m", "0 m")});
    Deliver(loaded);

    using C = CenterOfGravityController;
    EXPECT_EQ(controller.GetCenterOfGravityColor(Element(0)), C::GetColor(true, false, false));
    EXPECT_EQ(controller.GetCenterOfGravityColor(Element(2)), math::types::Color(1.0F, 0.92F, 0.016F, 0.3F));
    EXPECT_EQ(controller.GetCenterOfGravityColor(Element(3)), math::types::Color(1.0F, 0.0F, 0.0F, 0.3F));
    // Grey although values were loaded for it, because values of elements that are not shown are
    // discarded before the calculation.
    EXPECT_EQ(controller.GetCenterOfGravityColor(Element(9)), math::types::Color(0.5F, 0.5F, 0.5F, 1.0F));
    EXPECT_EQ(controller.CurrentItems().size(), 4u);
    ASSERT_TRUE(controller.TotalMarker());
    ASSERT_TRUE(controller.ApproximatedMarker());
    // 1 kg at 1 and 3 kg at 3; the approximation adds 4 kg at the box centre 5.
    ExpectNear(controller.TotalMarker()->Position, Vector3(2.5F, 0, 0) + Shift());
    // (1 * 1 + 3 * 3 + 4 * 5) / 8 kg = 30 / 8 = 3.75. Marker positions are scene coordinates and
    // contain the translation, while the label text below shows plain 2.500m.
    ExpectNear(controller.ApproximatedMarker()->Position, Vector3(3.75F, 0, 0) + Shift());
    EXPECT_EQ(controller.TotalMarker()->Text,
              "Center Of Gravity (Dry):\n X: 2.500m\n Y: 0.000m\n Z: 0.000m\n Weight: 4 kg\n");
    EXPECT_EQ(controller.ApproximatedMarker()->Config.CommentHeadline,
              "Approximated Center Of Gravity (Dry)");
    EXPECT_TRUE(controller.HasResults());
    EXPECT_EQ(fits, 1);
    EXPECT_TRUE(messages.empty());

    // Another length unit writes the labels anew in it.
    core::UnitSystemConverter::SetUnit(core::UnitType::mm);
    ASSERT_TRUE(frames.RunUntil([&] { return !pending.empty(); }, 20));
    Deliver(loaded);
    // The unit is global and has to be put back for other tests. The label still reads in mm
    // afterwards, because the recalculation this triggers waits for a frame and for new values.
    core::UnitSystemConverter::SetUnit(core::UnitType::m);
    EXPECT_TRUE(controller.TotalMarker()->Text.starts_with("Center Of Gravity (Dry):\n X: 2500mm\n"))
        << controller.TotalMarker()->Text;

    // Leaving the mode clears the markers and colours; a late result of it is dropped.
    shown.pop_back();
    // The change is only scheduled when the mode ends in the next step, so the frames run below
    // must not produce a request.
    controller.MarkShownElementsChanged();
    state.Set(core::ConfigKey::CenterOfGravity, false);
    EXPECT_FALSE(controller.TotalMarker());
    EXPECT_EQ(controller.GetCenterOfGravityColor(Element(0)), C::GetColor(false, false, false));
    frames.RunFrames(2);
    EXPECT_TRUE(pending.empty());
    state.Set(core::ConfigKey::CenterOfGravity, true);
    ASSERT_TRUE(frames.RunUntil([&] { return !pending.empty(); }, 20));
    // Keeps the callback of a request that is still open, to call it after the mode has ended. Its
    // values must then create neither markers nor results.
    auto stale = std::move(pending.back());
    pending.clear();
    state.Set(core::ConfigKey::CenterOfGravity, false);
    stale(loaded);
    EXPECT_FALSE(controller.TotalMarker());
    EXPECT_FALSE(controller.HasResults());
}

TEST_F(CenterOfGravityControllerTest,
       ValuesWithoutOrWithUnknownUnitsAreReportedAndLineTrackingRefusesTheMode) {
    CenterOfGravityController controller(Environment());
    state.Set(core::ConfigKey::CenterOfGravity, true);
    ASSERT_TRUE(frames.RunUntil([&] { return !pending.empty(); }, 20));
    ElementAttributeTexts loaded;
    // Three bare coordinates here and the bare "3" of the next element make the 4 in the message.
    loaded.insert({Element(0), Values("1 kg", "1", "0", "0")});
    // The metre given as a weight and the kilogram given as Z are the 2 unknown units: a known
    // unit of the wrong kind counts as unknown. "0 ft" is a valid length.
    loaded.insert({Element(1), Values("3 m", "3", "0 ft", "0 kg")});
    Deliver(loaded);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "4 coordinate values have no unit; they were read as metres.\n"
              "2 attribute values have an unknown unit; they were left out.");
    state.Set(core::ConfigKey::CenterOfGravity, false);

    // Removes the unit message, so that the comparison below sees the refusal alone.
    messages.clear();
    state.Set(core::ConfigKey::LineTrackingActivation, true);
    state.Set(core::ConfigKey::CenterOfGravity, true);
    EXPECT_FALSE(controller.ShowCOG());
    // The refusal also holds for the GUI state itself, not just for the controller, so other
    // readers of the key do not see the mode as on.
    EXPECT_FALSE(core::GuiStateHandler::Is(core::ConfigKey::CenterOfGravity));
    EXPECT_EQ(messages,
              std::vector<std::string>{"Please deactivate LineTracking before activating this feature!"});
}

TEST_F(CenterOfGravityControllerTest, TheTreeKeepsTheShownStatesWhileTheModeIsOnAndPutsThemBackAfter) {
    CenterOfGravityController controller(Environment());
    state.Set(core::ConfigKey::CenterOfGravity, true);
    // No frame has run yet: the backup is taken as part of the state change, before any
    // recalculation.
    EXPECT_EQ(backups, 1);
    EXPECT_EQ(restores, 0);
    // A recalculation inside the mode keeps the one backup.
    controller.MarkShownElementsChanged();
    ASSERT_TRUE(frames.RunUntil([&] { return !pending.empty(); }, 20));
    // A second backup at this point would overwrite the states from before the mode with those
    // changed during it.
    EXPECT_EQ(backups, 1);
    state.Set(core::ConfigKey::CenterOfGravity, false);
    EXPECT_EQ(restores, 1);

    // Refused while line tracking runs: nothing kept, and nothing put back when the refusal is undone.
    state.Set(core::ConfigKey::LineTrackingActivation, true);
    state.Set(core::ConfigKey::CenterOfGravity, true);
    // Leaving may restore only after an entry that took a backup; otherwise the tree would be
    // reset to the states kept from the earlier run.
    state.Set(core::ConfigKey::CenterOfGravity, false);
    EXPECT_EQ(backups, 1);
    EXPECT_EQ(restores, 1);
}

}  // namespace
}  // namespace qzr::tools
