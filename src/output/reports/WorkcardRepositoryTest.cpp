// Work cards read from a workbook: which cards a device lists and in which order, the placeholders of the
// mail texts, and the mail address, whose recipients a package cannot use to add parts of its own.

#include "output/reports/WorkcardRepository.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/spreadsheet/ExcelWrapper.h"
#include "shared/spreadsheet/IExcelElement.h"

namespace qzr::output {
namespace {

std::shared_ptr<shared::IExcelElement> Workbook(const std::vector<std::vector<std::string>>& rows) {
    auto workbook = shared::ExcelWrapper::CreateNew();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            if (!rows[r][c].empty()) {
                workbook->SetValue(static_cast<std::int32_t>(r), static_cast<std::int32_t>(c),
                                   core::Value(rows[r][c]));
            }
        }
    }
    return workbook;
}

std::vector<std::string> Works(const std::vector<WorkCardExcelLine>& lines) {
    std::vector<std::string> works;
    for (const auto& line : lines) {
        works.push_back(line.Work.value_or("-"));
    }
    return works;
}

TEST(WorkcardRepositoryTest, ListsTheCardsOfTheDeviceDatedOnesFirstByDueDate) {
    // Headers in any order and letter case; an empty row is skipped.
    const auto workbook = Workbook({
        {"WORK", "name", "DueDate", "Attributes"},
        {"Later", "tablet-01;TABLET-02", "2024-03-01", "Tag;;Size"},
        {"Undated", "", "", ""},
        {"", "", "", ""},
        {"Sooner", "", "2024-01-15", ""},
        {"Elsewhere", "tablet-03", "2023-01-01", ""},
        {"Unparsable date", "", "next week", ""},
    });
    const struct {
        std::optional<std::string> device;
        std::vector<std::string> works;
    } cases[] = {
        {"tablet-02", {"Sooner", "Later", "Undated", "Unparsable date"}},
        {"tablet-03", {"Elsewhere", "Sooner", "Undated", "Unparsable date"}},
        {std::nullopt, {"Elsewhere", "Sooner", "Later", "Undated", "Unparsable date"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Works(WorkcardRepository::ParseConfigurationFile(*workbook, c.device)), c.works)
            << c.device.value_or("(no name)");
    }
    const auto lines = WorkcardRepository::ParseConfigurationFile(*workbook, "tablet-01");
    ASSERT_EQ(lines[1].Work, "Later");
    EXPECT_EQ(lines[1].LineNumber, 2);
    EXPECT_EQ(lines[1].Attributes, (std::vector<std::string>{"Tag", "", "Size"}));
    EXPECT_FALSE(lines[0].Attributes.has_value());
    // A missing column gives no value at all.
    EXPECT_FALSE(lines[0].Report.has_value());
}

TEST(WorkcardRepositoryTest, ReplacesThePlaceholdersOfMailTexts) {
    WorkCardExcelLine card;
    card.Work = "Check pumps";
    const core::DateTime today(2024, 3, 1);
    const struct {
        const WorkCardExcelLine* card;
        std::optional<std::string> device;
        std::string expected;
    } cases[] = {
        {&card, "tablet-02", "Check pumps on tablet-02, Friday, 01 March 2024 (%WORKCARD%)"},
        {nullptr, std::nullopt, "No workcard selected on , Friday, 01 March 2024 (%WORKCARD%)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WorkcardRepository::ReplaceSpecialTerms("%workcard% on %devicename%, %date% (%WORKCARD%)",
                                                          c.card, c.device, today),
                  c.expected);
    }
}

TEST(WorkcardRepositoryTest, TheMailAddressEscapesItsRecipientsAndSubject) {
    EXPECT_EQ(WorkcardRepository::MailToUrl("a@b.de,c@d.de", "New changes"),
              "mailto:a@b.de,c@d.de?Subject=New%20changes&Body=---%20Please%20paste%20body%20from%"
              "20clipboard%20---");
    // A recipient text that tries to set its own body or copy address stays one recipient.
    EXPECT_EQ(WorkcardRepository::MailToUrl("x@y.de?body=hi&cc=z@w.de", "s"),
              "mailto:x@y.de%3Fbody%3Dhi%26cc%3Dz@w.de?Subject=s&Body=---%20Please%20paste%20body%20from%"
              "20clipboard%20---");
}

}  // namespace
}  // namespace qzr::output
