// The document loader as the menu reaches it: link files chosen by the user load into an empty source
// at once and ask append or replace otherwise, and addresses from a package or a command stay inside the
// package unless they are web addresses.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "core/services/InstanceLocator.h"
#include "model/LinkServicesInstaller.h"
#include "model/files/DocumentLinkCache.h"
#include "model/files/ModelFilePathProvider.h"
#include "shell/ui/InputBoxManager.h"
#include "shell/ui/LoadDocumentProxy.h"
#include "shell/ui/ShellUiTestSupport.h"

namespace qzr::shell {
namespace {

namespace fs = std::filesystem;
using model::AttributeSource;
using model::elements::ElementIdentifier;
using model::elements::ElementSource;

// Every condition selects one element of its own, numbered by its text's length.
class LengthSearch final : public model::ILinkConditionSearch {
public:
    // Returning nullopt for every text reports no complaint, so the conditions of the link files
    // below reach the search whatever they contain.
    std::optional<std::string> ValidateQuery(const std::string&, AttributeSource) override {
        return std::nullopt;
    }
    // The conditions are taken by value because this is a coroutine: its frame keeps them across
    // the yield, when the caller's own vector may be gone.
    core::Routine Search(std::vector<std::string> conditions, AttributeSource,
                         ResultCallback onResult) override {
        // The first step delivers nothing. The results come when the routine is resumed, so a
        // loader that reads them after a single step would find none.
        co_yield nullptr;
        for (std::size_t i = 0; i < conditions.size(); ++i) {
            // The identifier is the length of the condition's text: "A=1" gives element 3, "Bb=2"
            // element 4 and "Ccc=3" element 5. Conditions of equal length would fall on the same
            // element, so test files that must stay apart need different lengths.
            onResult(i, {ElementIdentifier(static_cast<std::int32_t>(conditions[i].size()),
                                           ElementSource::ThreeD)});
        }
    }
};

// Members are built before SetUp runs, so the caches exist before the search is registered. They
// are destroyed in reverse order, proxy first, which keeps the caches and the host alive for as
// long as the loader can reach them.
class LoadDocumentProxyUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's
        // directory. Tests within one program reuse the name, which works because TearDown removes
        // the directory.
        dir = fs::temp_directory_path() / ("qzr_load_document_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        core::InstanceLocator::RegisterInstance<model::ILinkConditionSearch>(search, false);
    }
    void TearDown() override {
        // The chooser is set class-wide and would outlive this test, so it is cleared here rather
        // than left to hand a deleted file to the next one.
        LoadDocumentProxy::SetFileChooser({});
        core::InstanceLocator::UnregisterInstance<model::ILinkConditionSearch>(search.get());
        fs::remove_all(dir);
    }
    // The next file the user chooses.
    void Choose(const std::string& name, const std::string& content) {
        // The temporary stream is closed at the end of this statement, so the content is on disk
        // before the address can be handed out.
        std::ofstream(dir / name) << content;
        const std::string address = "file://" + (dir / name).string();
        // The address is captured by value because the chooser is called after this method has
        // returned. It answers within the call itself, with no dialog to wait for.
        LoadDocumentProxy::SetFileChooser(
            [address](const std::string&, std::function<void(std::string)> chosen) { chosen(address); });
    }
    // Counts elements that have a link, not the links themselves: two links on one element count
    // once.
    std::size_t Links() { return (*caches)[AttributeSource::Default].ElementsWithLink().size(); }
    // Searches the whole widget tree below the window and passes over hidden widgets, since a box
    // may exist without being on the screen. Returns null when none of that name is visible.
    QWidget* Shown(const char* name) {
        for (QWidget* widget : host.window->findChildren<QWidget*>(name)) {
            if (widget->isVisible()) {
                return widget;
            }
        }
        return nullptr;
    }
    void Run(int frames = 10) {
        for (int i = 0; i < frames; ++i) {
            host.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Runs frames until `condition` holds (a busy machine may take its time), at most a minute.
    bool RunUntil(const std::function<bool()>& condition) {
        // The condition is tested before the first frame, so one that already holds costs no time.
        // The deadline is looked at between frames and cannot interrupt a frame that blocks.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            Run(1);
        }
        return true;
    }

    // The loader reaches the host's executor and the test's link caches only.
    DocumentLoadingServices LoaderServices() {
        DocumentLoadingServices services;
        services.Executor = [this] { return &host.executor; };
        services.LinkCaches = [this] { return caches.get(); };
        return services;
    }

    testing::ShellHost host;
    fs::path dir;
    std::shared_ptr<LengthSearch> search = std::make_shared<LengthSearch>();
    std::shared_ptr<model::DocumentLinkCacheManager> caches =
        std::make_shared<model::DocumentLinkCacheManager>(model::RegisteredLinkSearchServices());
    LoadDocumentProxy proxy{testing::MessageBoxes(), LoaderServices()};
};

TEST_F(LoadDocumentProxyUiTest, ALinkFileLoadsIntoAnEmptySourceAtOnceAndAsksAppendOrReplaceOtherwise) {
    // The middle field is the condition. "A=1" has three characters, so this link lands on element
    // 3.
    Choose("first.TXT", "docs/a.pdf|A=1|Manual\n");
    proxy.LoadDocumentLinkFile(AttributeSource::Default);
    // The summary marks the end of the load, so the counts below are read after this wait and not
    // straight after the call.
    ASSERT_TRUE(RunUntil([&] { return Shown("MessageBox") != nullptr; })) << "the summary is shown";
    EXPECT_EQ(Shown("AppendOrReplaceOptionMessage"), nullptr) << "nothing to append to: no question";
    EXPECT_EQ(Links(), 1U) << "an upper-case .TXT is a text link file";
    QWidget* box = Shown("MessageBox");
    bool summary = false;
    for (QLabel* label : box->findChildren<QLabel*>()) {
        summary = summary || label->text().contains("Links file imported");
    }
    EXPECT_TRUE(summary);
    QTest::mouseClick(box->findChildren<QPushButton*>().front(), Qt::LeftButton);
    // The box must be gone before the next load, or a later look for a box could find this one.
    ASSERT_TRUE(RunUntil([&] { return Shown("MessageBox") == nullptr; }));

    // "Bb=2" selects element 4, not 3. With a condition of the same length the count would stay at
    // 1 and an append could not be seen.
    Choose("second.txt", "docs/b.pdf|Bb=2|Other\n");
    proxy.LoadDocumentLinkFile(AttributeSource::Default);
    ASSERT_TRUE(RunUntil([&] { return Shown("AppendOrReplaceOptionMessage") != nullptr; }));
    QWidget* question = Shown("AppendOrReplaceOptionMessage");
    QTest::mouseClick(question->findChild<QPushButton*>("AppendButton"), Qt::LeftButton);
    EXPECT_TRUE(RunUntil([&] { return Links() == 2U; })) << "appended to the links there";
    EXPECT_TRUE((*caches)[AttributeSource::SorviPid].ElementsWithLink().empty())
        << "the other source is untouched";

    Choose("third.txt", "docs/c.pdf|Ccc=3|Third\n");
    proxy.LoadDocumentLinkFile(AttributeSource::Default);
    ASSERT_TRUE(RunUntil([&] { return Shown("AppendOrReplaceOptionMessage") != nullptr; }));
    question = Shown("AppendOrReplaceOptionMessage");
    QTest::mouseClick(question->findChild<QPushButton*>("ReplaceButton"), Qt::LeftButton);
    // The count alone would not tell which link survived. Element 5 belongs to "Ccc=3", so its
    // presence together with a count of 1 shows that elements 3 and 4 were dropped.
    EXPECT_TRUE(RunUntil([&] {
        return Links() == 1U &&
               (*caches)[AttributeSource::Default].HasLinks(ElementIdentifier(5, ElementSource::ThreeD));
    })) << "the old links were replaced";
}

TEST_F(LoadDocumentProxyUiTest,
       AddressesFromPackagesAndCommandsStayInsideThePackageUnlessTheyAreWebAddresses) {
    const model::ModelFilePathProvider local("/data/plant/");
    struct Case {
        const char* address;
        bool allowed;
    };
    for (const Case& c :
         {Case{"colorfiles/status.txt", true}, Case{"../status.txt", false},
          Case{"colorfiles/%2e%2e/x.txt", false}, Case{"/etc/passwd", false},
          Case{"https://plant.example.com/status.xlsx", true}, Case{"http://plant/x.txt", true},
          Case{"ftp://plant/x.txt", false}, Case{"file:///home/user/status.txt", true}}) {
        EXPECT_EQ(LoadDocumentProxy::IsAllowedAddress(c.address, &local), c.allowed) << c.address;
    }
    const model::ModelFilePathProvider web("https://plant.example.com/package/");
    EXPECT_FALSE(LoadDocumentProxy::IsAllowedAddress("file:///home/user/status.txt", &web))
        << "a web package reads no local files";
    EXPECT_TRUE(LoadDocumentProxy::IsAllowedAddress("colorfiles/status.txt", &web));
    EXPECT_FALSE(LoadDocumentProxy::IsAllowedAddress("file:///home/user/status.txt", nullptr))
        << "no package open: no local files";
}

}  // namespace
}  // namespace qzr::shell
