// The host's side of a work path resource: 26-byte big-endian records read
// back into subpaths of knots, as a host would before making the path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace minihost {

// 8.24 fixed-point fractions of the document's height (v) and width (h).
struct TPathKnot {
  int32_t beforeV, beforeH, v, h, afterV, afterH;
  bool linked;
};

struct TPathSubpath {
  bool closed;
  std::vector<TPathKnot> knots;
};

struct TDecodedPath {
  bool hasFillRule = false;
  std::vector<TPathSubpath> subpaths;
};

// False with the reason for bytes that are no path resource: a size that is
// not whole records, a knot without its length record, a count the records
// do not fill, an unknown selector.
bool DecodePathResource(const std::vector<uint8_t>& bytes, TDecodedPath& path, std::string& error);

// One line a subpath ("subpath N closed") and one a knot, its position in
// document pixels ("v h"), for files and reports.
std::string PathText(const TDecodedPath& path, int32_t height, int32_t width);

}  // namespace minihost
