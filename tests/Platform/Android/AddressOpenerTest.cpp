// The link opener: which links it hands on, the game's own pages, and what a missing or failing
// desktop opener leaves in the log and on the terminal.

#include "Platform/Android/AddressOpener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "Platform/Android/BridgeTestUtil.h"
#include "Platform/Storage/Directories.h"

namespace ff::android {
namespace {

namespace fs = std::filesystem;

// Every link goes through both IsAllowed and Open, which have to agree. The launcher set here
// takes the place of the real opener, so no program starts.
TEST(AddressOpenerTest, OnlyWebAndStoreLinksReachTheOpenerUnchanged) {
    test::EngineLogCapture log;
    std::vector<std::string> opened;
    AddressOpener::SetLauncher([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    struct Case {
        std::string url;
        bool allowed;
    };
    // An upper-case scheme passes and keeps its spelling. Among the refused are a scheme with
    // nothing behind it, text that a command would read as an option, and links holding a space or
    // a line break.
    const Case cases[] = {
        {"https://example.org/privacy?lang=de", true},
        {"HTTP://example.org", true},
        {"market://details?id=com.example.game", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"intent://scan/#Intent;scheme=zxing;end", false},
        {"--help", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n$(reboot)", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AddressOpener::IsAllowed(c.url), c.allowed) << c.url;
        EXPECT_EQ(AddressOpener::Open(c.url), c.allowed) << c.url;
    }
    // The launcher holds a reference to `opened`, so it has to be gone before that vector is.
    AddressOpener::SetLauncher(nullptr);
    EXPECT_EQ(opened,
              (std::vector<std::string>{"https://example.org/privacy?lang=de", "HTTP://example.org",
                                        "market://details?id=com.example.game"}));
    // Eight of the eleven cases are refused. Each is asked about twice, yet only one line per link
    // is expected.
    EXPECT_EQ(log.Count({"Opening a link refused"}), 8);
}

// A content folder whose path needs escaping, a page in it, a file beside it and a link from
// inside to that file.
class ShippedPageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The space and the non-ASCII letter make an unescaped address differ from an escaped one.
        content = fs::path(root.path()) / "Game Content \xC3\x9C";
        fs::create_directories(content / "legal" / "de");
        std::ofstream(content / "legal" / "de" / "privacy-policy.html") << "<html></html>";
        std::ofstream(fs::path(root.path()) / "secret.html") << "secret";
        // This sibling's path starts with the content folder's whole path plus an "x", so
        // comparing bare prefixes would take it for a part of the folder.
        fs::create_directories(content.string() + "x");
        std::ofstream(content.string() + "x/page.html") << "beside";
        // The link's own path lies inside the content folder and only its target lies outside, so
        // the path has to be resolved to tell.
        fs::create_symlink(fs::path(root.path()) / "secret.html", content / "legal" / "out.html");
        Directories::SetStreamingAssets(content.string());
    }
    // The folder setting is static and outlives the fixture, while the folder itself is deleted
    // along with `root`.
    void TearDown() override { Directories::SetStreamingAssets(""); }
    // Builds a link by hand, so that IsAllowed also meets paths that ShippedPageAddress was not
    // asked for. Only spaces are escaped, and ".." stays in the text as written.
    std::string FileLink(const fs::path& path) {
        std::string text = path.generic_string(), out;
        for (char c : text) out += c == ' ' ? std::string("%20") : std::string(1, c);
        return "file://" + out;
    }
    test::TempDataDir root;
    fs::path content;
};

TEST_F(ShippedPageTest, OnlyFilesInsideTheContentFolderOpen) {
    std::string page = AddressOpener::ShippedPageAddress("legal/de/privacy-policy.html");
    // Three slashes mean an empty host followed by an absolute path.
    EXPECT_EQ(page.rfind("file:///", 0), 0u) << page;
    EXPECT_EQ(page.find(' '), std::string::npos) << "escaped, so the opener takes it: " << page;
    EXPECT_TRUE(AddressOpener::IsAllowed(page)) << page;
    EXPECT_TRUE(AddressOpener::IsAllowed(FileLink(content / "legal/de/privacy-policy.html")));

    struct Case {
        const char* name;
        std::string url;
    };
    // "Up and out" climbs from legal to the content folder and on to `root`, where secret.html
    // really exists. The page in the NUL case exists too, so a refusal there cannot come from a
    // missing file.
    const Case refused[] = {
        {"missing page", AddressOpener::ShippedPageAddress("legal/ja/privacy-policy.html")},
        {"a folder", AddressOpener::ShippedPageAddress("legal/de")},
        {"beside the folder", FileLink(fs::path(root.path()) / "secret.html")},
        {"up and out", FileLink(content / "legal" / ".." / ".." / "secret.html")},
        {"a link out", FileLink(content / "legal" / "out.html")},
        {"escaped NUL", FileLink(content / "legal/de/privacy-policy.html") + "%00"},
        {"a host", "file://localhost" + (content / "legal/de/privacy-policy.html").string()},
        {"a name in the same prefix", FileLink(content.string() + "x/page.html")},
    };
    for (const Case& c : refused) EXPECT_FALSE(AddressOpener::IsAllowed(c.url)) << c.name;
}

// The real opener started from a PATH that holds only a stand-in for it.
class DesktopOpenerTest : public ::testing::Test {
  protected:
    // With only the temporary folder on PATH, a real xdg-open cannot be found. The old value is
    // copied first, because setenv may invalidate the pointer that getenv returned.
    void SetUp() override {
        if (const char* path = std::getenv("PATH")) savedPath = path;
        setenv("PATH", bin.path().c_str(), 1);
    }
    void TearDown() override {
        if (savedPath) setenv("PATH", savedPath->c_str(), 1);
    }
    // The stream closes at the end of its statement, before the script is started; Linux refuses
    // to run a file that is still open for writing. A new file has no execute permission, hence
    // the chmod.
    void Install(const std::string& body) {
        std::string file = bin.File("xdg-open");
        std::ofstream(file) << "#!/bin/sh\n" << body;
        chmod(file.c_str(), 0755);
    }
    test::TempDataDir bin;
    // Empty when PATH was not set at all, which differs from a PATH set to no text.
    std::optional<std::string> savedPath;
};

// Without a browser xdg-open tries program after program and prints a line for each.
constexpr const char* kNoBrowser = R"(i=0
while [ $i -lt 17 ]; do echo "xdg-open: $i: www-browser: not found" >&2; echo "tried $i"; i=$((i+1)); done
exit 3
)";

TEST_F(DesktopOpenerTest, AMissingOrFailingOpenerLeavesOneLineNamingTheLink) {
    const std::string url = "https://example.org/privacy";
    struct Case {
        const char* name;
        std::optional<std::string> opener;  // none: nothing on PATH
        bool started;
        const char* line;  // the one log line's part, or null for no line
    };
    // An opener that starts and then fails still counts as started, since its exit status comes
    // later. The last script writes its first argument to a file beside itself, where the test can
    // read it.
    const Case cases[] = {
        {"no opener", std::nullopt, false, "cannot start xdg-open"},
        {"no browser", kNoBrowser, true, "no browser"},
        {"the opener fails otherwise", "exit 4\n", true, "status 4"},
        {"opened", "printf '%s' \"$1\" > \"$0.arg\"\n", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        // The previous case's script has to go, or a case without an opener would find it.
        fs::remove(bin.File("xdg-open"), ignored);
        if (c.opener) Install(*c.opener);
        // A new capture for each case, so the line count below covers this case alone.
        test::EngineLogCapture log;
        // The capture has to begin before Open, because a child process inherits the output
        // streams as they are when it starts.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        bool started = AddressOpener::Open(url);
        // Waiting comes before the captured text is read; lines from an opener still running would
        // otherwise be missed.
        bool ended = AddressOpener::WaitForOpeners(std::chrono::seconds(10));
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(started, c.started);
        EXPECT_TRUE(ended);
        // The no-browser script writes 17 lines to each stream, and none may get through. The
        // engine's own log line does not show up here, since the log capture keeps it off standard
        // error.
        EXPECT_EQ(out + err, "") << "the opener's own output is not the player's";
        auto lines = log.Lines();
        if (c.line) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].message.find("'" + url + "'"), std::string::npos)
                << lines[0].message;
            EXPECT_NE(lines[0].message.find(c.line), std::string::npos) << lines[0].message;
        } else {
            // The streamed message is evaluated only when the check fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE(lines.empty()) << lines.front().message;
            std::ifstream arg(bin.File("xdg-open.arg"));
            // Equality shows that the link arrived whole as a single argument.
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(arg), {}), url);
        }
    }
}

}  // namespace
}  // namespace ff::android
