// CSV fields: quoting by RFC 4180 and texts that spreadsheet programs would run as formulas.
#include "shared/spreadsheet/CsvWriter.h"

#include <gtest/gtest.h>

namespace qzr::shared {
namespace {

TEST(CsvWriterTest, FieldsWithSeparatorsQuotesOrBreaksAreQuotedAndFormulasNeutralised) {
    struct Case {
        const char* field;
        const char* written;
    };
    for (const auto& c :
         {Case{"plain", "plain"}, Case{"a;b", "\"a;b\""}, Case{"say \"hi\"", "\"say \"\"hi\"\"\""},
          Case{"two\nlines", "\"two\nlines\""}, Case{"=1+2", "'=1+2"}, Case{"@SUM(A1)", "'@SUM(A1)"},
          Case{"+cmd", "'+cmd"}, Case{"-1", "-1"}, Case{"+2.5", "+2.5"}, Case{"-", "'-"},
          Case{"=a;b", "\"'=a;b\""}, Case{"a=b", "a=b"}, Case{"", ""}}) {
        CsvWriter writer(';');
        writer.SetNeutraliseFormulas(true);
        writer.WriteField(c.field);
        EXPECT_EQ(writer.Text(), c.written) << c.field;
    }
    CsvWriter raw(';');
    raw.WriteRecord({"=1", "x"});
    raw.WriteRecord({});
    EXPECT_EQ(raw.Text(), "=1;x\r\n\r\n");
}

}  // namespace
}  // namespace qzr::shared
