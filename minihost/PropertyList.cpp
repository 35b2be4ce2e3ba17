/*
 * Walks a little-endian property list with one cursor, checking the bytes left before it reads a
 * header, a data run or its padding. Known keys of vendor '8BIM' fill the info and other
 * properties are stepped over by their length. The cursor never passes the size, so the unsigned
 * "size - at" cannot wrap. After a failure the info keeps what was parsed up to there.
 */
#include "minihost/PropertyList.h"

#include "core/host/HostApi.h"

namespace minihost {

namespace {
uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
std::string Pascal(const uint8_t* p, size_t n) {
  if (n == 0) return std::string();
  size_t len = p[0];
  // A length byte that claims more than is there is cut: 9 in a run of 5 bytes gives 4 characters.
  if (len + 1 > n) len = n - 1;
  return std::string(reinterpret_cast<const char*>(p + 1), len);
}
std::string CText(const uint8_t* p, size_t n) {
  size_t len = 0;
  while (len < n && p[len]) ++len;
  return std::string(reinterpret_cast<const char*>(p), len);
}
}  // namespace

bool ParsePropertyList(const uint8_t* data, size_t size, TPlugInInfo& info, std::string& error) {
  using host::FourCC;
  info = TPlugInInfo();
  if (size < 10) {
    error = "property list too short";
    return false;
  }
  if (data[0] != 1 || data[1] != 0) {
    error = "unknown property list resource version";
    return false;
  }
  if (Le32(data + 2) != 0) {
    error = "unknown property list version";
    return false;
  }
  uint32_t count = Le32(data + 6);
  size_t at = 10;
  for (uint32_t i = 0; i < count; ++i) {
    if (size - at < 16) {
      error = "property header cut short";
      return false;
    }
    uint32_t vendor = Le32(data + at);
    uint32_t key = Le32(data + at + 4);
    // The four bytes at offset 8, between key and length, are not read.
    uint32_t length = Le32(data + at + 12);
    at += 16;
    if (length > size - at) {
      error = "property data cut short";
      return false;
    }
    const uint8_t* p = data + at;
    if (vendor == FourCC("8BIM")) {
      // A known key with too little data matches no branch and leaves its field at the default.
      if (key == FourCC("kind") && length >= 4) info.kind = Le32(p);
      else if (key == FourCC("vers") && length >= 4) info.version = Le32(p);
      else if (key == FourCC("name")) info.name = Pascal(p, length);
      else if (key == FourCC("catg")) info.category = Pascal(p, length);
      else if (key == FourCC("wx86")) info.entryPoint = CText(p, length);
      else if (key == FourCC("enbl")) info.enableRule = CText(p, length);
      else if (key == FourCC("mode") && length >= 2) info.modes = uint16_t((p[0] << 8) | p[1]);
      else if (key == FourCC("fici")) {
        info.filterCaseInfo.assign(p, p + length);
        // Four bytes a case, so 28 bytes give 7; a shorter rest stays only in the raw copy.
        for (size_t c = 0; c + 4 <= length; c += 4) {
          TFilterCase fc;
          fc.inputHandling = p[c];
          fc.outputHandling = p[c + 1];
          // Bit 0 set means no copy: a flag byte of 3 gives copiesSource false and otherFlags 2.
          fc.copiesSource = (p[c + 2] & 1) == 0;
          fc.otherFlags = uint8_t(p[c + 2] & ~1u);
          info.filterCases.push_back(fc);
        }
      } else if (key == FourCC("hstm") && length >= 14) {
        info.hasTerminology = true;
        info.terminologyClass = Le32(p + 4);
        info.terminologyEvent = Le32(p + 8);
        info.terminologyId = int16_t(Le16(p + 12));
        info.scope = CText(p + 14, length - 14);
      }
    }
    // The length is the data's own; the data is padded to a multiple of 4.
    at += length;
    // The outer remainder turns 4 into 0: length 5 needs 3 bytes, length 8 none. The last property
    // must be padded too.
    size_t padding = (4 - length % 4) % 4;
    if (padding > size - at) {
      error = "property padding cut short";
      return false;
    }
    at += padding;
  }
  if (info.kind == 0 || info.entryPoint.empty()) {
    error = "property list without kind or entry point";
    return false;
  }
  return true;
}

}  // namespace minihost
