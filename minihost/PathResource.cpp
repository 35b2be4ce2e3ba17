/*
 * Decodes a path resource one 26-byte record at a time and prints the result as text. A length
 * record opens a subpath and sets how many knots must follow; each knot record counts that number
 * down and joins the newest subpath, so the order of the records carries the structure. Decoding
 * fills the caller's path as it goes, so after a failure it holds what came before the bad record.
 */
#include "minihost/PathResource.h"

#include <cstdio>

namespace minihost {

namespace {
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
int32_t Get32(const uint8_t* p) {
  // Shifted as unsigned, so a top byte of 0x80 or more becomes a negative fraction without a
  // signed overflow.
  return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
}
}  // namespace

bool DecodePathResource(const std::vector<uint8_t>& bytes, TDecodedPath& path, std::string& error) {
  path = TDecodedPath{};
  // No bytes at all pass: zero records give a path without subpaths.
  if (bytes.size() % 26 != 0) {
    error = "the path resource is " + std::to_string(bytes.size()) + " bytes, not whole records";
    return false;
  }
  size_t waiting = 0;  // knots the last length record announced and not yet read
  for (size_t at = 0; at < bytes.size(); at += 26) {
    const uint8_t* r = bytes.data() + at;
    const uint16_t selector = Get16(r);
    const std::string where = "record " + std::to_string(at / 26);
    switch (selector) {
      case 0:
      case 3:
        if (waiting) {
          error = where + ": a length record with " + std::to_string(waiting) + " knots missing";
          return false;
        }
        waiting = Get16(r + 2);
        path.subpaths.push_back({selector == 0, {}});
        break;
      case 1:
      case 2:
      case 4:
      case 5: {
        const bool closedKnot = selector == 1 || selector == 2;
        // The count is tested first: above 0 it proves a subpath exists, which back() needs.
        if (!waiting || path.subpaths.back().closed != closedKnot) {
          error = where + ": a knot outside its subpath";
          return false;
        }
        --waiting;
        path.subpaths.back().knots.push_back({Get32(r + 2), Get32(r + 6), Get32(r + 10),
                                              Get32(r + 14), Get32(r + 18), Get32(r + 22),
                                              selector == 1 || selector == 4});
        break;
      }
      case 6:
        path.hasFillRule = true;
        break;
      case 7:
      case 8:
        break;  // clipboard and initial fill records carry nothing we read
      default:
        error = where + ": unknown selector " + std::to_string(selector);
        return false;
    }
  }
  if (waiting) {
    error = "the last subpath misses " + std::to_string(waiting) + " knots";
    return false;
  }
  return true;
}

std::string PathText(const TDecodedPath& path, int32_t height, int32_t width) {
  std::string out;
  char line[96];
  for (size_t i = 0; i < path.subpaths.size(); ++i) {
    const TPathSubpath& s = path.subpaths[i];
    std::snprintf(line, sizeof line, "subpath %zu %s %zu knots\n", i, s.closed ? "closed" : "open",
                  s.knots.size());
    out += line;
    for (const TPathKnot& k : s.knots) {
      // 16777216 is 1.0 in 8.24, so v = 8388608 at height 48 prints 24.0000.
      std::snprintf(line, sizeof line, "%.4f %.4f\n", k.v / 16777216.0 * height,
                    k.h / 16777216.0 * width);
      out += line;
    }
  }
  return out;
}

}  // namespace minihost
