/*
 * Tests the lookup code together with the compiled-in texts: accessors, language codes, the start
 * language, configurations, missing texts and the default font. The tests share the process-wide
 * LocalizationTable, so the fixture puts its sources, policy, callback and language back around
 * each one. Most run on the built-in source; the missing-text test installs a small source of its
 * own, because the built-in one is required to have no gaps. Two tests check data and not
 * behaviour: one walks the whole catalogue, the other scans the program's source tree for term
 * keys.
 */
#include "shell/localization/TranslationManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "base/Errors.h"
#include "platform/access/ErrorHandler.h"
#include "shell/Texts.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/localization/TermCatalogue.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::shell {
namespace {

// Every test starts in English with the built-in table and leaves it so.
class TranslationManagerTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    // The order matters. The factory has to be in place before UpdateSources reads it, and
    // RememberLanguage is cleared before the language changes: a test's callback may capture
    // locals that no longer exist when TearDown runs. The set of terms already logged as missing
    // is not reset and lasts for the whole process.
    static void Reset() {
        LocalizationTable& table = LocalizationTable::Instance();
        table.SetSourceFactory(
            [] { return std::vector<std::shared_ptr<LanguageSource>>{BuiltInLanguageSource()}; });
        table.UpdateSources();
        table.Policy = MissingTextPolicy::Fallback;
        table.RememberLanguage = nullptr;
        table.SetCurrentLanguage("English");
        TranslationManager::SetIsLanguageSetByUser(false);
    }
};

TEST_F(TranslationManagerTest, AccessorsReadTheirTermInTheCurrentLanguageOnEveryRead) {
    EXPECT_EQ(ScriptLocalization::UIScripts_Menu_Views_ViewsViewController::TXT_View(), "View");
    EXPECT_EQ(ScriptLocalization::UIScripts_MessageBox_CloseMessageManager::TXT_CloseTitle(), "Quit");
    // Reading the same accessors again after the switch shows that they do not keep the text of
    // their first read.
    TranslationManager::SetLanguage("de");
    EXPECT_EQ(ScriptLocalization::UIScripts_Menu_Views_ViewsViewController::TXT_View(), "Ansicht");
    EXPECT_EQ(ScriptLocalization::UIScripts_MessageBox_CloseMessageManager::TXT_CloseTitle(), "Beenden");
    EXPECT_EQ(ScriptLocalization::ModelSelection_LoadModel::TXT_Yes(), "Ja");
    EXPECT_EQ(ScriptLocalization::TXT_MissingCatalogueFile(), "Die Katalogdatei fehlt.");
    EXPECT_EQ(ScriptLocalization::Fonts::Default(), "DejaVu Sans");
}

TEST_F(TranslationManagerTest, AccessorsOfCutNamesAndOfAreasDifferingInCaseReadTheirOwnKeys) {
    using Popup = ScriptLocalization::Resources_Prefabs_UI_AttributeConditionPopup;
    // The accessor's name stops after 50 characters, at "Ignor", while the key runs on to
    // "IgnoringWildcards". Equal texts show that the accessor looks up the full key.
    EXPECT_EQ(Popup::TT_NotEqualEverythingThatDoesNotContainPhraseIgnor(),
              *TranslationManager::Get("Resources/Prefabs/UI/AttributeConditionPopup/"
                                       "TT_NotEqualEverythingThatDoesNotContainPhraseIgnoringWildcards"));
    EXPECT_EQ(Popup::TT_NotLikeEverythingThatDoesNotContainPhraseUsingW(),
              *TranslationManager::Get("Resources/Prefabs/UI/AttributeConditionPopup/"
                                       "TT_NotLikeEverythingThatDoesNotContainPhraseUsingWildcards"));
    // "QR" and "Qr" are two areas, since keys are case-sensitive. Each of the two terms exists in
    // one of them only, and under the Fallback policy Get gives nothing just when no source holds
    // the key.
    EXPECT_EQ(ScriptLocalization::ModelSelection_QR::TXT_QrScan(), "Scan QR code");
    EXPECT_TRUE(TranslationManager::Get("ModelSelection/Qr/TXT_CaptureQr"));
    EXPECT_FALSE(TranslationManager::Get("ModelSelection/Qr/TXT_QrScan"));
    EXPECT_FALSE(TranslationManager::Get("ModelSelection/QR/TXT_CaptureQr"));
}

// Reads the catalogue directly and not through the table, where the Fallback policy would cover a
// missing translation with the English text.
TEST_F(TranslationManagerTest, EveryTermHasATextInEveryLanguageWithTheSamePlaceholders) {
    // Matches capitals, digits and underscores in braces, such as "{FILE}" or "{0}"; a name in
    // small letters would not be seen as a placeholder.
    const std::regex placeholder(R"(\{[A-Z_0-9]+\})");
    auto placeholders = [&](const std::string& text) {
        // A multiset keeps repeats, so a translation that uses "{0}" once where the English text
        // has it twice is reported, while a different order of placeholders is accepted.
        std::multiset<std::string> found;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder);
             it != std::sregex_iterator(); ++it) {
            found.insert(it->str());
        }
        return found;
    };
    // The lower bound keeps the loop from passing without checking anything if the catalogue came
    // out empty or cut short.
    ASSERT_GE(CatalogueTermCount(), 935U);
    for (std::size_t i = 0; i < CatalogueTermCount(); ++i) {
        const CatalogueTerm term = CatalogueTermAt(i);
        const std::string english = term.Texts[0];
        for (std::size_t language = 1; language < term.Texts.size(); ++language) {
            const std::string text = term.Texts[language];
            EXPECT_FALSE(text.empty()) << term.Key << " in " << CatalogueLanguages()[language].Name;
            EXPECT_EQ(placeholders(text), placeholders(english)) << term.Key;
        }
    }
    // The placeholders the code fills in.
    const std::pair<const char*, std::set<std::string>> filled[] = {
        {"ControllerScripts/Drawings/TwoSidedISOs/TwoSidedISOManager/TXT_FileIsEmpty", {"{FILE}"}},
        {"ControllerScripts/SorviPid/SorviPidController/TXT_SVGFileCouldntBeOpened", {"{FILE}"}},
        {"ControllerScripts/ObjectImporterAndExporter/TXT_ObjectsSelectedForExport", {"{NUM_OBJECTS}"}},
        {"UIScripts/Menu/AttributesView/AttributesViewController/TXT_ObjectsSelectedSingular",
         {"{NUM_OBJECTS}"}},
        {"UIScripts/Menu/AttributesView/AttributesViewController/TXT_ObjectsSelectedPlural",
         {"{NUM_OBJECTS}"}},
        {"UIScripts/Menu/Views/ViewsViewController/TXT_InsertNameOfNewView", {"{ACTIVE_VIEW}"}},
        {"UIScripts/Packages/Conditions/ConditionsTreeView/TXT_DeleteGroupingCondition",
         {"{NUM_SUBCONDITIONS}"}},
        {"UIScripts/Packages/IO/PackagesIOManager/TXT_FileIsEmpty", {"{URL}"}},
        {"UIScripts/Packages/IO/PackagesIOManager/TXT_ImportError", {"{NUM_ERRORS}"}},
        {"UIScripts/Packages/IO/PackagesIOManager/TXT_ImportErrors", {"{NUM_ERRORS}"}},
        {"UIScripts/Packages/PackagesTreeView/TXT_DeletePackage", {"{PACKAGE}"}},
        {"UIScripts/Packages/PackagesTreeView/TXT_DeletePackageIncludingChildObjects",
         {"{NUM_OBJECTS}", "{PACKAGE}"}},
        {"UIScripts/SketchPanel/SketchItemCatalogue/ExcelFile/TXT_XLSVariantKeyExists", {"{VARIANT}"}},
        {"Utils/ObjImporter/TXT_ErrorFileIsTooBig", {"{NUM_VERTICES}"}},
        {"Markup/TXT_ErrorSavingMessage", {"{0}"}},
        {"Spraying/TXT_SprayingStatusbarInfo", {"{0}"}},
        {"Tree/Labels/TXT_Delete_confirm_number", {"{0}"}},
        {"Tree/Labels/TXT_ErrorSavingProject", {"{0}"}},
    };
    // Compares against the names the code replaces, because a placeholder misspelt the same way in
    // both languages would pass the check above. Sets are used here, so a text may repeat a
    // placeholder.
    for (const auto& [key, wanted] : filled) {
        for (const char* code : {"en", "de"}) {
            TranslationManager::SetLanguage(code);
            const std::optional<std::string> text = TranslationManager::Get(key);
            ASSERT_TRUE(text) << key;
            const auto found = placeholders(*text);
            EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), wanted) << key << " in " << code;
        }
    }
}

TEST_F(TranslationManagerTest, ATextThatLeadsAStatusLineBeforeItsColonEndsWithoutAFullStop) {
    // A failed download reads "<lead>: [address] code - message" in the status bar.
    for (const char* code : {"en", "de"}) {
        TranslationManager::SetLanguage(code);
        const std::string lead = Localize(platform::ErrorHandler::TermKey);
        // Has to stop the test on an empty text, since calling back() on an empty string is
        // undefined.
        ASSERT_FALSE(lead.empty()) << code;
        EXPECT_NE(lead.back(), '.') << code << ": " << lead;
    }
}

TEST_F(TranslationManagerTest, SetLanguageTakesCodesInexactlyAndDebugInAnyCase) {
    // "de-AT" and "de_DE.UTF-8" are matched by their language part "de", and "EN-gb" shows that
    // case does not count. Debug has to come out in the table's spelling however it was typed.
    const std::pair<const char*, const char*> cases[] = {
        {"de", "German"},     {"en", "English"},  {"de-AT", "German"}, {"de_DE.UTF-8", "German"},
        {"EN-gb", "English"}, {"debug", "Debug"}, {"DEBUG", "Debug"},  {"Debug", "Debug"},
    };
    for (const auto& [code, language] : cases) {
        TranslationManager::SetLanguage(code);
        EXPECT_EQ(TranslationManager::CurrentLanguage(), language) << code;
    }
    TranslationManager::SetLanguage("debug");
    EXPECT_EQ(TranslationManager::GetLanguage(), "Debug");
    // The Debug language shows the English text in brackets, so "Yes" becomes "[Yes]".
    EXPECT_EQ(ScriptLocalization::ModelSelection_LoadModel::TXT_Yes(), "[Yes]");
    TranslationManager::SetLanguage("de");
    EXPECT_EQ(TranslationManager::GetLanguage(), "de");
}

TEST_F(TranslationManagerTest, AnUnknownCodeFailsWithTheCodeAsGivenAndKeepsTheLanguage) {
    // Starts from German and not from the fixture's English, so a failed call that fell back to
    // the default language would be noticed.
    TranslationManager::SetLanguage("de");
    for (const char* code : {"xx-YY", "Klingon", ""}) {
        try {
            TranslationManager::SetLanguage(code);
            // Reached only when SetLanguage did not throw.
            ADD_FAILURE() << code;
        } catch (const base::ArgumentError& error) {
            EXPECT_EQ(std::string(error.what()), std::string("Language Code not supported: [") + code + "]");
        }
        EXPECT_EQ(TranslationManager::CurrentLanguage(), "German");
    }
}

// Of the four calls, two count: the second "German" is already current and "Elvish" matches no
// language, which leaves the switches to German and to English.
TEST_F(TranslationManagerTest, TheLanguageIsRememberedAndAnnouncedOncePerChange) {
    std::vector<std::string> remembered;
    LocalizationTable::Instance().RememberLanguage = [&](const std::string& name) {
        remembered.push_back(name);
    };
    int announced = 0;
    const auto token = OnLocalizeTexts().Subscribe([&] { ++announced; });
    TranslationManager::SetCurrentLanguage("German");
    TranslationManager::SetCurrentLanguage("German");
    TranslationManager::SetCurrentLanguage("Elvish");
    TranslationManager::SetCurrentLanguage("English");
    // The subscriber refers to the local counter, so it has to be removed before the test ends and
    // TearDown can switch the language again.
    OnLocalizeTexts().Unsubscribe(token);
    EXPECT_EQ(remembered, (std::vector<std::string>{"German", "English"}));
    EXPECT_EQ(announced, 2);
}

TEST_F(TranslationManagerTest, TheStartLanguageIsTheRememberedOneElseTheDevicesElseEnglish) {
    LocalizationTable& table = LocalizationTable::Instance();
    // The remembered language wins over a device set to English.
    table.ChooseStartLanguage(std::string("German"), {"en_US.UTF-8"});
    EXPECT_EQ(table.CurrentLanguage(), "German");
    // "Elvish" is not in the table and "fr_FR" matches no language of it, so the second device
    // entry decides, through its language part "de".
    table.ChooseStartLanguage(std::string("Elvish"), {"fr_FR", "de_CH.UTF-8"});
    EXPECT_EQ(table.CurrentLanguage(), "German");
    // With nothing remembered and no device match, the first enabled language is taken.
    table.ChooseStartLanguage(std::nullopt, {"fr_FR"});
    EXPECT_EQ(table.CurrentLanguage(), "English");
}

TEST_F(TranslationManagerTest, AConfigurationSetsTheLanguageOnlyUntilTheUserChoseOne) {
    ApplyConfigurationLanguage(std::string("de"));
    EXPECT_EQ(TranslationManager::CurrentLanguage(), "German");
    // A configuration without a language changes nothing, so German stays.
    ApplyConfigurationLanguage(std::nullopt);
    EXPECT_EQ(TranslationManager::CurrentLanguage(), "German");
    TranslationManager::SetCurrentLanguage("English");
    // The user's choice takes two steps, the switch and this flag. With the flag set, the "de" of
    // the next configuration is ignored.
    TranslationManager::SetIsLanguageSetByUser(true);
    ApplyConfigurationLanguage(std::string("de"));
    EXPECT_EQ(TranslationManager::CurrentLanguage(), "English");
    // What a saved configuration stores selects the same language again.
    TranslationManager::SetIsLanguageSetByUser(false);
    TranslationManager::SetLanguage("debug");
    const std::string stored = TranslationManager::GetLanguage();
    // Leaves Debug before the stored value is applied, so the last check can only pass if the
    // configuration brought it back.
    TranslationManager::SetLanguage("en");
    ApplyConfigurationLanguage(stored);
    EXPECT_EQ(TranslationManager::CurrentLanguage(), "Debug");
}

TEST_F(TranslationManagerTest, MissingTextsFollowThePolicyAndTheUserNeverSeesAKey) {
    LocalizationTable& table = LocalizationTable::Instance();
    // In this source an empty string is a missing text, while "---" is a text that is meant to be
    // blank. The lists hold two texts for three languages, which leaves French without any.
    table.SetSourceFactory([] {
        auto source = std::make_shared<LanguageSource>(std::vector<LanguageData>{
            {"English", "en", true}, {"German", "de", true}, {"French", "fr", false}});
        source->SetTerm("Area/TXT_Both", {"Both", "Beide"});
        source->SetTerm("Area/TXT_EnglishOnly", {"English only", ""});
        source->SetTerm("Area/TXT_Blank", {"---", "---"});
        return std::vector<std::shared_ptr<LanguageSource>>{source};
    });
    table.UpdateSources();
    EXPECT_EQ(TranslationManager::GetAllLanguages(true), (std::vector<std::string>{"English", "German"}));
    EXPECT_EQ(TranslationManager::GetAllLanguages(false).size(), 3U);
    // French is disabled and so not among the languages that may be set. "debug" becomes "Debug",
    // a language this source does not have.
    EXPECT_THROW(TranslationManager::SetLanguage("fr"), base::ArgumentError);
    EXPECT_THROW(TranslationManager::SetLanguage("debug"), base::ArgumentError);
    TranslationManager::SetLanguage("de");

    const std::pair<MissingTextPolicy, std::optional<std::string>> policies[] = {
        {MissingTextPolicy::Empty, ""},
        {MissingTextPolicy::Fallback, "English only"},
        {MissingTextPolicy::ShowWarning, "<!-Missing Translation [Area/TXT_EnglishOnly]-!>"},
        {MissingTextPolicy::ShowTerm, "Area/TXT_EnglishOnly"},
    };
    // The policy changes only the answer for the term without a German text. "Beide" and the blank
    // text, read as "", stay the same under all four.
    for (const auto& [policy, wanted] : policies) {
        table.Policy = policy;
        EXPECT_EQ(TranslationManager::Get("Area/TXT_EnglishOnly"), wanted);
        EXPECT_EQ(TranslationManager::Get("Area/TXT_Both"), "Beide");
        EXPECT_EQ(TranslationManager::Get("Area/TXT_Blank"), "");
        // What the user is shown does not depend on the policy.
        EXPECT_EQ(TranslationManager::Text("Area/TXT_EnglishOnly"), "English only");
    }
    table.Policy = MissingTextPolicy::Fallback;
    EXPECT_EQ(TranslationManager::Get("Area/TXT_Unknown"), std::nullopt);

    // Capturing starts here, after the loop has already used up the one warning for
    // "Area/TXT_EnglishOnly".
    testing::ScopedLogCapture log;
    EXPECT_EQ(TranslationManager::Text("UIScripts/MessageBox/CloseMessageManager/TXT_CloseAllTabsQuestion"),
              "Close all tabs question");
    EXPECT_EQ(Localize("Area/TT_PDFErrorInFile"), "PDF error in file");
    EXPECT_EQ(Localize("Area/TT_PDFErrorInFile"), "PDF error in file");
    // Two requests, one warning. Logged terms are remembered for the whole process, so this key
    // must be one that nothing asked for earlier.
    EXPECT_EQ(log->Count(core::LogLevel::Warning, "Area/TT_PDFErrorInFile"), 1);
    EXPECT_EQ(TranslationManager::Text("Area/TXT_EnglishOnly"), "English only");
}

TEST_F(TranslationManagerTest, TheDefaultFontIsAnInstalledFamilyAndLeadsTheFallbacks) {
    const std::shared_ptr<FontAsset> font = TranslationManager::Fonts::Default();
    // Needs the DejaVu fonts on the machine that runs the test, and stops here because the next
    // lines read through the pointer.
    ASSERT_NE(font, nullptr) << "fonts-dejavu is not installed";
    EXPECT_EQ(font->Family, "DejaVu Sans");
    EXPECT_TRUE(std::filesystem::exists(font->File));
    // fontconfig would offer another family for this name; FindAsset has to give null and not that
    // substitute.
    EXPECT_EQ(FontAsset::FindAsset("No Such Font Family"), nullptr);

    // Both copies of "A" leave the fallbacks because it already leads the list. Without a primary
    // font the list is passed on unchanged, duplicates included.
    EXPECT_EQ(FontFallbackList(std::string("A"), {"A", "B", "A"}), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(FontFallbackList(std::nullopt, {"A", "B", "A"}), (std::vector<std::string>{"A", "B", "A"}));
}

// Every term key written in the program's sources is a term of the table, so no text falls back to the
// words of its key.
TEST_F(TranslationManagerTest, EveryTermKeyInTheSourcesIsInTheTable) {
    // Finds whole string literals with at least one area before the name, such as
    // "Markup/TXT_ErrorSavingMessage"; group 1 is the key without its quotes. A bare "TXT_Yes" or
    // a key split over two literals is not matched.
    const std::regex key(R"re("((?:[A-Za-z][A-Za-z0-9]*/)+(?:TXT|TT)_[A-Za-z0-9_]+)")re");
    const std::filesystem::path root = QZR_SOURCE_ROOT;
    std::set<std::string> missing;
    int files = 0;
    int keys = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::filesystem::path& path = entry.path();
        const std::string name = path.filename().string();
        // Test files are left out because they use keys that are unknown on purpose, such as
        // "Area/TXT_Unknown".
        if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h") ||
            name.ends_with("Test.cpp") || name.ends_with("TestSupport.h")) {
            continue;
        }
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        // The matches point into this string, so it needs a name and has to outlive the loop over
        // them.
        const std::string source = text.str();
        ++files;
        for (auto it = std::sregex_iterator(source.begin(), source.end(), key); it != std::sregex_iterator();
             ++it) {
            ++keys;
            if (!LocalizationTable::Instance().HasTerm((*it)[1].str())) {
                // The set merges repeats of a key within one file, while the same key in another
                // file gets an entry of its own.
                missing.insert((*it)[1].str() + " in " + std::filesystem::relative(path, root).string());
            }
        }
    }
    // A wrong root directory or a pattern that matches nothing would leave the set empty and the
    // test green; these minimums catch both.
    EXPECT_GT(files, 100);
    EXPECT_GT(keys, 5);
    for (const std::string& term : missing) {
        ADD_FAILURE() << term;
    }
}

}  // namespace
}  // namespace qzr::shell
