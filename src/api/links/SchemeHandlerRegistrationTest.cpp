/*
 * Checks the registration's text functions and the recognition of the login redirect on plain
 * strings, without touching the user's folders.
 */
#include "api/links/SchemeHandlerRegistration.h"

#include <gtest/gtest.h>

#include "api/links/MobileDeeplinkHandler.h"

namespace qzr::api {
namespace {

TEST(SchemeHandlerRegistrationTest, TheDefaultHandlerReplacesOnlyItsOwnLine) {
    struct Case {
        std::string Before;
        std::string After;
    };
    // The cases are an empty file, a file without the section, an old entry to replace, and a
    // section without the entry that another section follows.
    const std::vector<Case> cases{
        {"", "[Default Applications]\nx-scheme-handler/qzrapi=qzrviewer-qzrapi.desktop;\n"},
        {"[Added Associations]\ntext/plain=gedit.desktop;\n",
         "[Added Associations]\ntext/plain=gedit.desktop;\n[Default Applications]\n"
         "x-scheme-handler/qzrapi=qzrviewer-qzrapi.desktop;\n"},
        {"[Default "
         "Applications]\ntext/html=firefox.desktop;\nx-scheme-handler/qzrapi=old.desktop;\n[Other]\na=b\n",
         "[Default "
         "Applications]\ntext/html=firefox.desktop;\nx-scheme-handler/qzrapi=qzrviewer-qzrapi.desktop;\n"
         "[Other]\na=b\n"},
        {"[Default Applications]\ntext/html=firefox.desktop;\n[Other]\na=b\n",
         "[Default "
         "Applications]\ntext/html=firefox.desktop;\nx-scheme-handler/qzrapi=qzrviewer-qzrapi.desktop;\n"
         "[Other]\na=b\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SchemeHandlerRegistration::WithDefaultHandler(c.Before, "qzrviewer-qzrapi.desktop"),
                  c.After)
            << c.Before;
        // Once set, setting again changes nothing.
        EXPECT_EQ(SchemeHandlerRegistration::WithDefaultHandler(c.After, "qzrviewer-qzrapi.desktop"),
                  c.After);
    }
}

TEST(SchemeHandlerRegistrationTest, TheProgramPathIsQuotedForTheExecLine) {
    EXPECT_EQ(SchemeHandlerRegistration::QuoteExecArgument("/opt/qzr viewer/bin/qzrviewer"),
              "\"/opt/qzr viewer/bin/qzrviewer\"");
    // Without the C++ escapes the input is /a"b$c`d\e%f: the four characters special inside quotes
    // get a backslash, and the percent sign is doubled.
    EXPECT_EQ(SchemeHandlerRegistration::QuoteExecArgument("/a\"b$c`d\\e%f"), "\"/a\\\"b\\$c\\`d\\\\e%%f\"");
}

// What counts is auth standing alone behind the scheme: upper case, a single slash before it and a
// slash after it are accepted. As a query value, as the end of a longer path or without the scheme
// it is no redirect.
TEST(SchemeHandlerRegistrationTest, OnlyTheSignInRedirectIsTheLogins) {
    EXPECT_TRUE(MobileDeeplinkHandler::IsLoginRedirect("qzrapi://auth?code=c&state=s"));
    EXPECT_TRUE(MobileDeeplinkHandler::IsLoginRedirect("QZRAPI:/auth/?code=c"));
    EXPECT_FALSE(MobileDeeplinkHandler::IsLoginRedirect("qzrapi://?Name=auth&CMD!Select"));
    EXPECT_FALSE(MobileDeeplinkHandler::IsLoginRedirect("qzrapi://C:/Models/auth?CMD!Select"));
    EXPECT_FALSE(MobileDeeplinkHandler::IsLoginRedirect("auth?code=c"));
}

}  // namespace
}  // namespace qzr::api
