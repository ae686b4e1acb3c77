// A fresh folder for one test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

class TTempDir {
public:
  TTempDir() {
    std::random_device rd;
    Path_ = std::filesystem::temp_directory_path() /
            ("pimoro-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(Path_);
  }
  ~TTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(Path_, ec);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const std::filesystem::path& Path() const { return Path_; }
  // A path inside the folder, as the UTF-8 text the library takes.
  std::string File(const std::string& name) const { return (Path_ / name).string(); }

private:
  std::filesystem::path Path_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
