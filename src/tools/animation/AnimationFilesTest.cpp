/*
 * Writes animation configurations to containers, reads them back and checks both the result and
 * the error texts. The central path is ToContainer, then Serialize and Parse over bytes, then
 * AnimationConfiguration::Parse, which rebuilds the elements from the nested JSON. The element and
 * limit tests go straight to AnimationDefinition::ReadJson, since those rules concern the JSON
 * alone. Parse removes the nested definition from the container it is given, so a container that
 * is read again, or compared afterwards, must not be the one already parsed. The tests share
 * helpers but no state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Errors.h"
#include "shared/containers/FeatureTypes.h"
#include "shared/containers/SerializationContainer.h"
#include "tools/animation/AnimationFiles.h"

namespace qzr::tools::animation {
namespace {

using shared::SerializationContainer;

// A configuration with every element class, time stamps and a sketch dependency.
AnimationConfiguration Sample() {
    AnimationConfiguration configuration;
    configuration.Name = "Valve sequence";
    configuration.Timestamps["Open"] = core::TimeSpan(2 * core::TimeSpan::TicksPerSecond);
    // Differs from "Open" only in case, so both entries survive only while time stamp names stay
    // case-sensitive. One day plus 5 ticks needs both the day part and the smallest fraction to be
    // kept in the text.
    configuration.Timestamps["open"] = core::TimeSpan(core::TimeSpan::TicksPerDay + 5);
    SketchDependency sketch;
    sketch.Source = "Area 3.qzrsk";
    sketch.SketchIdentifier = core::Guid::NewGuid();
    sketch.Configuration[core::Guid::NewGuid()] = "Pump 1";
    configuration.Sketches.push_back(sketch);
    // The round-trip test fetches these elements by position, so the order of the Append calls
    // matters: the wall-clock colour is element 1 and the Set is element 3.
    Animates list;
    auto move =
        std::make_unique<Animate>("0s", "10s", 0, 100, Fill::Freeze, -1, CalcMode::Spline, "0 mm;100 mm");
    move->AttributeName = "Symbol Attributes/Height";
    // Two key times enclose a single interval, so one group of four spline numbers goes with them.
    move->KeySplines = ".5 0 .5 1";
    move->KeyTimes = "0;1";
    list.Append(std::move(move));
    auto colour =
        std::make_unique<AnimateColor>("wallclock(2021-03-01T08:00:00.0000000Z)", "1.5s", 0, Fill::Remove, 1);
    colour->AttributeName = "Diffuse Color";
    colour->Values = "FF0000FF;0000FFFF";
    colour->Restart = Restart::WhenNotActive;
    list.Append(std::move(colour));
    auto visible = std::make_unique<AnimateVisibility>();
    visible->AttributeName = "Visible";
    visible->SetBeginText("1s");
    visible->SetDurText("2s");
    visible->Values = "True;False";
    list.Append(std::move(visible));
    auto set = std::make_unique<Set>("0s", "1s", 3, Fill::Freeze, 0);
    set->AttributeType = "XML";
    list.Append(std::move(set));
    configuration.ResolvedAnimations.Animations["Pump 1"] = std::move(list);
    return configuration;
}

// Passing through bytes means the reader gets only what was really stored. It also yields a
// separate container, so parsing the result leaves the argument complete for later comparison.
SerializationContainer ThroughBytes(const SerializationContainer& container) {
    std::vector<std::uint8_t> bytes;
    container.Serialize(bytes);
    return SerializationContainer::Parse(bytes);
}

TEST(AnimationFiles, RoundTripIsByteExact) {
    const auto configuration = Sample();
    const auto written = configuration.ToContainer();
    // Not const, because Parse takes the nested container out of it.
    auto read = ThroughBytes(*written);
    const auto parsed = AnimationConfiguration::Parse(&read);
    EXPECT_EQ(parsed.Name, "Valve sequence");
    EXPECT_EQ(parsed.Identifier, configuration.Identifier);
    EXPECT_EQ(parsed.Version, configuration.Version);
    EXPECT_EQ(parsed.GetAnimationTargetType(), AnimationTargetType::Sketch);
    const auto again = parsed.ToContainer();
    // Only the contents are compared. The definition gets a new version identifier on every write,
    // so the container information of two writes differs even when nothing else does.
    EXPECT_EQ(*again->Content, *written->Content);
    EXPECT_EQ(*again->Dependencies.at("Animations")->Content,
              *written->Dependencies.at("Animations")->Content);
    // The elements came back as their own classes with the types derived from their texts.
    const auto& list = parsed.ResolvedAnimations.Animations.at("PUMP 1");  // keys ignore case
    // An ASSERT rather than an EXPECT, because the lines below index up to element 3 and a shorter
    // list would be read out of bounds.
    ASSERT_EQ(list.Count(), 4U);
    EXPECT_NE(dynamic_cast<const Animate*>(list.Elements()[0].get()), nullptr);
    EXPECT_EQ(list.Elements()[1]->GetAnimationBeginType(), AnimationBeginType::WallClock);
    EXPECT_EQ(list.Elements()[1]->Restart, Restart::WhenNotActive);
    // The cast to a reference throws std::bad_cast if the element came back as another class,
    // which also fails the test.
    EXPECT_EQ(dynamic_cast<const Set&>(*list.Elements()[3]).AttributeType, "XML");
    EXPECT_EQ(parsed.Timestamps.at("open"), core::TimeSpan(core::TimeSpan::TicksPerDay + 5));
    EXPECT_EQ(parsed.Sketches.at(0).SketchName(), "Area 3");
}

TEST(AnimationFiles, NewConfigurationIsEmptyAndVersionsFollowTheWrites) {
    const AnimationConfiguration configuration;
    EXPECT_EQ(configuration.GetAnimationTargetType(), AnimationTargetType::Undefined);
    const auto first = configuration.ToContainer();
    // The exact text is part of the check: two-space indentation, with an empty map and an empty
    // list each kept on one line.
    EXPECT_EQ(*first->Content, "{\n  \"Timestamps\": {},\n  \"Sketches\": []\n}");
    const auto& definition = *first->Dependencies.at("Animations");
    EXPECT_EQ(*definition.Content, "{\n  \"Animations\": {}\n}");
    EXPECT_EQ(definition.Info->FeatureType, shared::FeatureTypes::AnimationDefinition);
    EXPECT_EQ(definition.Info->Name, "Animations");
    EXPECT_EQ(first->Info->MajorVersion, 2);
    const auto second = configuration.ToContainer();
    // The configuration writes its own version unchanged, while the nested definition is given a
    // new one each time. The configuration is const here, so the new identifier goes to the
    // container and not back into the object.
    EXPECT_EQ(second->Info->VersionIdentifier, first->Info->VersionIdentifier);
    EXPECT_NE(second->Dependencies.at("Animations")->Info->VersionIdentifier,
              definition.Info->VersionIdentifier);
}

TEST(AnimationFiles, TargetTypeFollowsKeysAndSketches) {
    AnimationConfiguration configuration;
    // The list under the key is empty, yet the GUID key alone is enough to make the target an
    // object.
    configuration.ResolvedAnimations.Animations["0f8fad5b-d9cb-469f-a165-70867728950e"] = Animates();
    EXPECT_EQ(configuration.GetAnimationTargetType(), AnimationTargetType::Object);
    // A sketch dependency outweighs the GUID key, even when the dependency itself is blank.
    configuration.Sketches.emplace_back();
    EXPECT_EQ(configuration.GetAnimationTargetType(), AnimationTargetType::Sketch);
    // The sketch is still there, but without any animated key the type falls back to Undefined.
    configuration.ResolvedAnimations.Animations.erase("0f8fad5b-d9cb-469f-a165-70867728950e");
    EXPECT_EQ(configuration.GetAnimationTargetType(), AnimationTargetType::Undefined);
}

TEST(AnimationFiles, ParsingTakesTheDefinitionOut) {
    auto container = Sample().ToContainer();
    (void)AnimationConfiguration::Parse(container.get());
    EXPECT_FALSE(container->Dependencies.contains("Animations"));
    // The container still says version 2 but has lost its definition, so the second parse must
    // fail. The message carries the container's name, here the one set in Sample.
    try {
        (void)AnimationConfiguration::Parse(container.get());
        FAIL() << "parsed twice";
    } catch (const base::ArgumentError& error) {
        EXPECT_STREQ(error.what(), "Can't parse animation container: Valve sequence");
    }
    container->Info->FeatureType = shared::FeatureTypes::AnimationDefinition;
    EXPECT_THROW((void)AnimationConfiguration::Parse(container.get()), base::ArgumentError);
    EXPECT_THROW((void)AnimationConfiguration::Parse(nullptr), base::ArgumentNullError);
}

TEST(AnimationFiles, ElementsAreCheckedOnReading) {
    struct Case {
        const char* element;
        const char* error;  // empty: accepted
    };
    const Case cases[] = {
        {R"({"Type":"Animate","Begin":"0s","Dur":"1s"})", ""},
        {R"({"Type":1,"Begin":"0s","Dur":"1s"})", ""},
        {R"({"Type":"animate","Begin":"0s","Dur":"1s"})",
         "Requested value 'animate' was not found in AnimationType."},
        {R"({"Type":"AnimateMotion","Begin":"0s","Dur":"1s"})",
         "Abstract types do not have a binding: AnimateMotion"},
        {R"({"Begin":"0s","Dur":"1s"})",
         R"(Error deserializing json - Type property missing in object: {"Begin":"0s","Dur":"1s"})"},
        {R"({"Type":"Set","Begin":"0s"})",
         "The animation file is malformed: an element has no Begin or no Dur."},
        {R"({"Type":"Set","Begin":0,"Dur":"1s"})",
         "The animation file is malformed: the member Begin is no text."},
        {R"({"Type":"Set","Begin":"0s","Dur":"1s","Fill":"Hold"})",
         "Requested value 'Hold' was not found in Fill."},
        {R"({"Type":"Set","Begin":"0s","Dur":"1s","End":"soon"})",
         "The animation file is malformed: End \"soon\" is no time span."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        // A fresh definition for each case, so that nothing left by a refused element can affect
        // the next one.
        AnimationDefinition definition;
        const std::string text = std::string(R"({"Animations":{"k":[)") + c.element + "]}}";
        if (*c.error == '\0') {
            AnimationDefinition::ReadJson(text, definition);
            EXPECT_EQ(definition.Animations.at("K").Count(), 1U);
        } else {
            try {
                AnimationDefinition::ReadJson(text, definition);
                // Records the failure and goes on with the remaining cases, where FAIL would leave
                // the test.
                ADD_FAILURE() << "accepted";
            } catch (const base::Error& error) {
                // The catch takes the common base class because the cases raise different errors:
                // an unknown type name is a FormatError, a type without binding an ArgumentError.
                EXPECT_STREQ(error.what(), c.error);
            }
        }
    }
    AnimationDefinition definition;
    EXPECT_THROW(AnimationDefinition::ReadJson("{\"Animations\":{\"k\":[", definition), base::FormatError);
    EXPECT_THROW(AnimationDefinition::ReadJson("[]", definition), base::FormatError);
}

TEST(AnimationFiles, MoreThanAnAnimationHoldsIsRefusedBeforeItIsBuilt) {
    const std::string element = R"({"Type":"Set","Begin":"0s","Dur":"1s"})";
    // Joins copies with commas, so "0" three times gives "0,0,0". The reserve counts one comma per
    // piece, 6 characters for the 5 needed, which avoids regrowing texts of several megabytes.
    const auto repeated = [](const std::string& piece, std::size_t times) {
        std::string text;
        text.reserve((piece.size() + 1) * times);
        for (std::size_t i = 0; i < times; ++i) {
            text += (i == 0 ? "" : ",") + piece;
        }
        return text;
    };
    std::string keys;
    // Runs from k0 to k100000, which is 100001 different keys and one more than allowed.
    for (int i = 0; i < 100'001; ++i) {
        keys += (i == 0 ? "\"k" : ",\"k") + std::to_string(i) + "\":[]";
    }
    // Most cases sit just past a limit. Elements are counted over the whole file: 100000 under "a"
    // and 100001 under "b" make 200001. Values include the enclosing ones: 4000000 zeros plus the
    // list, the "Animations" object and the root make 4000003. The nesting case puts 40 lists
    // inside those three levels, well over 32. The last case lies exactly on the element limit and
    // must be accepted.
    const struct {
        const char* what;
        std::string text;
        std::string error;  // empty: accepted
    } cases[] = {
        {"one key with many elements", R"({"Animations":{"k":[)" + repeated(element, 200'001) + "]}}",
         "The animation file holds more than 200000 animation elements; an animation holds at most that "
         "many."},
        {"as many over several keys",
         R"({"Animations":{"a":[)" + repeated(element, 100'000) + R"(],"b":[)" + repeated(element, 100'001) +
             "]}}",
         "The animation file holds more than 200000 animation elements; an animation holds at most that "
         "many."},
        {"many keys", R"({"Animations":{)" + keys + "}}",
         "The animation file animates 100001 keys; an animation animates at most 100000."},
        {"many values", R"({"Animations":{"k":[)" + repeated("0", 4'000'000) + "]}}",
         "The animation file holds 4000003 values; an animation holds at most 4000000."},
        {"deep nesting", R"({"Animations":{"k":[)" + std::string(40, '[') + std::string(40, ']') + "]}}",
         "The animation file is malformed: the content is nested deeper than 32 levels."},
        {"all an animation may hold", R"({"Animations":{"k":[)" + repeated(element, 200'000) + "]}}", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AnimationDefinition definition;
        if (c.error.empty()) {
            AnimationDefinition::ReadJson(c.text, definition);
            EXPECT_EQ(definition.Animations.at("k").Count(), 200'000U);
            continue;
        }
        try {
            AnimationDefinition::ReadJson(c.text, definition);
            ADD_FAILURE() << "accepted";
        } catch (const base::FormatError& error) {
            // The expected text is a std::string here, so EXPECT_EQ compares characters and not
            // pointers.
            EXPECT_EQ(error.what(), c.error);
        }
    }

    // A file of a few kilobytes whose definition swells far beyond them is refused as it is read.
    AnimationConfiguration configuration;
    configuration.Name = "Swollen";
    auto container = configuration.ToContainer();
    // Replaces the written definition with about 15.6 million characters, 400000 elements of 38
    // characters plus commas. Such repetition packs very small, which the size check below
    // confirms.
    container->Dependencies.at(AnimationConfiguration::AnimationContainerName)->Content =
        R"({"Animations":{"k":[)" + repeated(element, 400'000) + "]}}";
    std::vector<std::uint8_t> bytes;
    container->Serialize(bytes);
    ASSERT_LT(bytes.size(), 64U << 10);
    // Stays outside the try block: reading the outer container must succeed, and the refusal has
    // to come when the configuration is parsed.
    auto read = SerializationContainer::Parse(bytes);
    try {
        AnimationConfiguration::Parse(&read);
        ADD_FAILURE() << "accepted";
    } catch (const base::FormatError& error) {
        // Only the start is compared, as the message goes on after these words.
        EXPECT_TRUE(
            std::string(error.what())
                .starts_with(
                    "The animation file is refused: the container \"Animations\" would expand to more than"))
            << error.what();
    }
}

TEST(AnimationFiles, OldLayoutIsKeyedByItsDependencies) {
    const auto item = core::Guid::NewGuid();
    auto old = std::make_shared<SerializationContainer>();
    AnimationDefinition perItem;
    Animates list;
    list.Append(std::make_unique<Animate>("0s", "1s", 0, 1, Fill::Remove, 0, CalcMode::Linear, ""));
    list.Append(std::make_unique<Animate>("0s", "5s", 0, 1, Fill::Remove, 0, CalcMode::Linear, ""));
    // In the old layout the key inside a definition is the attribute name, and the elements are
    // created without one. Parsing moves "Height" into AttributeName, as checked below.
    perItem.Animations["Height"] = std::move(list);
    AnimationConfiguration configuration;
    configuration.Name = "Old";
    SketchDependency sketch;
    sketch.Source = "Area.qzrsk";
    // Links the item's GUID to the dependency name "Pump 1". Parsing uses it to give the elements
    // their key and their TargetElement.
    sketch.Configuration[item] = "Pump 1";
    configuration.Sketches.push_back(sketch);
    auto container = configuration.ToContainer();
    // Turns a freshly written container into the old form: the major version selects the old
    // reading, the combined definition is dropped, and each animated item has a dependency under
    // its own name.
    container->Info->MajorVersion = 1;
    container->Dependencies.erase("Animations");
    container->Dependencies["Pump 1"] = perItem.ToContainer();
    const auto parsed = AnimationConfiguration::Parse(container.get());
    const auto& elements = parsed.ResolvedAnimations.Animations.at("Pump 1").Elements();
    ASSERT_EQ(elements.size(), 2U);
    EXPECT_EQ(elements[0]->AttributeName, "Height");
    EXPECT_EQ(elements[0]->TargetElement, item.ToString());
    EXPECT_TRUE(container->Dependencies.contains("Pump 1"));  // the old dependencies stay
}

}  // namespace
}  // namespace qzr::tools::animation
