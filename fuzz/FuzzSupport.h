#pragma once
// Shared by the fuzz targets: silence the logs (millions of refusals would drown the run), and a
// scratch file or folder for readers that take a path, removed when the run ends.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "Platform/Engine/Debug.h"

namespace fuzz {

inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline void Quiet() {
    static const bool once = (ff::Debug::SetStandardErrorEnabled(false), true);
    (void)once;
}

// One file per process under the temporary folder (TMPDIR, which scripts/fuzz.sh points at a
// folder of its own); the destructor runs at a normal exit, the script's clean-up after a crash.
class ScratchFile {
  public:
    explicit ScratchFile(std::string_view stem) {
        auto name = "ff-fuzz-" + std::string(stem) + "-" + std::to_string(getpid());
        path_ = (std::filesystem::temp_directory_path() / name).string();
    }
    ~ScratchFile() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& Write(const uint8_t* data, size_t size) const {
        if (FILE* f = std::fopen(path_.c_str(), "wb")) {
            std::fwrite(data, 1, size, f);
            std::fclose(f);
        }
        return path_;
    }

  private:
    std::string path_;
};

// A folder of its own under the temporary folder, for readers that work in a folder (the
// store and its side files, a data folder).
class ScratchFolder {
  public:
    explicit ScratchFolder(std::string_view stem) {
        path_ = std::filesystem::temp_directory_path() /
                ("ff-fuzz-" + std::string(stem) + "-" + std::to_string(getpid()));
        std::error_code ignored;
        std::filesystem::create_directories(path_, ignored);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

}  // namespace fuzz
