#pragma once
// A scratch folder of the system's temporary folder for one benchmark, removed with it, so that
// a benchmark never writes into the user's data folder.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace bench_support {

class TempFolder {
  public:
    // `name` starts the folder's name ("ff-fight-bench"); a random ending keeps runs apart.
    explicit TempFolder(const char* name) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

}  // namespace bench_support
