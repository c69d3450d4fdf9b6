#pragma once
// How a file download ended.

#include <string>

namespace Orvane {

enum class FileDownloaderStatusCode {
    Success = 0,
    UnknownError = 1,
    Timeout = 2,
    FileSaveFailed = 100,
    NoSpaceOnDisk = 101,
    FileAlreadyExist = 102,
    BadWebRequest = 400,
    WebRequestCanceled = 401,
    ServerError = 500,
};

// The message the code stands for; empty for values outside the enum.
[[nodiscard]] std::string GetMessage(FileDownloaderStatusCode code);
// "Success", "Timeout", ...; the number for values outside the enum.
[[nodiscard]] std::string GetName(FileDownloaderStatusCode code);

// The code for an HTTP answer that did not succeed: below 200 and 0 (no answer) are a bad
// request, 2xx an unknown error (the transfer broke), 5xx a server error, the rest a bad request.
[[nodiscard]] FileDownloaderStatusCode StatusFromHttp(long httpStatus);

}  // namespace Orvane
