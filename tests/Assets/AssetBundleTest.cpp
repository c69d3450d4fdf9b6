/*
 * Checks that bundles keep their asset names and contents through writing and reading, that
 * damaged or badly named input is refused, and that the asset service handles loading, reuse and
 * shutdown. The format tests write a bundle straight to disk, in one case alter its bytes, and
 * read it back through ReadWhole. The service tests put bundles under the served root, describe
 * them in a config node given to Start, and pump until the request reaches the state they need.
 * Loaded bundles are looked up statically by the name written into them, which is what ties the
 * reuse and duplicate checks together.
 */
#include "Assets/AssetBundle.h"

#include <gtest/gtest.h>

#include "Assets/AssetsTestSupport.h"

namespace Orvane::Assets {
namespace {

using ff::testing::ReadBytes;
using ff::testing::WriteBytes;
using nlohmann::json;
using testing::AssetsFixture;

// The braces hold two iterators, which cannot convert to bytes, so the vector's range constructor
// is chosen and copies the text, zero bytes included.
std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Reads a bundle fully, as the loader does; null (and `error`) when it is refused.
std::shared_ptr<AssetBundle> ReadWhole(const std::string& path, std::string& error) {
    auto bundle = AssetBundle::OpenIndex(path, error);
    // A null from OpenIndex skips the loop and is returned as it is. A failed step drops the
    // bundle, so callers never get a half-read one.
    while (bundle && !bundle->IsFullyRead()) {
        if (!bundle->ReadSome(7, error)) return nullptr;
    }
    return bundle;
}

class AssetBundleTest : public AssetsFixture {};

TEST_F(AssetBundleTest, FolderRoundTripsWithNamesAndBytes) {
    WriteBytes(data / "src/a.txt", "alpha");
    // The length is given because the text starts with a zero byte; without it the string would
    // end there and the file would be empty.
    WriteBytes(data / "src/deep/b.bin", std::string("\0\1\2", 3));
    WriteBytes(data / "src/empty", "");
    std::string error;
    ASSERT_TRUE(AssetBundle::WriteFolder(data / "src", "pack", data / "pack.ffab", error)) << error;
    auto bundle = ReadWhole(data / "pack.ffab", error);
    ASSERT_TRUE(bundle) << error;
    EXPECT_EQ(bundle->Name(), "pack");
    EXPECT_EQ(bundle->GetAllAssetNames(),
              (std::vector<std::string>{"a.txt", "deep/b.bin", "empty"}));
    EXPECT_EQ(*bundle->LoadAsset("a.txt"), Bytes("alpha"));
    EXPECT_EQ(bundle->LoadAsset("deep/b.bin")->size(), 3u);
    // An empty file still has an entry: it loads as an empty vector, while an unknown name gives
    // null.
    EXPECT_TRUE(bundle->LoadAsset("empty")->empty());
    EXPECT_EQ(bundle->LoadAsset("missing"), nullptr);
    EXPECT_FLOAT_EQ(bundle->ReadProgress(), 1.0f);
}

// Every damaged file is refused with a reason, never read past its end.
TEST_F(AssetBundleTest, DamagedBundlesAreRefused) {
    std::string error;
    ASSERT_TRUE(AssetBundle::Write("pack", {{"a", Bytes("hello world")}, {"b", Bytes("bye")}},
                                   data / "good.ffab", error));
    std::string good = ReadBytes(data / "good.ffab");
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Flipping a single bit leaves the file's length unchanged, so a check of sizes alone would
    // let this case through.
    std::string flipped = good;
    flipped[flipped.size() - 5] ^= 0x40;
    std::string longer = good + "x";
    std::string hugeEntry = good;
    // The offset comes to 28 and holds only for the names used above, since the 1 is the length of
    // "a". With 0x7f in the top byte the entry claims over two billion bytes, far more than the
    // file has.
    hugeEntry[4 + 4 + 4 + 4 + 4 + 4 + 1 + 3] = '\x7f';  // top byte of entry a's size
    const Case cases[] = {
        {"empty", ""},
        {"wrong magic", "FFAX" + good.substr(4)},
        {"cut in the index", good.substr(0, 20)},
        {"cut in the data", good.substr(0, good.size() - 2)},
        {"longer than the index", longer},
        {"entry past the end", hugeEntry},
        {"data changed", flipped},
    };
    for (const Case& c : cases) {
        WriteBytes(data / "bad.ffab", c.bytes);
        // Cleared for each case, as a message left by the one before would satisfy the check that
        // a reason was given.
        error.clear();
        EXPECT_EQ(ReadWhole(data / "bad.ffab", error), nullptr) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST_F(AssetBundleTest, NamesThatLeaveTheBundleAreRefusedWhenWriting) {
    std::string error;
    // "a/../../b" starts inside the bundle and only then climbs out, so looking at the start of a
    // name is not enough to refuse it.
    for (const char* name : {"../x", "/abs", "a/../../b", ""})
        EXPECT_FALSE(AssetBundle::Write("pack", {{name, Bytes("x")}}, data / "x.ffab", error))
            << name;
    // Assets are fetched by name, so two entries called "a" could not be told apart.
    EXPECT_FALSE(AssetBundle::Write("pack", {{"a", {}}, {"a", {}}}, data / "x.ffab", error));
}

// The service loads a configured bundle over several frames, finds it in memory the next
// time, and refuses a second copy of a bundle that is loaded.
TEST_F(AssetBundleTest, ServiceLoadsBundlesOnceAndFindsThemInMemory) {
    std::string error;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> assets;
    // Three assets of 5 << 20 bytes make 15 MiB, enough for the load to report progress more than
    // twice, as checked below.
    for (int i = 0; i < 3; ++i)
        assets.push_back({"big" + std::to_string(i), std::vector<uint8_t>(5 << 20, 1)});
    ASSERT_TRUE(AssetBundle::Write("level1", assets, served.root / "level1.ffab", error));
    // The file and the configured identifier differ from the first bundle's, but the name written
    // inside is again "level1", and that is where the two clash.
    ASSERT_TRUE(
        AssetBundle::Write("level1", {{"a", Bytes("x")}}, served.root / "copy.ffab", error));
    json first = {
        {"identifier", "level"},
        {"defaultVariant", {{"serverRelativePath", "level1.ffab"}, {"resourceName", "level1"}}}};
    json second = {{"identifier", "copy"},
                   {"defaultVariant", {{"serverRelativePath", "copy.ffab"}}}};
    Start(Node(json::array({first, second})));
    std::vector<float> progress;
    auto request = service->LoadBundle("level", {}, {}, [&](float p) { progress.push_back(p); });
    ASSERT_TRUE(PumpUntil([&] { return request->IsDone; }));
    ASSERT_TRUE(request->IsSuccessful) << request->Error;
    EXPECT_EQ(request->Bundle->GetAllAssetNames().size(), 3u);
    EXPECT_EQ(AssetBundle::FindLoaded("level1"), request->Bundle);
    EXPECT_GT(progress.size(), 2u) << "read in one go";

    // Capturing starts after the first load, so the count covers the second request alone. That
    // one is done at once, without any pumping.
    Orvane::testing::EngineLogCapture log;
    auto again = service->LoadBundle("level");
    EXPECT_TRUE(again->IsDone);
    EXPECT_EQ(again->Bundle, request->Bundle);
    EXPECT_EQ(log.Count("Loading asset bundle \"level1\" from memory..."), 1u);

    auto copy = service->LoadBundle("copy");
    ASSERT_TRUE(PumpUntil([&] { return copy->IsDone; }));
    EXPECT_EQ(copy->StatusCode, AssetsRequestStatusCode::ResourceLoadFailed);
    EXPECT_EQ(copy->Error,
              "Requested asset bundle cannot be loaded. Make sure it has not been loaded already.");
    // The request still holds the bundle after this, so it is Unload that takes the name out of
    // the lookup, not the end of the last reference.
    request->Bundle->Unload();
    EXPECT_EQ(AssetBundle::FindLoaded("level1"), nullptr);
}

TEST_F(AssetBundleTest, ShutDownDuringALoadEndsItWithoutTheBundle) {
    std::string error;
    // The 9 MiB asset keeps the load going long enough for the test to catch it in the Loading
    // state.
    ASSERT_TRUE(AssetBundle::Write("slow",
                                   {{"a", std::vector<uint8_t>(9 << 20, 2)}, {"b", Bytes("x")}},
                                   served.root / "slow.ffab", error));
    Start(Node(json::array(
        {{{"identifier", "slow"}, {"defaultVariant", {{"serverRelativePath", "slow.ffab"}}}}})));
    auto request = service->LoadBundle("slow");
    ASSERT_TRUE(PumpUntil([&] { return request->State == AssetRequestState::Loading; }));
    impl->Deinitialize();
    // Shutdown does not have to finish the request on the spot, so pumping goes on until it is
    // done. It must then end without success, with no bundle in the request or in the lookup.
    ASSERT_TRUE(PumpUntil([&] { return request->IsDone; }));
    EXPECT_FALSE(request->IsSuccessful);
    EXPECT_EQ(request->Bundle, nullptr);
    EXPECT_EQ(AssetBundle::FindLoaded("slow"), nullptr);
}

}  // namespace
}  // namespace Orvane::Assets
