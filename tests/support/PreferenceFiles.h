// Small builders and file helpers for tests of preference and workspace files.
#pragma once

#include "core/framework/File.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Bytes of a file, built record by record, little-endian.
class TRecordBytes {
 public:
  TRecordBytes& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) fBytes.push_back(uint8_t(v >> (8 * i)));
    return *this;
  }
  TRecordBytes& Raw(const std::string& s) {
    fBytes.insert(fBytes.end(), s.begin(), s.end());
    return *this;
  }
  TRecordBytes& Raw(const std::vector<uint8_t>& b) {
    fBytes.insert(fBytes.end(), b.begin(), b.end());
    return *this;
  }
  // A whole record with the 'Pref' magic.
  TRecordBytes& Record(uint32_t key, const std::string& payload) {
    return U32('Pref').U32(key).U32(uint32_t(payload.size())).Raw(payload);
  }
  TRecordBytes& Record(uint32_t key, std::initializer_list<uint32_t> values) {
    U32('Pref').U32(key).U32(uint32_t(values.size() * 4));
    for (uint32_t v : values) U32(v);
    return *this;
  }
  const std::vector<uint8_t>& Bytes() const { return fBytes; }

 private:
  std::vector<uint8_t> fBytes;
};

// A folder of the test program's own under the system's temporary folder,
// with its trailing separator.
inline std::string TestFileFolder(const std::string& name) {
  std::filesystem::path p = std::filesystem::temp_directory_path() / name;
  std::filesystem::create_directories(p);
  return p.string() + FolderSeparator();
}

inline void WriteTestFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> ReadTestFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Four-character keys as they lie in a file: "otuT" for 'Tuto'.
inline std::string KeyBytes(uint32_t key) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += char(key >> (8 * i));
  return s;
}
