/*
 * Runs an assets service against a local HTTP server that serves a scratch folder, with a second
 * scratch folder as the data directory. A typical test starts the service over a JSON node, asks
 * for a download or a texture, pumps the main thread until the request ends, then checks the files
 * on disk, the server's request count and the captured log. The data folder outlives the service
 * within a test, so calling Start again plays the part of an application restart and triggers the
 * cleanup of the cache. The closing test needs no service and reads the shipped configuration
 * instead.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fcntl.h>

#include <fstream>

#include "Assets/AssetsTestSupport.h"

namespace Orvane::Assets {
namespace {

using ff::testing::ReadBytes;
using ff::testing::WriteBytes;
using nlohmann::json;
using Orvane::testing::EngineLogCapture;
using testing::AssetsFixture;
using testing::PngBytes;

using Strings = std::vector<std::string>;

// Moves just the access time into the past: the first entry of the array is the access time, and
// UTIME_OMIT in the second leaves the modification time as it was. With daysAgo 8 the clock is set
// back by 8 * 86400 = 691200 seconds.
void SetLastAccess(const std::string& path, double daysAgo) {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    now.tv_sec -= static_cast<time_t>(daysAgo * 86400.0);
    struct timespec times[2] = {now, {0, UTIME_OMIT}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

class AssetsServiceTest : public AssetsFixture {
  protected:
    void SetUp() override {
        AssetsFixture::SetUp();
        // The sizes and red values let a test tell which picture it got. The two logos are both 8
        // x 8 and differ in colour alone, so they are told apart by their bytes. The broken one
        // starts with the real PNG signature followed by text, so it looks like a PNG until it is
        // decoded.
        WriteBytes(served.root / "x.png", PngBytes(4, 2));
        WriteBytes(served.root / "logo.png", PngBytes(8, 8, 10));
        WriteBytes(served.root / "logo2.png", PngBytes(8, 8, 90));
        WriteBytes(served.root / "broken.png", "\x89PNG\r\n\x1a\n not really");
    }

    // Downloads `url` as a temporary resource; the request it ended with, or null.
    std::shared_ptr<AssetFileDownloadRequest> DownloadTemporary(
        const std::string& url, uint32_t version, bool* ok,
        std::vector<float>* progress = nullptr) {
        // The callbacks fill these locals by reference, which is why the helper pumps until one of
        // them has run before it returns. Callers preset ok to the opposite of what they expect,
        // so a callback that never ran cannot pass for the right outcome.
        std::shared_ptr<AssetFileDownloadRequest> result;
        bool done = false;
        service->DownloadTemporaryResource(
            url, version,
            [progress](float p) {
                EXPECT_TRUE(ff::MainThread::IsMainThread());
                if (progress) progress->push_back(p);
            },
            [&](auto r) {
                // The service's state belongs to the main thread; downloads report there.
                EXPECT_TRUE(ff::MainThread::IsMainThread());
                result = r;
                *ok = true;
                done = true;
            },
            [&](auto r) {
                result = r;
                *ok = false;
                done = true;
            });
        EXPECT_TRUE(PumpUntil([&] { return done; }));
        return result;
    }

    // The request is polled, with no callback registered, so this also works for a request that is
    // already done when LoadTexture returns.
    std::shared_ptr<TextureRequest> LoadTextureAndWait(const std::string& resource) {
        auto request = service->LoadTexture(resource);
        EXPECT_TRUE(PumpUntil([&] { return request->IsDone; }));
        return request;
    }
};

TEST_F(AssetsServiceTest, TemporaryPictureIsStoredUnderItsNameAndHashThenReused) {
    Start(Node());
    std::string url = served.Url("/files/x.png");
    std::string base = AssetsService::TemporaryBasePath(url);
    // Finding the text at position 0 makes this a prefix check: the name from the address comes
    // first, and the part after the underscore is left open.
    ASSERT_EQ(base.rfind("Temp/x_", 0), 0u) << base;
    bool ok = false;
    std::vector<float> progress;
    auto first = DownloadTemporary(url, 1, &ok, &progress);
    ASSERT_TRUE(ok) << first->Error();
    // The base path follows from the address alone, before the type of the answer is known. The
    // extension is added to the data file and kept in the record, which sits under the bare base
    // name and can therefore be found without knowing the extension.
    EXPECT_EQ(first->DownloadedFileLocation(), base + ".png");
    EXPECT_EQ(CachedFiles(), (Strings{base + ".meta", base + ".png"}));
    EXPECT_EQ(ReadBytes(Persistent(base + ".png")), ReadBytes(served.root / "x.png"));
    auto meta = AssetMetadata::Read(Persistent(base + ".meta"));
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->fileVersion, 1u);
    EXPECT_EQ(meta->mimeType, "image/png");
    EXPECT_EQ(meta->fileExtension, ".png");

    size_t requests = served.server.RequestCount();
    progress.clear();
    // The same address and version are now answered from disk. Progress is a single 1.0 with no
    // steps before it, and the server sees no further request.
    auto second = DownloadTemporary(url, 1, &ok, &progress);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(second->IsDone() && second->IsSuccessful());
    EXPECT_EQ(second->DownloadedFileLocation(), base + ".png");
    EXPECT_EQ(progress, std::vector<float>{1.0f});
    EXPECT_EQ(served.server.RequestCount(), requests);
    EXPECT_EQ(service->GetCachedTemporaryResourcePath(url).value_or(""), Persistent(base + ".png"));
}

TEST_F(AssetsServiceTest, TemporaryTextureDownloadsOnceThenLoadsFromTheCache) {
    Start(Node());
    std::string url = served.Url("/files/x.png");
    EXPECT_FALSE(service->GetCachedTemporaryResourcePath(url).has_value());
    // Round 0 has to download and round 1 finds the file in the cache, so both give a 4 x 2
    // texture while the server counts one request in total.
    for (int round = 0; round < 2; ++round) {
        std::shared_ptr<TextureRequest> ended;
        auto request = service->LoadTemporaryTexture(url, 1, [&](auto r) { ended = r; });
        ASSERT_TRUE(PumpUntil([&] { return ended != nullptr; }));
        EXPECT_EQ(ended, request);
        ASSERT_TRUE(request->IsSuccessful) << request->Error;
        EXPECT_EQ(request->LoadedTexture->width(), 4);
        EXPECT_EQ(request->LoadedTexture->height(), 2);
    }
    EXPECT_EQ(served.server.RequestCount(), 1u);
}

TEST_F(AssetsServiceTest, TemporaryVersionsCompareAgainstTheRecord) {
    Start(Node());
    std::string url = served.Url("/files/x.png");
    bool ok = false;
    DownloadTemporary(url, 2, &ok);
    ASSERT_TRUE(ok);
    EngineLogCapture log;
    // The record holds version 2. Asking for 1 is satisfied but logged, since the stored file is
    // newer than needed; 2 matches exactly; 3 would need a new download.
    EXPECT_TRUE(service->IsTemporaryResourceUpToDate(url, 1));
    EXPECT_EQ(log.CountContaining("version is higher than required"), 1u);
    EXPECT_TRUE(service->IsTemporaryResourceUpToDate(url, 2));
    EXPECT_FALSE(service->IsTemporaryResourceUpToDate(url, 3));
    service->DeleteTemporaryResource(url);
    EXPECT_TRUE(CachedFiles().empty());
}

TEST_F(AssetsServiceTest, AnswerWithoutContentTypeKeepsTheFileWithoutExtension) {
    Start(Node());
    std::string url = served.Url("/untyped/x.png");
    bool ok = false;
    auto request = DownloadTemporary(url, 1, &ok);
    ASSERT_TRUE(ok);
    std::string base = AssetsService::TemporaryBasePath(url);
    // With no content type there is nothing to derive an extension from, even though the address
    // ends in .png, so the data file is stored under the bare base name.
    EXPECT_EQ(request->DownloadedFileLocation(), base);
    EXPECT_EQ(CachedFiles(), (Strings{base, base + ".meta"}));
}

TEST_F(AssetsServiceTest, EmptyAddressFailsWithoutARequest) {
    Start(Node());
    EngineLogCapture log;
    bool ok = true;
    auto request = DownloadTemporary("", 1, &ok);
    EXPECT_FALSE(ok);
    // The failure callback still runs, but it is handed null because no request object was made.
    // Callers have to check for that before they read the status.
    EXPECT_EQ(request, nullptr);
    EXPECT_EQ(log.Count("Invalid url ``."), 1u);
}

TEST_F(AssetsServiceTest, FailedTemporaryDownloadLeavesNothing) {
    Start(Node());
    bool ok = true;
    auto request = DownloadTemporary(served.Url("/truncated"), 1, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(request->StatusCode(), AssetsRequestStatusCode::UnknownError);
    // Neither the data file nor a record or partial file may remain, as the listing covers the
    // whole data folder.
    EXPECT_TRUE(CachedFiles().empty());
}

// An encoded path in the address cannot place the file outside Temp.
TEST_F(AssetsServiceTest, TemporaryNamesFromHostileAddressesStayInTemp) {
    Start(Node());
    // The climbing path is tried in the query, with its slashes encoded as %2F, and as a name made
    // up of encoded dots alone. Only the name is computed here; nothing is downloaded.
    for (std::string path :
         {"/files/x.png?a=/../../../escape", "/files/..%2F..%2F..%2Fescape.png", "/files/%2e%2e"}) {
        std::string base = AssetsService::TemporaryBasePath(served.Url(path));
        EXPECT_EQ(base.rfind("Temp/", 0), 0u) << base;
        // The search begins at index 5, just past the five characters of "Temp/", so a further
        // slash would mean a subfolder.
        EXPECT_EQ(base.find('/', 5), std::string::npos) << base;
        EXPECT_EQ(base.find(".."), std::string::npos) << base;
    }
}

TEST_F(AssetsServiceTest, StartDeletesTemporaryFilesUnusedForLongerThanTheRetention) {
    Start(Node());
    std::string oldUrl = served.Url("/files/x.png"), recentUrl = served.Url("/files/logo.png");
    bool ok = false;
    DownloadTemporary(oldUrl, 1, &ok);
    DownloadTemporary(recentUrl, 1, &ok);
    // The node sets a retention of 7 days, so a file last used 8 days ago is due for removal and
    // one used 6 days ago is kept. The times are set after both downloads and on the data files,
    // not on their records.
    SetLastAccess(*service->GetCachedTemporaryResourcePath(oldUrl), 8);
    SetLastAccess(*service->GetCachedTemporaryResourcePath(recentUrl), 6);
    EngineLogCapture log;
    Start(Node());
    EXPECT_FALSE(service->IsTemporaryResourceUpToDate(oldUrl, 1));
    EXPECT_TRUE(service->IsTemporaryResourceUpToDate(recentUrl, 1));
    EXPECT_EQ(log.CountContaining("Removed unused assets temporary file from the cache: Temp/x_"),
              1u);
}

// A configured picture is stored and looked up under one name, so it survives the next start
// and is not downloaded again.
TEST_F(AssetsServiceTest, ConfiguredPictureIsKeptAndReusedAcrossStarts) {
    json node = Node(json::array({Resource("logo", "logo.png")}));
    Start(node);
    auto first = LoadTextureAndWait("logo");
    ASSERT_TRUE(first->IsSuccessful) << first->Error;
    ASSERT_TRUE(first->LoadedTexture);
    EXPECT_EQ(first->LoadedTexture->width(), 8);
    // Unlike a temporary file, a configured one carries no extension on disk: its name is the
    // resource identifier.
    EXPECT_EQ(CachedFiles(), (Strings{"AssetBundles/logo", "AssetBundles/logo.meta"}));
    EXPECT_EQ(service->GetCachedResourcePath("logo"), Persistent("AssetBundles/logo"));

    Start(node);
    EXPECT_EQ(CachedFiles(), (Strings{"AssetBundles/logo", "AssetBundles/logo.meta"}));
    EXPECT_TRUE(service->IsResourceUpToDate("logo"));
    size_t requests = served.server.RequestCount();
    auto second = LoadTextureAndWait("logo");
    EXPECT_TRUE(second->IsSuccessful);
    EXPECT_EQ(served.server.RequestCount(), requests);
}

TEST_F(AssetsServiceTest, StartRemovesCachedResourcesNoLongerConfigured) {
    Start(Node(json::array({Resource("logo", "logo.png"), Resource("old", "x.png")})));
    ASSERT_TRUE(LoadTextureAndWait("logo")->IsSuccessful);
    ASSERT_TRUE(LoadTextureAndWait("old")->IsSuccessful);
    EngineLogCapture log;
    // The second start compares the cache with the new node. "old" is no longer listed, so its
    // file and its record both go, while "logo" stays.
    Start(Node(json::array({Resource("logo", "logo.png")})));
    EXPECT_EQ(CachedFiles(), (Strings{"AssetBundles/logo", "AssetBundles/logo.meta"}));
    EXPECT_EQ(log.Count("Removed undefined assets resource from the cache: AssetBundles/old"), 1u);
}

// A configuration that cannot be read, or none at all, leaves the cache alone.
TEST_F(AssetsServiceTest, UnreadableConfigurationDoesNotWipeTheCache) {
    Start(Node(json::array({Resource("logo", "logo.png")})));
    ASSERT_TRUE(LoadTextureAndWait("logo")->IsSuccessful);
    Strings before = CachedFiles();
    json broken = Node();
    // One node has a number where the resource list belongs, the other a string where a version
    // number belongs. If either were read as an empty list, the start would take every cached file
    // for undefined and delete it.
    broken["resources"] = 5;
    json wrongType = Node(json::array({Resource("logo", "logo.png")}));
    wrongType["resources"][0]["defaultVariant"]["requiredVersion"] = "two";
    const json* nodes[] = {&broken, &wrongType, nullptr};
    for (const json* node : nodes) {
        EngineLogCapture log;
        Start(node);
        EXPECT_EQ(CachedFiles(), before);
        // The warning is expected for the two malformed nodes; for the null entry, which means no
        // node at all, the log is not checked.
        if (node) {
            EXPECT_EQ(log.CountContaining("configuration cannot be read"), 1u);
        }
    }
}

TEST_F(AssetsServiceTest, NewVersionReplacesTheFileAndAFailedOneKeepsTheOld) {
    Start(Node(json::array({Resource("logo", "logo.png", 1)})));
    ASSERT_TRUE(LoadTextureAndWait("logo")->IsSuccessful);
    std::string v1 = ReadBytes(Persistent("AssetBundles/logo"));

    // Version 2 is wanted but the server has lost the file: the old file and record stay.
    Start(Node(json::array({Resource("logo", "missing.png", 2)})));
    // The load reports the failed download and does not fall back to the version 1 picture,
    // although that file is still on disk.
    auto failed = LoadTextureAndWait("logo");
    EXPECT_FALSE(failed->IsSuccessful);
    EXPECT_EQ(failed->StatusCode, AssetsRequestStatusCode::BadWebRequest);
    EXPECT_EQ(ReadBytes(Persistent("AssetBundles/logo")), v1);
    EXPECT_EQ(AssetMetadata::Read(Persistent("AssetBundles/logo.meta"))->fileVersion, 1u);

    // The record still says 1, so version 2 counts as missing and is fetched again, this time from
    // a path that exists. The new file takes over the old name and no second copy is left.
    Start(Node(json::array({Resource("logo", "logo2.png", 2)})));
    auto updated = LoadTextureAndWait("logo");
    ASSERT_TRUE(updated->IsSuccessful) << updated->Error;
    EXPECT_EQ(ReadBytes(Persistent("AssetBundles/logo")), ReadBytes(served.root / "logo2.png"));
    EXPECT_EQ(AssetMetadata::Read(Persistent("AssetBundles/logo.meta"))->fileVersion, 2u);
    EXPECT_EQ(CachedFiles(), (Strings{"AssetBundles/logo", "AssetBundles/logo.meta"}));
}

TEST_F(AssetsServiceTest, UnfinishedDownloadsAreClearedAtStart) {
    // These stand for a partial download of a configured resource, one of a temporary file and a
    // half-written record. They go although "logo" is configured, so being listed in the node does
    // not protect such leftovers.
    WriteBytes(Persistent("AssetBundles/logo.download.part7"), "half");
    WriteBytes(Persistent("Temp/x_1.download"), "half");
    WriteBytes(Persistent("AssetBundles/logo.meta.tmp"), "{");
    Start(Node(json::array({Resource("logo", "logo.png")})));
    EXPECT_TRUE(CachedFiles().empty()) << CachedFiles().size();
}

TEST_F(AssetsServiceTest, BrokenOrOversizedPicturesAreRefusedWithAMessage) {
    WriteBytes(served.root / "huge.png", testing::OversizedPngBytes(30000, 30000));
    Start(Node(json::array({Resource("broken", "broken.png"), Resource("huge", "huge.png")})));
    struct Case {
        const char* id;
        const char* why;  // in the warning that names the file
    };
    // Both pictures download without trouble and fail on loading, hence ResourceLoadFailed and not
    // a web error. The caller gets the same text for both; only the log tells the decoder's
    // refusal from that of the claimed size, which at four bytes a pixel would take 30000 * 30000
    // * 4 = 3.6 GB.
    for (const Case& c : {Case{"broken", "cannot be decoded"}, Case{"huge", "30000 x 30000"}}) {
        EngineLogCapture log;
        auto request = LoadTextureAndWait(c.id);
        EXPECT_FALSE(request->IsSuccessful) << c.id;
        EXPECT_EQ(request->StatusCode, AssetsRequestStatusCode::ResourceLoadFailed) << c.id;
        EXPECT_EQ(request->Error,
                  "Requested texture cannot be loaded. Make sure it is encoded as jpg or png.");
        EXPECT_EQ(log.CountContaining(c.why), 1u) << c.id;
        EXPECT_EQ(request->LoadedTexture, nullptr);
    }
}

TEST_F(AssetsServiceTest, ShippedCopyLoadsWithoutTraffic) {
    WriteBytes(shipped / "Pictures/logo.png", PngBytes(3, 3));
    json resource = Resource("logo", "logo.png", 1);
    resource["defaultVariant"]["streamingAssetsPath"] = "Pictures/logo.png";
    // The shipped copy is version 2 and 1 is required, so it is good enough. It is 3 pixels wide
    // and the served logo 8, which shows where the loaded texture came from.
    resource["defaultVariant"]["versionInStreamingAssets"] = 2;
    Start(Node(json::array({resource})));
    EngineLogCapture log;
    auto request = LoadTextureAndWait("logo");
    ASSERT_TRUE(request->IsSuccessful);
    EXPECT_EQ(request->LoadedTexture->width(), 3);
    EXPECT_EQ(served.server.RequestCount(), 0u);
    EXPECT_EQ(log.CountContaining("version in streaming assets is higher than required"), 1u);
    EXPECT_EQ(log.Count("Loading resource \"logo\" from streaming assets..."), 1u);
}

TEST_F(AssetsServiceTest, SecondLoadWhileDownloadingFailsAsAlreadyDownloading) {
    Start(Node(json::array({Resource("logo", "logo.png")})));
    auto first = service->LoadTexture("logo");
    EXPECT_TRUE(service->IsDownloadingResource("logo"));
    // The second request is already done when the call returns, without any pumping, and its
    // failure leaves the first download running to success.
    auto second = service->LoadTexture("logo");
    EXPECT_TRUE(second->IsDone);
    EXPECT_EQ(second->StatusCode, AssetsRequestStatusCode::AlreadyDownloading);
    ASSERT_TRUE(PumpUntil([&] { return first->IsDone; }));
    EXPECT_TRUE(first->IsSuccessful);
    EXPECT_FALSE(service->IsDownloadingResource("logo"));
}

TEST_F(AssetsServiceTest, CancellingARequestEndsItAsClosedByTheClient) {
    json resource = Resource("slow", "x.png");
    // The variant's own server address replaces the common one. The slow answer keeps the request
    // in the Downloading state long enough to be cancelled.
    resource["defaultVariant"]["customServerConfig"] = {{"url", served.Url("/drip/")}};
    resource["defaultVariant"]["serverRelativePath"] = "x.png?chunk=8&every=30";
    Start(Node(json::array({resource})));
    int ended = 0;
    auto request = service->LoadTexture("slow", {}, [&](auto) { ++ended; });
    ASSERT_EQ(request->State, AssetRequestState::Downloading);
    request->CancelDownload();
    // The end callback has run inside CancelDownload, before the main thread is pumped. Draining
    // afterwards gives late messages from the transfer their chance to arrive, and the count must
    // still be 1.
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(request->StatusCode, AssetsRequestStatusCode::ClientClosedRequest);
    EXPECT_EQ(request->Error, "Client closed the request.");
    Drain();
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(CachedFiles().empty());
    EngineLogCapture log;
    // Cancelling a request that has ended, by the object or by the resource name, changes nothing
    // and is only logged.
    request->CancelDownload();
    service->CancelDownload("slow");
    EXPECT_EQ(log.Count("Cannot cancel request which is currently not downloading file."), 1u);
    EXPECT_EQ(log.Count("There is no asset download request being active for the resource: slow."),
              1u);
}

TEST_F(AssetsServiceTest, VariantChoice) {
    json resource = {
        {"identifier", "hero"},
        {"variants", json::array({{{"identifier", "sd"}, {"serverRelativePath", "x.png"}},
                                  {{"identifier", "/hd"}, {"serverRelativePath", "logo.png"}}})}};
    Start(Node(json::array({resource, Resource("single", "x.png")})));
    EngineLogCapture log;
    // "hero" has variants but no default one, and no default identifier has been added yet, so
    // there is nothing to choose and the path is empty. An unknown variant and an unknown resource
    // also give an empty path, each with its own message.
    EXPECT_EQ(service->GetCachedResourcePath("hero"), "");
    EXPECT_EQ(log.CountContaining("None from default variants were found"), 1u);
    EXPECT_EQ(service->GetCachedResourcePath("hero", "4k"), "");
    EXPECT_EQ(log.Count("Variant with identifier \"4k\" does not exist in \"hero\" resource."), 1u);
    EXPECT_EQ(service->GetCachedResourcePath("nobody"), "");
    EXPECT_EQ(log.Count("Could not find resource named \"nobody\" in Assets config."), 1u);

    service->AddDefaultVariant("/hd");
    // The leading slash of "/hd" does not double the separator in the path. Naming "sd" explicitly
    // wins over the added default, and "single" keeps its plain path because it has just its own
    // default variant.
    EXPECT_EQ(service->GetCachedResourcePath("hero"), Persistent("AssetBundles/hero/hd"));
    EXPECT_EQ(service->GetCachedResourcePath("hero", "sd"), Persistent("AssetBundles/hero/sd"));
    EXPECT_EQ(service->GetCachedResourcePath("single"), Persistent("AssetBundles/single"));
    EXPECT_EQ(service->GetDefaultVariants(), Strings{"/hd"});
}

// Configured names that would leave the cache are refused before any file is touched.
TEST_F(AssetsServiceTest, ConfiguredNamesCannotLeaveTheCache) {
    WriteBytes(Persistent("victim.txt"), "keep");
    // Three shapes are tried: an identifier that climbs out, one that is nothing but the parent
    // folder, and a harmless identifier with a climbing variant.
    json resources =
        json::array({Resource("../victim.txt", "x.png"),
                     Resource("..", "x.png"),
                     {{"identifier", "r"},
                      {"variants", json::array({{{"identifier", "../../../victim.txt"},
                                                 {"serverRelativePath", "x.png"}}})}}});
    Start(Node(resources));
    EngineLogCapture log;
    EXPECT_EQ(service->GetCachedResourcePath("../victim.txt"), "");
    service->DeleteCachedResource("../victim.txt");
    service->DeleteCachedResource("r", "../../../victim.txt");
    auto request = LoadTextureAndWait("..");
    // The load ends with BadWebRequest, yet the server count below stays 0: the name is refused
    // before a request is sent.
    EXPECT_EQ(request->StatusCode, AssetsRequestStatusCode::BadWebRequest);
    EXPECT_EQ(ReadBytes(Persistent("victim.txt")), "keep");
    EXPECT_EQ(served.server.RequestCount(), 0u);
    EXPECT_GE(log.CountContaining("outside the assets cache"), 3u);
}

TEST_F(AssetsServiceTest, DownloadResourceReportsUpToDateFilesWithoutTraffic) {
    Start(Node(json::array({Resource("logo", "logo.png")})));
    int succeeded = 0;
    service->DownloadResource("logo", {}, {}, [&](auto request) {
        EXPECT_TRUE(request->IsSuccessful);
        ++succeeded;
    });
    ASSERT_TRUE(PumpUntil([&] { return succeeded == 1; }));
    size_t requests = served.server.RequestCount();
    std::vector<float> progress;
    service->DownloadResource(
        "logo", {}, [&](float p) { progress.push_back(p); }, [&](auto) { ++succeeded; });
    // No pumping happens between the call and this check, so for a file that is up to date the
    // success callback runs before DownloadResource returns.
    EXPECT_EQ(succeeded, 2);
    EXPECT_EQ(progress, std::vector<float>{1.0f});
    EXPECT_EQ(served.server.RequestCount(), requests);
}

TEST_F(AssetsServiceTest, DownloadingAllConfiguredResourcesFillsTheCacheOnce) {
    Start(Node(json::array(
        {Resource("logo", "logo.png"), Resource("x", "x.png"), Resource("gone", "missing.png")})));
    std::optional<std::pair<int, int>> tally;
    impl->DownloadConfiguredResources([&](int ok, int failed) { tally = {ok, failed}; });
    ASSERT_TRUE(PumpUntil([&] { return tally.has_value(); }));
    EXPECT_EQ(*tally, std::make_pair(2, 1));
    EXPECT_TRUE(service->IsResourceUpToDate("logo"));
    EXPECT_TRUE(service->IsResourceUpToDate("x"));
    size_t requests = served.server.RequestCount();
    tally.reset();
    impl->DownloadConfiguredResources([&](int ok, int failed) { tally = {ok, failed}; });
    ASSERT_TRUE(PumpUntil([&] { return tally.has_value(); }));
    // Resources that are already up to date count neither as downloaded nor as failed, so the
    // tally goes from (2, 1) to (0, 1).
    EXPECT_EQ(*tally, std::make_pair(0, 1));
    EXPECT_EQ(served.server.RequestCount(), requests + 1);  // only the missing one again
}

// The shipped configuration is read as it is, so a typo there cannot silently empty it.
TEST(AssetsConfigTest, ShippedNodeIsReadable) {
    ASSERT_TRUE(
        FrameworkConfig::LoadFile(std::string(FF_TEST_CONTENT_DIR) + "/framework_config.json").ok);
    auto node = FrameworkConfig::GetNode(AssetsConfigNode::ConfigKey);
    ASSERT_TRUE(node);
    std::string error;
    auto config = AssetsConfigNode::Read(*node, error);
    ASSERT_TRUE(config) << error;
    EXPECT_FALSE(config->resources.empty());
    // Also a prefix check: the shipped node has to point at a server on the local machine, with
    // the port left open.
    EXPECT_EQ(config->serverConfig.url.rfind("http://127.0.0.1:", 0), 0u);
    // The loaded configuration is shared by the whole process, so it is cleared to keep it from
    // reaching tests that run later.
    FrameworkConfig::Clear();
}

}  // namespace
}  // namespace Orvane::Assets
