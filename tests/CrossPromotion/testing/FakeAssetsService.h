/*
 * Stands in for the assets service with files on disk and no network. A download either completes
 * inside the call or waits in pending until the test calls Finish. Both ways of succeeding go
 * through Store, which writes a small file and records its path, and only then is the callback
 * run, so the callback can already look the path up. The operations outside temporary downloads
 * are inert: they return empty, null or false and run no callback.
 */
#pragma once
// An assets service whose temporary downloads the test finishes by hand, or at once for files
// that are "already cached", as the real cache does.

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Assets/IAssetsService.h"

namespace Orvane::CrossPromotion::testing {

class FakeAssetsService final : public Assets::IAssetsService {
  public:
    // The folder must already exist, because std::ofstream creates the file but no directories.
    explicit FakeAssetsService(std::string folder) : folder_(std::move(folder)) {}

    // Holds both callbacks, since the outcome is known only when Finish is called; exactly one of
    // them is then run.
    struct Pending {
        std::string url;
        FileCallback succeeded, failed;
    };
    std::vector<Pending> pending;        // started, not finished
    std::vector<std::string> started;    // every address started, in order
    std::vector<std::string> trusted;    // the certificates file each download was given
    std::map<std::string, bool> cached;  // address -> finishes inside the call

    // Writes the file (with the extension a server's type would add) and reports success.
    void Finish(const std::string& url, bool ok = true) {
        // Only the first match is finished, so an address started twice needs two calls, the
        // oldest download going first. An address that isn't pending is ignored.
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            if (it->url != url) continue;
            // Copied and erased before the callback runs: erasing ends the life of the element,
            // and a callback that starts another download pushes into this same vector, which
            // would invalidate the iterator.
            Pending p = *it;
            pending.erase(it);
            // A failed download writes no file and leaves any path recorded earlier as it was.
            if (ok) Store(url);
            (ok ? p.succeeded : p.failed)(nullptr);
            return;
        }
    }

    void DownloadTemporaryResource(const std::string& url, uint32_t, Progress,
                                   FileCallback succeeded, FileCallback failed) override {
        // Recorded before the cached check, so started also lists downloads that never reach
        // pending.
        started.push_back(url);
        if (cached.count(url)) {
            Store(url);
            succeeded(nullptr);
            return;
        }
        pending.push_back({url, std::move(succeeded), std::move(failed)});
    }
    void DownloadTemporaryResourceTrusting(const std::string& url, uint32_t version,
                                           const std::string& caFile, FileCallback succeeded,
                                           FileCallback failed) override {
        trusted.push_back(caFile);
        // Forwards to the plain download, so the address appears in started too and cached applies
        // in the same way. Plain downloads add nothing to trusted.
        DownloadTemporaryResource(url, version, {}, std::move(succeeded), std::move(failed));
    }
    // Gives nothing until a download of this address has succeeded at least once.
    std::optional<std::string> GetCachedTemporaryResourcePath(const std::string& url) override {
        auto found = paths_.find(url);
        if (found == paths_.end()) return std::nullopt;
        return found->second;
    }

    // Never up to date, so a caller that asks first is always told to download, even after a
    // Finish.
    bool IsTemporaryResourceUpToDate(const std::string&, uint32_t) override { return false; }
    void DeleteTemporaryResource(const std::string&) override {}
    // Ended is never run here; a caller gets null and no later notice.
    std::shared_ptr<Assets::TextureRequest> LoadTemporaryTexture(const std::string&, uint32_t,
                                                                 Assets::TextureRequest::Ended,
                                                                 Progress) override {
        return nullptr;
    }
    std::shared_ptr<Assets::BundleRequest> LoadTemporaryBundle(const std::string&, uint32_t,
                                                               Assets::BundleRequest::Ended,
                                                               Progress) override {
        return nullptr;
    }
    std::string GetCachedResourcePath(const std::string&, Variant) override { return ""; }
    bool IsDownloadingResource(const std::string&, Variant) override { return false; }
    std::shared_ptr<Assets::AssetRequest> GetCurrentDownloadRequest(const std::string&,
                                                                    Variant) override {
        return nullptr;
    }
    void CancelDownload(const std::string&, Variant) override {}
    bool IsResourceUpToDate(const std::string&, Variant) override { return false; }
    bool IsBundleUpToDate(const std::string&, Variant) override { return false; }
    void DeleteCachedResource(const std::string&, Variant) override {}
    void DeleteCachedBundle(const std::string&, Variant) override {}
    void DownloadResource(const std::string&, Variant, Progress, RequestCallback,
                          RequestCallback) override {}
    void DownloadBundle(const std::string&, Variant, Progress, RequestCallback,
                        RequestCallback) override {}
    std::shared_ptr<Assets::TextureRequest> LoadTexture(const std::string&, Variant,
                                                        Assets::TextureRequest::Ended,
                                                        Progress) override {
        return nullptr;
    }
    std::shared_ptr<Assets::BundleRequest> LoadBundle(const std::string&, Variant,
                                                      Assets::BundleRequest::Ended,
                                                      Progress) override {
        return nullptr;
    }
    void AddDefaultVariant(const std::string&) override {}
    std::vector<std::string> GetDefaultVariants() const override { return {}; }

  private:
    // The file is closed at the end of the statement that writes it, so its contents are on disk
    // before the path is recorded.
    void Store(const std::string& url) {
        std::string path = folder_ + "/" + std::to_string(paths_.size()) + ".png";
        std::ofstream(path) << "x";
        paths_[url] = path;
    }
    std::string folder_;
    std::map<std::string, std::string> paths_;
};

}  // namespace Orvane::CrossPromotion::testing
