/*
 * Turns download status codes into texts and HTTP statuses into status codes. Both switches list
 * every enumerator and have no default, which lets a compiler warn when a new one is added without
 * a case; values outside the enum fall through to the line after the switch.
 */
#include "Core/FileDownloaderStatusCode.h"

namespace Orvane {

// The texts are fixed per code; the details of one particular download are in that request's Error
// instead.
std::string GetMessage(FileDownloaderStatusCode code) {
    switch (code) {
        case FileDownloaderStatusCode::Success:
            return "File has been successfully downloaded.";
        case FileDownloaderStatusCode::UnknownError:
            return "Unknown file downloading error.";
        case FileDownloaderStatusCode::Timeout:
            return "Request timed out.";
        case FileDownloaderStatusCode::FileSaveFailed:
            return "Unknown error while saving file on disk.";
        case FileDownloaderStatusCode::NoSpaceOnDisk:
            return "Not enough space on disk to save file.";
        case FileDownloaderStatusCode::FileAlreadyExist:
            return "Destination target file exists. Set OverwriteIfExists to true, if you want to "
                   "enable file overwrites";
        case FileDownloaderStatusCode::BadWebRequest:
            return "Invalid web request.";
        case FileDownloaderStatusCode::WebRequestCanceled:
            return "Web request has been cancelled.";
        case FileDownloaderStatusCode::ServerError:
            return "Unknown server error.";
    }
    return {};
}

std::string GetName(FileDownloaderStatusCode code) {
    switch (code) {
        case FileDownloaderStatusCode::Success:
            return "Success";
        case FileDownloaderStatusCode::UnknownError:
            return "UnknownError";
        case FileDownloaderStatusCode::Timeout:
            return "Timeout";
        case FileDownloaderStatusCode::FileSaveFailed:
            return "FileSaveFailed";
        case FileDownloaderStatusCode::NoSpaceOnDisk:
            return "NoSpaceOnDisk";
        case FileDownloaderStatusCode::FileAlreadyExist:
            return "FileAlreadyExist";
        case FileDownloaderStatusCode::BadWebRequest:
            return "BadWebRequest";
        case FileDownloaderStatusCode::WebRequestCanceled:
            return "WebRequestCanceled";
        case FileDownloaderStatusCode::ServerError:
            return "ServerError";
    }
    // A cast value such as 7 comes out as "7", so a log line still shows which code it was.
    return std::to_string(static_cast<int>(code));
}

// This is meant for failures, so 2xx does not mean success here: a 200 whose transfer broke gives
// UnknownError. 503 gives ServerError; 404, 302 and 0 all reach the last line and give
// BadWebRequest.
FileDownloaderStatusCode StatusFromHttp(long httpStatus) {
    if (httpStatus >= 200 && httpStatus < 300) return FileDownloaderStatusCode::UnknownError;
    if (httpStatus >= 500 && httpStatus < 600) return FileDownloaderStatusCode::ServerError;
    return FileDownloaderStatusCode::BadWebRequest;
}

}  // namespace Orvane
