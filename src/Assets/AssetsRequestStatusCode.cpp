/*
 * Gives assets status codes their message texts and translates the file downloader's codes into
 * them. Both functions are plain switches without state, so they can be called in any order.
 */
#include "Assets/AssetsRequestStatusCode.h"

namespace Orvane::Assets {

std::string GetMessage(AssetsRequestStatusCode code) {
    // There is no default label, so a compiler that checks enum switches can point out a code
    // added without a message. Values outside the enum fall through to the empty string at the
    // end.
    switch (code) {
        case AssetsRequestStatusCode::Success:
            return "Loading the resource has loaded successfully.";
        case AssetsRequestStatusCode::UnknownError:
            return "Unknown assets request error.";
        case AssetsRequestStatusCode::ResourceSaveFailed:
            return "Unknown error while saving the resource on disk.";
        case AssetsRequestStatusCode::NoSpaceOnDisk:
            return "Not enough space on disk to save the resource.";
        case AssetsRequestStatusCode::ResourceLoadFailed:
            return "Unknown error while loading the resource to memory.";
        case AssetsRequestStatusCode::BadWebRequest:
            return "Invalid web request. Check settings of the resource variant in the config.";
        case AssetsRequestStatusCode::WebRequestCanceled:
            return "Web request has been cancelled.";
        case AssetsRequestStatusCode::AlreadyDownloading:
            return "Already downloading the assets resource by another request.";
        case AssetsRequestStatusCode::ClientClosedRequest:
            return "Client closed the request.";
        case AssetsRequestStatusCode::ServerError:
            return "Unknown server error.";
    }
    return {};
}

// ResourceLoadFailed, AlreadyDownloading and ClientClosedRequest are not produced here, since they
// describe the assets request itself and not the transfer of a file.
AssetsRequestStatusCode AnalyzeFileDownloaderStatusCode(FileDownloaderStatusCode code) {
    switch (code) {
        case FileDownloaderStatusCode::Success:
            return AssetsRequestStatusCode::Success;
        case FileDownloaderStatusCode::UnknownError:
            return AssetsRequestStatusCode::UnknownError;
        case FileDownloaderStatusCode::FileSaveFailed:
        // Both cases mean that the data could not be put in its place on disk, so callers see one
        // save failure.
        case FileDownloaderStatusCode::FileAlreadyExist:
            return AssetsRequestStatusCode::ResourceSaveFailed;
        case FileDownloaderStatusCode::NoSpaceOnDisk:
            return AssetsRequestStatusCode::NoSpaceOnDisk;
        case FileDownloaderStatusCode::BadWebRequest:
            return AssetsRequestStatusCode::BadWebRequest;
        case FileDownloaderStatusCode::WebRequestCanceled:
            return AssetsRequestStatusCode::WebRequestCanceled;
        case FileDownloaderStatusCode::ServerError:
            return AssetsRequestStatusCode::ServerError;
        // Downloader codes without a case of their own end here, so a code added to that enum is
        // reported as unknown until it is mapped.
        default:
            return AssetsRequestStatusCode::UnknownError;
    }
}

}  // namespace Orvane::Assets
