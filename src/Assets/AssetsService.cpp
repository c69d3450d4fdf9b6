// Sections: start and stop, cache cleaning, temporary resources, variant choice and paths,
// configured resources, loading files.

#include "Assets/AssetsService.h"

#include <cstdlib>
#include <filesystem>

#include "Assets/AssetMetadata.h"
#include "Assets/AssetsCache.h"
#include "Assets/TextureLoader.h"
#include "Core/FileUtility.h"
#include "Core/FrameworkConfig.h"
#include "Logger/Log.h"
#include "Platform/Engine/MainThread.h"

namespace Orvane::Assets {
namespace fs = std::filesystem;

namespace {

// Serves remote textures and bundles from the nearest source: a bundle already in memory, a copy
// shipped with the app, the disk cache, then the server. Calls for configured resources pass
// through Choose, which turns a name and optional variant into pointers into config_ plus a cache
// path; temporary resources are keyed by their address alone. Each variant's DownloadRequest slot
// allows one download at a time, and alive_ tells late callbacks whether those pointers still
// hold. Loads end in LoadFile, which decodes a texture at once but reads a bundle in posted steps.
// OnInitialize must run first, since it fills config_ and cleans the cache.
constexpr const char* BundlesFolder = "AssetBundles";
constexpr const char* TempFolder = "Temp";
// 4 shifted left by 20 bits is 4 * 1048576 = 4194304 bytes. A larger value finishes a bundle in
// fewer frames but holds the main thread longer in each.
constexpr uint64_t BundleBytesPerStep = 4u << 20;  // read per frame while a bundle loads

// Starts with a space so that it can follow a quoted resource name directly in a message; a
// variant without an identifier adds nothing.
std::string VariantLabel(const AssetsResourceVariant& variant) {
    return variant.identifier.empty() ? std::string() : " variant \"" + variant.identifier + "\"";
}

// A stable hash of the address (FNV-1a, 32 bits), so the name survives restarts.
int64_t UrlHash(const std::string& url) {
    // These two constants decide the names of temporary files already on disk. Changing either
    // one, or the order of the two steps in the loop, orphans the cached files until retention
    // removes them.
    uint32_t hash = 2166136261u;
    // Read as unsigned char so that bytes above 127 give the same hash whether plain char is
    // signed or not.
    for (unsigned char c : url) {
        hash ^= c;
        hash *= 16777619u;
    }
    // The bits are reread as a signed number and the sign is dropped: 0xFFFFFFFF becomes -1 and
    // then 1. Widening to 64 bits comes before llabs, because 0x80000000 becomes -2147483648,
    // whose absolute value does not fit in 32 bits.
    return std::llabs(static_cast<int64_t>(static_cast<int32_t>(hash)));
}

// Joins the two parts with exactly one slash, whatever they end or begin with: "base//" and
// "/a.png" give "base/a.png". An empty result always comes with `error` set, and that is how
// callers detect failure.
std::string CombineUri(const std::string& base, const std::string& relative, std::string& error) {
    if (base.empty()) {
        error = "Server url cannot be empty.";
        return {};
    }
    std::string left = base;
    while (!left.empty() && left.back() == '/') left.pop_back();
    size_t start = relative.find_first_not_of('/');
    // A relative part that is empty or only slashes yields the base with one trailing slash, not
    // an error.
    return left + "/" + (start == std::string::npos ? std::string() : relative.substr(start));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Start and stop
// ---------------------------------------------------------------------------------------

void AssetsService::OnInitialize() {
    // Back to the defaults first, so that a missing or unreadable node leaves no resources from an
    // earlier run and a usable timeout and retention.
    config_ = AssetsConfigNode{};
    defaultVariants_.clear();
    // A fresh flag for each start. Callbacks hold it weakly, so those left from an earlier run
    // find theirs expired even when the service is running again.
    alive_ = std::make_shared<bool>(true);
    bool readable = false;
    if (auto node = FrameworkConfig::GetNode(AssetsConfigNode::ConfigKey)) {
        std::string error;
        if (auto parsed = AssetsConfigNode::Read(*node, error)) {
            // Replaces the whole configuration, so pointers to variants taken before this line are
            // no longer valid.
            config_ = std::move(*parsed);
            readable = true;
        } else {
            Log::ErrorFormat(
                "The \"{0}\" configuration cannot be read ({1}); the cached assets "
                "are kept and nothing is configured.",
                AssetsConfigNode::ConfigKey, error);
        }
    } else {
        Log::InfoFormat("No \"{0}\" configuration; the cached assets are kept.",
                        AssetsConfigNode::ConfigKey);
    }
    // Runs in every case, after the configuration has settled. The flag matters because an empty
    // resource list from a failed read would otherwise make every cached resource look undefined
    // and delete it.
    CleanCache(readable);
}

// The order matters: downloads are cancelled while the variants that hold them still exist, then
// the configuration goes, and the flag is dropped last so that callbacks arriving later leave the
// old variant pointers alone.
void AssetsService::OnDeinitialize() {
    defaultVariants_.clear();
    for (auto& resource : config_.resources) {
        auto cancel = [](AssetsResourceVariant& v) {
            // The slot is emptied before the cancel, so code that runs from within the cancel no
            // longer finds this request in it.
            if (auto request = std::exchange(v.DownloadRequest, nullptr)) request->CancelDownload();
        };
        cancel(resource.defaultVariant);
        for (auto& v : resource.variants) cancel(v);
    }
    config_ = AssetsConfigNode{};
    alive_.reset();
}

// Downloads whatever configured variants are out of date and reports once how many succeeded and
// failed. With nothing to fetch, `done` runs before this method returns, with 0 and 0.
void AssetsService::DownloadConfiguredResources(std::function<void(int, int)> done) {
    struct Tally {
        int pending = 1;  // released after the loop, so `done` runs once, at the end
        int succeeded = 0;
        int failed = 0;
        std::function<void(int, int)> done;
        void Settle() {
            if (--pending == 0 && done) done(succeeded, failed);
        }
    };
    // Shared by the callbacks, because downloads can end long after this method has returned.
    auto tally = std::make_shared<Tally>();
    tally->done = std::move(done);
    for (auto& resource : config_.resources) {
        auto fetch = [&](AssetsResourceVariant& v) {
            Choice choice{&resource, &v, {}, VariantCachePath(resource, v)};
            if (choice.cachePath.empty()) {
                Log::ErrorFormat("Resource \"{0}\"{1} names a path outside the assets cache.",
                                 resource.identifier, VariantLabel(v));
                // Counted as failed without touching `pending`, since no download was started that
                // would settle it.
                ++tally->failed;
                return;
            }
            // Variants that are already current count neither as succeeded nor as failed.
            if (IsVariantUpToDate(choice)) return;
            // Raised before the call, because DownloadVariant can call back before it returns, for
            // instance when the server address is empty or another request holds the variant.
            ++tally->pending;
            DownloadVariant(
                choice, {},
                [tally](auto) {
                    ++tally->succeeded;
                    tally->Settle();
                },
                [tally](auto) {
                    ++tally->failed;
                    tally->Settle();
                });
        };
        // The default variant is fetched only for a resource that lists no variants, the same rule
        // by which Choose picks it.
        if (resource.HasVariants()) {
            for (auto& v : resource.variants) fetch(v);
        } else {
            fetch(resource.defaultVariant);
        }
    }
    // Gives back the initial 1. With two downloads still running, pending goes from 3 to 2 here
    // and the last callback brings it to 0.
    tally->Settle();
}

// ---------------------------------------------------------------------------------------
// Cache cleaning
// ---------------------------------------------------------------------------------------

void AssetsService::CleanCache(bool configReadable) {
    // Leftovers go even when the configuration could not be read, because removing them does not
    // depend on which resources are configured.
    Cache::DeleteLeftovers(BundlesFolder);
    Cache::DeleteLeftovers(TempFolder);
    if (configReadable) {
        // Begins with every recorded file and strikes out the configured ones; what remains
        // belongs to no resource.
        std::vector<std::string> cached = Cache::ListCachedFiles(BundlesFolder);
        for (const auto& resource : config_.resources) {
            auto keep = [&](const AssetsResourceVariant& v) {
                // Must be built by the same function that names files on download. The comparison
                // is by text, so a differently written path would get a wanted file deleted.
                std::string path = VariantCachePath(resource, v);
                cached.erase(std::remove(cached.begin(), cached.end(), path), cached.end());
            };
            // Once a resource lists variants, a file cached for its default variant is no longer
            // kept.
            if (resource.HasVariants()) {
                for (const auto& v : resource.variants) keep(v);
            } else {
                keep(resource.defaultVariant);
            }
        }
        for (const auto& path : cached) {
            Cache::DeleteCachedFile(path, true);
            Log::InfoFormat("Removed undefined assets resource from the cache: {0}", path);
        }
    }
    // Days to seconds: the default 7 gives 604800. The product is taken in double, so a large
    // setting cannot overflow an int.
    double retention = static_cast<double>(config_.temporaryResourcesRetention) * 86400.0;
    for (const auto& path : Cache::ListCachedFiles(TempFolder)) {
        auto age = Cache::SecondsSinceLastAccess(path);
        // A file whose age is unknown is left alone, and one exactly at the limit is kept.
        if (!age || *age <= retention) continue;
        // Temporary files lie directly in the Temp folder, which is left in place here even when
        // it becomes empty.
        Cache::DeleteCachedFile(path, false);
        Log::InfoFormat("Removed unused assets temporary file from the cache: {0}", path);
    }
}

// ---------------------------------------------------------------------------------------
// Temporary resources
// ---------------------------------------------------------------------------------------

std::string AssetsService::TemporaryBasePath(const std::string& url) {
    // The address alone decides the path, so lookup and download agree without shared state. A
    // safe name of "logo.png" gives "Temp/logo_" followed by the hash, which keeps apart addresses
    // that end in the same file name. The extension is left out because it is known only from the
    // record.
    std::string name = fs::path(FileUtility::SafeFileNameFromUrl(url)).stem().string();
    // Some addresses yield no usable file name; the hash still tells them apart.
    if (name.empty()) name = "download";
    return std::string(TempFolder) + "/" + name + "_" + std::to_string(UrlHash(url));
}

namespace {

// What the cache knows about one address. Without a readable record `meta` is empty and `dataPath`
// is the bare base path, so a filled `dataPath` does not mean that the file exists.
struct TempFile {
    std::optional<AssetMetadata> meta;
    std::string dataPath;  // relative
};

TempFile LookUpTemporary(const std::string& url) {
    std::string base = AssetsService::TemporaryBasePath(url);
    TempFile file;
    // The record is named after the base path, without the data file's extension, so it can be
    // found before the extension is known.
    if (Cache::Exists(base + ".meta")) file.meta = AssetMetadata::Read(Cache::Full(base + ".meta"));
    // With a record whose extension is ".png", the base "Temp/logo_12" becomes "Temp/logo_12.png".
    file.dataPath = base + (file.meta ? file.meta->fileExtension : std::string());
    return file;
}

// Needs both the record and the data file, as either can be missing alone. With version 3 cached,
// a request for 2 is served with a warning, a request for 3 is served, and a request for 4 is not.
bool IsTemporaryUpToDate(const std::string& url, const TempFile& file, uint32_t version) {
    if (!file.meta || !Cache::Exists(file.dataPath)) return false;
    if (file.meta->fileVersion > version) {
        Log::WarningFormat(
            "Cached resource for URL '{0}' version is higher than required. It can "
            "cause unexpected error in future updates.",
            url);
    }
    return file.meta->fileVersion >= version;
}

}  // namespace

bool AssetsService::IsTemporaryResourceUpToDate(const std::string& url, uint32_t version) {
    return IsTemporaryUpToDate(url, LookUpTemporary(url), version);
}

// Goes by the record alone: neither the version nor the presence of the data file is checked here.
// Callers that need a current file ask IsTemporaryResourceUpToDate as well.
std::optional<std::string> AssetsService::GetCachedTemporaryResourcePath(const std::string& url) {
    TempFile file = LookUpTemporary(url);
    if (!file.meta) return std::nullopt;
    return Cache::Full(file.dataPath);
}

void AssetsService::DeleteTemporaryResource(const std::string& url) {
    // The data path carries an extension but the record's name does not, so this relies on
    // DeleteCachedFile trying the record named without the extension. With no record, the bare
    // base path is passed.
    Cache::DeleteCachedFile(LookUpTemporary(url).dataPath, true);
}

void AssetsService::DownloadTemporaryResource(const std::string& url, uint32_t version,
                                              Progress progress, FileCallback succeeded,
                                              FileCallback failed) {
    StartTemporaryDownload(url, version, std::move(progress), std::move(succeeded),
                           std::move(failed), std::nullopt);
}

void AssetsService::DownloadTemporaryResourceTrusting(const std::string& url, uint32_t version,
                                                      const std::string& caFile,
                                                      FileCallback succeeded, FileCallback failed) {
    StartTemporaryDownload(url, version, {}, std::move(succeeded), std::move(failed), caFile);
}

// Shared by both public download calls. For an empty address or a current cached file the
// callbacks run before this method returns, so callers must have their own state ready before
// calling.
void AssetsService::StartTemporaryDownload(const std::string& url, uint32_t version,
                                           Progress progress, FileCallback succeeded,
                                           FileCallback failed,
                                           const std::optional<std::string>& caFile) {
    if (url.empty()) {
        Log::ErrorFormat("Invalid url `{0}`.", url);
        if (progress) progress(1.0f);
        // The one case here in which `failed` is called with a null request, so handlers must test
        // for it before reading a status.
        if (failed) failed(nullptr);
        return;
    }
    TempFile file = LookUpTemporary(url);
    std::string base = TemporaryBasePath(url);
    if (IsTemporaryUpToDate(url, file, version)) {
        if (progress) progress(1.0f);
        // Never started: it only gives `succeeded` the same kind of object that a real download
        // would.
        auto request =
            std::make_shared<AssetFileDownloadRequest>(url, base, version, config_.timeout, true);
        // Using the cached copy restarts its retention period; without this a file in regular use
        // would be removed at a later start.
        Cache::MarkAccessed(file.dataPath);
        request->FinalizeAsCached(file.dataPath);
        if (succeeded) succeeded(request);
        return;
    }
    Log::InfoFormat("Downloading resource \"{0}\" from remote server...", url);
    // Given the base path without an extension, unlike configured resources, whose cache path is
    // already complete. The last argument is true for temporary resources and false for configured
    // ones.
    auto request =
        std::make_shared<AssetFileDownloadRequest>(url, base, version, config_.timeout, true);
    // Has to be set before Start, which begins the transfer.
    if (caFile) request->SetCaFile(*caFile);
    request->Start(std::move(progress), std::move(succeeded), std::move(failed));
}

// When the file is cached, the texture is loaded inside this call, so the returned request may
// already be done and must not be assumed to be pending.
std::shared_ptr<TextureRequest> AssetsService::LoadTemporaryTexture(const std::string& url,
                                                                    uint32_t version,
                                                                    TextureRequest::Ended ended,
                                                                    Progress progress) {
    auto request = std::make_shared<TextureRequest>(std::move(ended), std::move(progress));
    LoadTemporary(request, url, version);
    return request;
}

std::shared_ptr<BundleRequest> AssetsService::LoadTemporaryBundle(const std::string& url,
                                                                  uint32_t version,
                                                                  BundleRequest::Ended ended,
                                                                  Progress progress) {
    auto request = std::make_shared<BundleRequest>(std::move(ended), std::move(progress));
    LoadTemporary(request, url, version);
    return request;
}

// Loads from the cache when the copy is current, otherwise downloads first and loads in the
// success callback. The request object stays the same throughout, so the caller sees one
// continuous operation.
void AssetsService::LoadTemporary(const std::shared_ptr<AssetRequest>& request,
                                  const std::string& url, uint32_t version) {
    TempFile file = LookUpTemporary(url);
    if (IsTemporaryUpToDate(url, file, version)) {
        Cache::MarkAccessed(file.dataPath);
        LoadFile(request, Cache::Full(file.dataPath), alive_);
        return;
    }
    request->State = AssetRequestState::Downloading;
    // The callbacks hold `request` strongly, which keeps it alive when the caller drops the
    // returned pointer, and the service flag weakly, so that they do not pass for a running
    // service.
    DownloadTemporaryResource(
        url, version, [request](float p) { request->ReportProgress(p); },
        [alive = std::weak_ptr<bool>(alive_),
         request](std::shared_ptr<AssetFileDownloadRequest> download) {
            // The location is asked of the finished download and not taken from the earlier
            // lookup, whose path may lack the extension.
            LoadFile(request, Cache::Full(download->DownloadedFileLocation()), alive);
        },
        [request, url](std::shared_ptr<AssetFileDownloadRequest> download) {
            // Null stands for an empty address, where no download object was ever made.
            if (!download) {
                request->Finish(false, AssetsRequestStatusCode::BadWebRequest,
                                "Invalid url `" + url + "`.");
                return;
            }
            request->Finish(false, download->StatusCode(), download->Error());
        });
}

// ---------------------------------------------------------------------------------------
// Variant choice and paths
// ---------------------------------------------------------------------------------------

void AssetsService::AddDefaultVariant(const std::string& variantIdentifier) {
    // Keeps the list free of duplicates. Its order carries no priority, because Choose walks the
    // resource's own variants.
    if (std::find(defaultVariants_.begin(), defaultVariants_.end(), variantIdentifier) ==
        defaultVariants_.end())
        defaultVariants_.push_back(variantIdentifier);
}

// Gives "AssetBundles/logo" for resource "logo" without a variant identifier and
// "AssetBundles/logo/a" for its variant "a". An empty result means that the names do not lead to a
// usable path, and callers must not touch the cache with it.
std::string AssetsService::VariantCachePath(const AssetsResource& resource,
                                            const AssetsResourceVariant& variant) const {
    std::string relative = resource.identifier;
    // Leading separators are dropped, so "/a" and "a" share one path. An identifier that is empty
    // or only separators adds nothing.
    size_t start = variant.identifier.find_first_not_of("/\\");
    if (start != std::string::npos) relative += "/" + variant.identifier.substr(start);
    auto joined = FileUtility::JoinUnder(BundlesFolder, relative);
    // Only a path strictly inside AssetBundles names a file of its own.
    if (!joined || *joined == BundlesFolder) return {};
    return *joined;
}

// Resolves a name to a variant. Callers test `variant`: when it is set, `resource` and `cachePath`
// are valid too; when it is null, `error` says why. The pointers lead into config_, so a Choice
// must not outlive the configuration. Nothing is logged here, which lets callers that only ask a
// question stay silent.
AssetsService::Choice AssetsService::Choose(const std::string& resource, const Variant& variant) {
    Choice choice;
    for (auto& r : config_.resources) {
        if (r.identifier == resource) {
            // With duplicate identifiers the first resource in the configuration wins.
            choice.resource = &r;
            break;
        }
    }
    if (!choice.resource) {
        choice.error = "Could not find resource named \"" + resource + "\" in Assets config.";
        return choice;
    }
    AssetsResource& r = *choice.resource;
    // A given name is looked up only among the listed variants. Naming one on a resource without
    // variants therefore fails and does not fall back to the default variant.
    if (variant) {
        for (auto& v : r.variants)
            if (v.identifier == *variant) choice.variant = &v;
        if (!choice.variant) {
            choice.error = "Variant with identifier \"" + *variant + "\" does not exist in \"" +
                           resource + "\" resource.";
            return choice;
        }
    } else if (!r.HasVariants()) {
        choice.variant = &r.defaultVariant;
    } else {
        // The resource's order decides, not the order in which defaults were added: with defaults
        // "a", "b" and variants listed as "b", "a", the choice is "b".
        for (auto& v : r.variants) {
            if (std::find(defaultVariants_.begin(), defaultVariants_.end(), v.identifier) !=
                defaultVariants_.end()) {
                choice.variant = &v;
                break;
            }
        }
        if (!choice.variant) {
            choice.error = "Resource with identifier \"" + resource +
                           "\" contains at least one variant. None from default variants were "
                           "found. Use GetVariant with variantName instead.";
            return choice;
        }
    }
    choice.cachePath = VariantCachePath(r, *choice.variant);
    if (choice.cachePath.empty()) {
        choice.error = "Resource \"" + resource + "\"" + VariantLabel(*choice.variant) +
                       " names a path outside the assets cache.";
        // Cleared so that the callers' single test for a null variant also covers an unusable
        // path.
        choice.variant = nullptr;
    }
    return choice;
}

// A variant's own server address takes precedence over the common one. The result is empty, with
// `error` set, only when the address so chosen is empty.
std::string AssetsService::ServerUrl(const AssetsResourceVariant& variant,
                                     std::string& error) const {
    const std::string& base = variant.customServerConfig.url.empty()
                                  ? config_.serverConfig.url
                                  : variant.customServerConfig.url;
    return CombineUri(base, variant.serverRelativePath, error);
}

// A shipped copy counts only when it is new enough and really present. Shipped version 1 with
// required version 2 gives false, and the cache or the server is used instead.
bool AssetsService::HasShippedCopy(const AssetsResourceVariant& variant) const {
    if (variant.streamingAssetsPath.empty() ||
        variant.versionInStreamingAssets < variant.requiredVersion)
        return false;
    std::string path = FileUtility::GetGlobalPathToFile(variant.streamingAssetsPath,
                                                        TargetDirectory::StreamingAssets);
    std::error_code ec;
    // The overload with an error code reports a failed lookup as false where the other one would
    // throw.
    return !path.empty() && fs::is_regular_file(path, ec);
}

// Expects a Choice whose variant is set. The shipped copy is tested first, so a variant can be
// current with nothing in the cache.
bool AssetsService::IsVariantUpToDate(const Choice& choice) {
    const AssetsResourceVariant& v = *choice.variant;
    return HasShippedCopy(v) || Cache::IsUpToDate(choice.cachePath, v.requiredVersion);
}

// ---------------------------------------------------------------------------------------
// Configured resources
// ---------------------------------------------------------------------------------------

std::string AssetsService::GetCachedResourcePath(const std::string& resource, Variant variant) {
    Choice choice = Choose(resource, variant);
    if (!choice.variant) {
        Log::Error(choice.error);
        return {};
    }
    // The place where the cache keeps the variant, whether or not a file is there yet. A shipped
    // copy is not considered.
    return Cache::Full(choice.cachePath);
}

bool AssetsService::IsDownloadingResource(const std::string& resource, Variant variant) {
    Choice choice = Choose(resource, variant);
    // An unknown resource or variant simply counts as not downloading; the reason in
    // `choice.error` is not logged.
    return choice.variant && choice.variant->DownloadRequest != nullptr;
}

std::shared_ptr<AssetRequest> AssetsService::GetCurrentDownloadRequest(const std::string& resource,
                                                                       Variant variant) {
    Choice choice = Choose(resource, variant);
    return choice.variant ? choice.variant->DownloadRequest : nullptr;
}

void AssetsService::CancelDownload(const std::string& resource, Variant variant) {
    Choice choice = Choose(resource, variant);
    if (choice.variant && choice.variant->DownloadRequest) {
        // A copy of the pointer keeps the request alive once the slot is cleared. Clearing comes
        // before the cancel, so code reacting to the cancelled request finds the variant free and
        // can start a new download.
        auto request = choice.variant->DownloadRequest;
        choice.variant->DownloadRequest = nullptr;
        request->CancelDownload();
        return;
    }
    // An unknown name ends here too, with the same warning as a variant that has no download
    // running.
    if (variant) {
        Log::WarningFormat(
            "There is no asset download request being active for the resource: "
            "{0} with variant {1}.",
            resource, *variant);
    } else {
        Log::WarningFormat("There is no asset download request being active for the resource: {0}.",
                           resource);
    }
}

bool AssetsService::IsResourceUpToDate(const std::string& resource, Variant variant) {
    Choice choice = Choose(resource, variant);
    if (!choice.variant) {
        Log::Error(choice.error);
        return false;
    }
    return IsVariantUpToDate(choice);
}

bool AssetsService::IsBundleUpToDate(const std::string& resource, Variant variant) {
    return IsResourceUpToDate(resource, std::move(variant));
}

void AssetsService::DeleteCachedResource(const std::string& resource, Variant variant) {
    Choice choice = Choose(resource, variant);
    if (!choice.variant) {
        Log::Error(choice.error);
        return;
    }
    Cache::DeleteCachedFile(choice.cachePath, true);
}

void AssetsService::DeleteCachedBundle(const std::string& resource, Variant variant) {
    DeleteCachedResource(resource, std::move(variant));
}

void AssetsService::DownloadResource(const std::string& resource, Variant variant,
                                     Progress progress, RequestCallback succeeded,
                                     RequestCallback failed) {
    Choice choice = Choose(resource, variant);
    if (!choice.variant) {
        auto request = std::make_shared<AssetRequest>();
        // The caller receives a finished request that carries the reason, not a null pointer, so
        // `failed` can read its status and error.
        request->Finish(false, AssetsRequestStatusCode::BadWebRequest, choice.error);
        if (failed) failed(request);
        return;
    }
    DownloadVariant(choice, std::move(progress), std::move(succeeded), std::move(failed));
}

void AssetsService::DownloadBundle(const std::string& resource, Variant variant, Progress progress,
                                   RequestCallback succeeded, RequestCallback failed) {
    DownloadResource(resource, std::move(variant), std::move(progress), std::move(succeeded),
                     std::move(failed));
}

// Tries the sources that need no network before it looks at the variant's slot or the server
// address, so a current file succeeds even when no server is configured. In those early cases the
// callbacks run before the method returns.
void AssetsService::DownloadVariant(const Choice& choice, Progress progress,
                                    RequestCallback succeeded, RequestCallback failed) {
    AssetsResourceVariant& v = *choice.variant;
    const std::string& id = choice.resource->identifier;
    std::string label = VariantLabel(v);
    // A file may lie in the cache under its server path and not under the resource's name. Such a
    // file is moved, which saves a download. The path is empty when the server path would lead out
    // of the folder.
    std::string moveFrom = FileUtility::JoinUnder(BundlesFolder, v.serverRelativePath).value_or("");
    bool upToDate = HasShippedCopy(v);
    // The comparison with the cache path keeps a file from being moved onto itself when both names
    // agree.
    if (!upToDate && !moveFrom.empty() && moveFrom != choice.cachePath &&
        Cache::IsUpToDate(moveFrom, v.requiredVersion)) {
        Log::InfoFormat("Moving resource \"{0}\"{1} to the new path...", id, label);
        // A failed move is not an error: the flag stays false and the checks below go on to the
        // cache or the server.
        upToDate = Cache::MoveCachedFile(moveFrom, choice.cachePath);
    }
    if (upToDate || Cache::IsUpToDate(choice.cachePath, v.requiredVersion)) {
        if (progress) progress(1.0f);
        auto request = std::make_shared<AssetRequest>();
        auto file = std::make_shared<AssetFileDownloadRequest>(
            "", choice.cachePath, v.requiredVersion, config_.timeout, false);
        file->FinalizeAsCached(choice.cachePath);
        request->FileDownloadRequest = file;
        request->Finish(true);
        if (succeeded) succeeded(request);
        return;
    }
    auto request = std::make_shared<AssetRequest>();
    // One download per variant, because two would write the same cache file.
    if (v.DownloadRequest) {
        request->Finish(false, AssetsRequestStatusCode::AlreadyDownloading,
                        "Another request is already downloading the resource variant. Check if "
                        "any request is downloading the variant before starting the download. ");
        if (failed) failed(request);
        return;
    }
    std::string error;
    std::string url = ServerUrl(v, error);
    if (url.empty()) {
        request->Finish(false, AssetsRequestStatusCode::BadWebRequest, error);
        if (failed) failed(request);
        return;
    }
    Log::InfoFormat("Downloading resource \"{0}\"{1} from remote server...", id, label);
    auto file = std::make_shared<AssetFileDownloadRequest>(url, choice.cachePath, v.requiredVersion,
                                                           config_.timeout, false);
    request->FileDownloadRequest = file;
    request->State = AssetRequestState::Downloading;
    // Takes the slot before Start, so that the variant already reads as downloading when the first
    // callback comes.
    v.DownloadRequest = request;
    // The variant is found again by identity: the configuration may be replaced meanwhile.
    AssetsResourceVariant* variantPtr = &v;
    std::weak_ptr<bool> alive = alive_;
    // Frees the slot only if it still holds this request. After a cancel a newer download may have
    // taken it, and clearing that one would let a third start beside it. The flag is tested first,
    // since the raw pointer dangles once the configuration is gone.
    auto clear = [alive, variantPtr, request] {
        if (alive.lock() && variantPtr->DownloadRequest == request)
            variantPtr->DownloadRequest = nullptr;
    };
    file->Start(
        [request, progress](float p) {
            request->ReportProgress(p);
            if (progress) progress(p);
        },
        [request, clear, succeeded](std::shared_ptr<AssetFileDownloadRequest>) {
            // The slot is freed before the request finishes, so a callback can start another
            // download of the same variant.
            clear();
            if (request->IsDone) return;  // cancelled meanwhile
            request->Finish(true);
            if (succeeded) succeeded(request);
        },
        [request, clear, failed](std::shared_ptr<AssetFileDownloadRequest> download) {
            clear();
            // A cancelled request has already finished with its own status, which the download's
            // late result must not replace.
            if (request->IsDone) return;
            request->Finish(false, download->StatusCode(), download->Error());
            if (failed) failed(request);
        });
}

// An unknown name is reported through the returned request, which is then already finished. The
// same happens when the texture is at hand locally.
std::shared_ptr<TextureRequest> AssetsService::LoadTexture(const std::string& resource,
                                                           Variant variant,
                                                           TextureRequest::Ended ended,
                                                           Progress progress) {
    auto request = std::make_shared<TextureRequest>(std::move(ended), std::move(progress));
    Choice choice = Choose(resource, variant);
    if (!choice.variant) {
        request->Finish(false, AssetsRequestStatusCode::BadWebRequest, choice.error);
        return request;
    }
    LoadVariant(request, choice, false);
    return request;
}

std::shared_ptr<BundleRequest> AssetsService::LoadBundle(const std::string& resource,
                                                         Variant variant,
                                                         BundleRequest::Ended ended,
                                                         Progress progress) {
    auto request = std::make_shared<BundleRequest>(std::move(ended), std::move(progress));
    Choice choice = Choose(resource, variant);
    if (!choice.variant) {
        request->Finish(false, AssetsRequestStatusCode::BadWebRequest, choice.error);
        return request;
    }
    // The flag must be true only for a BundleRequest, because LoadVariant casts the request on the
    // strength of it.
    LoadVariant(request, choice, true);
    return request;
}

// Takes the first source that can serve the variant: memory for bundles, the shipped copy, a
// cached file under its server path, the cache, then the server. Every path either finishes the
// request, hands it to LoadFile or leaves it to the download's callbacks.
void AssetsService::LoadVariant(const std::shared_ptr<AssetRequest>& request, const Choice& choice,
                                bool isBundle) {
    AssetsResourceVariant& v = *choice.variant;
    const std::string& id = choice.resource->identifier;
    std::string label = VariantLabel(v);
    if (isBundle && !v.resourceName.empty()) {
        // Has to come before the file sources: LoadFile refuses a bundle whose name is already
        // loaded, so asking for it a second time would fail.
        if (auto loaded = AssetBundle::FindLoaded(v.resourceName)) {
            Log::InfoFormat("Loading asset bundle \"{0}\" from memory...", v.resourceName);
            std::static_pointer_cast<BundleRequest>(request)->Bundle = loaded;
            request->Finish(true);
            return;
        }
    }
    // Preferred even when the cache also holds the variant, so a shipped copy of the required
    // version needs neither the cache nor the network.
    if (HasShippedCopy(v)) {
        if (v.versionInStreamingAssets > v.requiredVersion) {
            Log::WarningFormat(
                "Resource \"{0}\"{1} version in streaming assets is higher than "
                "required. It can cause unexpected error in future updates.",
                id, label);
        }
        Log::InfoFormat("Loading resource \"{0}\"{1} from streaming assets...", id, label);
        LoadFile(request,
                 FileUtility::GetGlobalPathToFile(v.streamingAssetsPath,
                                                  TargetDirectory::StreamingAssets),
                 alive_);
        return;
    }
    std::string moveFrom = FileUtility::JoinUnder(BundlesFolder, v.serverRelativePath).value_or("");
    if (!moveFrom.empty() && moveFrom != choice.cachePath &&
        Cache::IsUpToDate(moveFrom, v.requiredVersion)) {
        Log::InfoFormat("Moving resource \"{0}\"{1} to the new path...", id, label);
        // When the move fails, control falls through to the cache check and then to the download.
        if (Cache::MoveCachedFile(moveFrom, choice.cachePath)) {
            LoadFile(request, Cache::Full(choice.cachePath), alive_);
            return;
        }
    }
    if (Cache::IsUpToDate(choice.cachePath, v.requiredVersion)) {
        Log::InfoFormat("Loading resource \"{0}\"{1} from local cache...", id, label);
        LoadFile(request, Cache::Full(choice.cachePath), alive_);
        return;
    }
    // Reached only when no local copy would do. This request fails at once and does not wait for
    // the download that is already running.
    if (v.DownloadRequest) {
        request->Finish(false, AssetsRequestStatusCode::AlreadyDownloading,
                        "Another request is already downloading the resource variant. Check if "
                        "any request is downloading the variant before starting the download. ");
        return;
    }
    std::string error;
    std::string url = ServerUrl(v, error);
    if (url.empty()) {
        request->Finish(false, AssetsRequestStatusCode::BadWebRequest, error);
        return;
    }
    Log::InfoFormat("Downloading resource \"{0}\"{1} from remote server...", id, label);
    auto file = std::make_shared<AssetFileDownloadRequest>(url, choice.cachePath, v.requiredVersion,
                                                           config_.timeout, false);
    // Links the download to the request so that cancelling the request can reach it.
    request->FileDownloadRequest = file;
    request->State = AssetRequestState::Downloading;
    v.DownloadRequest = request;
    AssetsResourceVariant* variantPtr = &v;
    std::weak_ptr<bool> alive = alive_;
    auto clear = [alive, variantPtr, request] {
        if (alive.lock() && variantPtr->DownloadRequest == request)
            variantPtr->DownloadRequest = nullptr;
    };
    file->Start([request](float p) { request->ReportProgress(p); },
                [alive, request, clear](std::shared_ptr<AssetFileDownloadRequest> download) {
                    // The request was cancelled while the file was arriving, so the file is not
                    // loaded; only the slot is released.
                    if (request->IsDone) {
                        clear();
                        return;
                    }
                    LoadFile(request, Cache::Full(download->DownloadedFileLocation()), alive);
                    clear();
                },
                [request, clear](std::shared_ptr<AssetFileDownloadRequest> download) {
                    clear();
                    // Has no effect on a request that was cancelled before, as Finish acts only
                    // once.
                    request->Finish(false, download->StatusCode(), download->Error());
                });
}

// ---------------------------------------------------------------------------------------
// Loading files
// ---------------------------------------------------------------------------------------

void AssetsService::LoadFile(const std::shared_ptr<AssetRequest>& request,
                             const std::string& fullPath, std::weak_ptr<bool> alive) {
    // The request's dynamic type picks the loader. A texture is finished by the time this returns,
    // while a bundle that opens is still loading.
    request->State = AssetRequestState::Loading;
    if (auto texture = std::dynamic_pointer_cast<TextureRequest>(request)) {
        TextureLoadResult result = TextureLoader::LoadFile(fullPath);
        if (!result.texture) {
            // The precise cause goes to the log; the request carries a general message for the
            // caller.
            Log::Warning(result.error);
            request->Finish(false, AssetsRequestStatusCode::ResourceLoadFailed,
                            "Requested texture cannot be loaded. Make sure it is encoded as jpg or "
                            "png.");
            return;
        }
        // Stored before Finish, because the finished callback reads it.
        texture->LoadedTexture = result.texture;
        Log::InfoFormat("Loaded Texture from path {0}.", fullPath);
        request->Finish(true);
        return;
    }
    if (auto bundleRequest = std::dynamic_pointer_cast<BundleRequest>(request)) {
        std::string error;
        auto bundle = AssetBundle::OpenIndex(fullPath, error);
        // Only the index has been read so far, so a name that is already loaded is refused before
        // any time goes into the content. The name has to be checked again at the end, since
        // another load can register it in the meantime.
        if (!bundle || AssetBundle::FindLoaded(bundle->Name())) {
            if (!bundle) Log::Warning(error);
            request->Finish(false, AssetsRequestStatusCode::ResourceLoadFailed,
                            "Requested asset bundle cannot be loaded. Make sure it has not been "
                            "loaded already.");
            return;
        }
        LoadBundleInSteps(bundleRequest, std::move(bundle), std::move(alive));
        return;
    }
    // Named before typeid so that reading the request's type has no side effect to warn about.
    const AssetRequest& unsupported = *request;
    // Reached by a plain AssetRequest, which can track a download but has no loader.
    request->Finish(
        false, AssetsRequestStatusCode::ResourceLoadFailed,
        std::string("Unsupported AssetRequest type: ") + typeid(unsupported).name() + ".");
}

namespace {

// Keeps the request and the bundle alive from one posted step to the next. The service flag is
// weak, so a load in progress can notice the shutdown and does not hide it.
struct BundleLoad {
    std::shared_ptr<BundleRequest> request;
    std::shared_ptr<AssetBundle> bundle;
    std::weak_ptr<bool> serviceAlive;
};

void FailBundleLoad(BundleLoad& load, std::string error) {
    // Unloaded before Finish, so the bundle is already released when the finished callback runs
    // and perhaps tries again.
    load.bundle->Unload();
    load.request->Finish(false, AssetsRequestStatusCode::ResourceLoadFailed, std::move(error));
}

// One frame's share of a bundle; posts the next share until the bundle is read.
void StepBundleLoad(std::shared_ptr<BundleLoad> load) {
    constexpr const char* CannotLoad =
        "Requested asset bundle cannot be loaded. Make sure it has not been loaded already.";
    // The service may have stopped since the last step. The request is still finished, so its
    // caller is not left waiting.
    if (!load->serviceAlive.lock()) {
        FailBundleLoad(*load, "The framework shut down while the bundle was loading.");
        return;
    }
    std::string error;
    if (!load->bundle->ReadSome(BundleBytesPerStep, error)) {
        Log::Warning(error);
        FailBundleLoad(*load, CannotLoad);
        return;
    }
    // Reported after each share, the last one included, and before registration; full progress
    // alone does not yet mean success.
    load->request->ReportProgress(load->bundle->ReadProgress());
    if (!load->bundle->IsFullyRead()) {
        // Posting in place of looping gives the frame back to the game between shares. The closure
        // owns the load until it has run.
        ff::MainThread::Post([load] { StepBundleLoad(load); });
        return;
    }
    // Fails when the bundle cannot be registered, as when a second load of the same name got there
    // first. Both may pass the check in LoadFile, but only one can win here.
    if (!load->bundle->Register()) {
        FailBundleLoad(*load, CannotLoad);
        return;
    }
    // Handed over only after registration, so a failed request never exposes a bundle, and before
    // Finish, whose callback reads it.
    load->request->Bundle = load->bundle;
    load->request->Finish(true);
}

}  // namespace

// A few megabytes per frame, so a large bundle does not stall the game while it loads.
void AssetsService::LoadBundleInSteps(const std::shared_ptr<BundleRequest>& request,
                                      std::shared_ptr<AssetBundle> bundle,
                                      std::weak_ptr<bool> alive) {
    auto load =
        std::make_shared<BundleLoad>(BundleLoad{request, std::move(bundle), std::move(alive)});
    // Even the first share is posted, so a bundle read from a file finishes after the call that
    // requested it has returned, and the caller can store the request first.
    ff::MainThread::Post([load] { StepBundleLoad(load); });
}

}  // namespace Orvane::Assets
