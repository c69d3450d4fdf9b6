#pragma once
// How an assets request ended.

#include <string>

#include "Core/FileDownloaderStatusCode.h"

namespace Orvane::Assets {

enum class AssetsRequestStatusCode {
    Success = 0,
    UnknownError = 1,
    ResourceSaveFailed = 100,
    NoSpaceOnDisk = 101,
    ResourceLoadFailed = 200,
    BadWebRequest = 400,
    WebRequestCanceled = 401,
    AlreadyDownloading = 402,
    ClientClosedRequest = 499,
    ServerError = 500,
};

// The message of the code; empty for values outside the enum.
[[nodiscard]] std::string GetMessage(AssetsRequestStatusCode code);

// A download's code as an assets code: the shared ones stay, an existing file becomes a save
// failure, every other (a time-out included) an unknown error.
[[nodiscard]] AssetsRequestStatusCode AnalyzeFileDownloaderStatusCode(
    FileDownloaderStatusCode code);

}  // namespace Orvane::Assets
