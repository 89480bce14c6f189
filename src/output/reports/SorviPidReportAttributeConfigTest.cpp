// The P&ID report configuration's scopes: where a new one starts, what the selection scope covers, and
// the scopes of the 3D model that it refuses.
#include "output/reports/SorviPidReportAttributeConfig.h"

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "output/reports/ReportDefinition.h"

namespace qzr::output {
namespace {

using model::elements::ElementIdentifier;
using model::elements::ElementSource;
using Type = ReportTarget::Type;

TEST(SorviPidReportAttributeConfigTest, ANewConfigurationStartsWithTheDefinitionsScopeElseTheSheetInFront) {
    struct Case {
        Type definitionScope;
        bool withDefinition;
        Type expected;
    };
    for (const Case& c :
         {Case{Type::Unknown, false, Type::CurrentDrawing}, Case{Type::Unknown, true, Type::CurrentDrawing},
          Case{Type::AllOpen, true, Type::AllOpen}, Case{Type::All, true, Type::All}}) {
        SorviPidReportAttributeConfig config({});
        if (c.withDefinition) {
            auto definition = std::make_shared<ReportDefinition>();
            definition->InitialScope = c.definitionScope;
            config.SetDefinition(definition);
        }
        config.InitialiseScope();
        EXPECT_EQ(config.Scope(), c.expected) << ReportTarget::Name(c.definitionScope);
        // A scope once set stays.
        config.SetScope(Type::Selected);
        config.InitialiseScope();
        EXPECT_EQ(config.Scope(), Type::Selected);
    }
}

TEST(SorviPidReportAttributeConfigTest,
     TheSelectionScopeIsTheSelectionOfTheSheetInFrontAnd3DScopesAreRefused) {
    SorviPidReportAttributeConfig config({});
    EXPECT_EQ(config.AttributeSource(), model::AttributeSource::SorviPid);
    config.CurrentSelection = {ElementIdentifier(4, ElementSource::SorviPid),
                               ElementIdentifier(1, ElementSource::SorviPidSketch)};
    config.SetScope(Type::Selected);
    EXPECT_EQ(config.IncludedObjects(), config.CurrentSelection);
    // Without a sheet in front or open sheets nothing is covered.
    for (const Type scope : {Type::CurrentDrawing, Type::AllOpen}) {
        config.SetScope(scope);
        EXPECT_TRUE(config.IncludedObjects().empty()) << ReportTarget::Name(scope);
    }
    for (const Type scope : {Type::Visible, Type::Unknown}) {
        config.SetScope(scope);
        EXPECT_THROW(config.IncludedObjects(), base::ArgumentOutOfRangeError) << ReportTarget::Name(scope);
    }
    // Without the viewer an element has no colour.
    EXPECT_EQ(config.GetHexColor(ElementIdentifier(4, ElementSource::SorviPid)), "<does not exist>");
}

}  // namespace
}  // namespace qzr::output
