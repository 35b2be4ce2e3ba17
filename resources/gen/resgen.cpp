// Resource generator: writes the binary resources that a resource script cannot
// spell comfortably (plug-in property lists, scripting terminology, the
// cursors and the pattern bitmap) into the folder given on the command line.
// Built and run on the build machine, so it uses only the standard library.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void Put16BE(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}
void Put32BE(Bytes& b, uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(uint8_t(v >> (8 * i)));
}
constexpr uint32_t Code(const char (&s)[5]) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
         (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

// One property of a property list: vendor, key, id, the data's own length,
// then the data padded to a multiple of 4.
struct Property {
  uint32_t key;
  Bytes data;
};

Bytes PascalString(const std::string& s) {
  Bytes b;
  b.push_back(uint8_t(s.size()));
  b.insert(b.end(), s.begin(), s.end());
  return b;
}
Bytes CString(const std::string& s) {
  Bytes b(s.begin(), s.end());
  b.push_back(0);
  return b;
}
Bytes Int32(uint32_t v) {
  Bytes b;
  Put32(b, v);
  return b;
}

// Windows property lists start with a 16-bit resource version 1, then the
// list version 0 and the property count, all little-endian.
Bytes PropertyList(const std::vector<Property>& props) {
  Bytes b;
  Put16(b, 1);
  Put32(b, 0);
  Put32(b, uint32_t(props.size()));
  for (const Property& p : props) {
    Put32(b, Code("8BIM"));
    Put32(b, p.key);
    Put32(b, 0);
    Put32(b, uint32_t(p.data.size()));
    b.insert(b.end(), p.data.begin(), p.data.end());
    b.resize(b.size() + (4 - p.data.size() % 4) % 4, 0);
  }
  return b;
}

// Supported modes: one flag per host image mode, mode 0 in the top bit.
Bytes ModeFlags(std::initializer_list<int> modes) {
  uint16_t flags = 0;
  for (int m : modes) flags |= uint16_t(0x8000u >> m);
  Bytes b;
  Put16BE(b, flags);
  b.push_back(0);
  b.push_back(0);
  return b;
}

// Terminology reference: int32 version, class, event, a 16-bit terminology
// id, and the scope text right after it (offset 14).
Bytes HasTerminology(uint32_t eventId, uint16_t termId, const std::string& scope) {
  Bytes b;
  Put32(b, 1);
  Put32(b, Code("vq40"));
  Put32(b, eventId);
  Put16(b, termId);
  Bytes s = CString(scope);
  b.insert(b.end(), s.begin(), s.end());
  return b;
}

// Filter case information: seven cases of {input handling, output handling,
// flags, reserved}. Every case takes the data as it stands and leaves the
// host to copy the source into the destination (no flag set): the plug-in
// writes its result through the channel ports, never into the destination.
// Bit 0 of the flags would tell the host not to copy the source.
constexpr uint8_t kHandlingAsItStands = 1;
Bytes FilterCaseInfo() {
  Bytes b;
  for (int i = 0; i < 7; ++i) {
    b.push_back(kHandlingAsItStands);
    b.push_back(kHandlingAsItStands);
    b.push_back(0);  // flags
    b.push_back(0);
  }
  return b;
}

constexpr uint32_t kVersion = 0x00040000;  // interface version 4.0

Bytes FilterList() {
  return PropertyList({
      {Code("kind"), Int32(Code("8BFM"))},
      {Code("vers"), Int32(kVersion)},
      {Code("wx86"), CString("TESSARYFILTER")},
      {Code("name"), PascalString("Tessary 4.1...")},
      {Code("catg"), PascalString("Quorvel")},
      {Code("mode"), ModeFlags({1, 3, 4, 8, 9, 10, 11, 12, 13})},
      {Code("enbl"), CString("PSHOP_ImageDepth == 16 ||PSHOP_ImageDepth == 8")},
      {Code("fici"), FilterCaseInfo()},
      {Code("hstm"), HasTerminology(Code("vq40"), 16000, "Tessary 4.1 Filter")},
  });
}

Bytes SelectionList(const std::string& name, const std::string& entry, uint32_t eventId,
                    uint16_t termId, const std::string& scope) {
  return PropertyList({
      {Code("kind"), Int32(Code("8BSM"))},
      {Code("vers"), Int32(kVersion)},
      {Code("wx86"), CString(entry)},
      {Code("name"), PascalString(name)},
      {Code("catg"), PascalString("Quorvel")},
      {Code("mode"), ModeFlags({1, 3, 4, 9, 10, 11, 12, 13})},
      {Code("hstm"), HasTerminology(eventId, termId, scope)},
  });
}

// Scripting terminology in the host's big-endian format: version, language,
// one suite holding one event with the direct parameter '#ImR'.
void PutPascal(Bytes& b, const std::string& s) {
  b.push_back(uint8_t(s.size()));
  b.insert(b.end(), s.begin(), s.end());
}
void Align2(Bytes& b) {
  if (b.size() & 1) b.push_back(0);
}
Bytes Terminology(const std::string& suiteName, const std::string& eventName, uint32_t eventId,
                  bool settingsName) {
  Bytes b;
  b.push_back(1);  // major version
  b.push_back(0);  // minor version
  Put16BE(b, 0);   // language English
  Put16BE(b, 0);   // script Roman
  Put16BE(b, 1);   // one suite
  PutPascal(b, suiteName);
  PutPascal(b, "");
  Align2(b);
  Put32BE(b, Code("vq40"));  // suite id
  Put16BE(b, 1);             // level
  Put16BE(b, 1);             // version
  Put16BE(b, 1);             // one event
  PutPascal(b, eventName);
  PutPascal(b, "");
  Align2(b);
  Put32BE(b, Code("vq40"));  // event class
  Put32BE(b, eventId);       // event id
  Put32BE(b, Code("null"));  // reply type
  PutPascal(b, "");
  Align2(b);
  Put16BE(b, 0);
  Put32BE(b, Code("#ImR"));  // direct parameter type
  PutPascal(b, "");
  Align2(b);
  Put16BE(b, 0xB000);  // optional direct parameter
  Put16BE(b, settingsName ? 1 : 0);
  if (settingsName) {
    PutPascal(b, "Settings Name");
    Align2(b);
    Put32BE(b, Code("Nm  "));
    Put32BE(b, Code("TEXT"));
    PutPascal(b, "");
    Align2(b);
    Put16BE(b, 0x0000);
  }
  Put16BE(b, 0);  // classes
  Put16BE(b, 0);  // comparison operators
  Put16BE(b, 0);  // enumerations
  return b;
}

// ---- Cursors and bitmaps ----

// A 1-bit image with a mask, top row first: 0 transparent, 1 black, 2 white.
struct Picture {
  int width, height;
  std::vector<uint8_t> px;
  Picture(int w, int h) : width(w), height(h), px(size_t(w) * h, 0) {}
  void Set(int x, int y, uint8_t v) {
    if (x >= 0 && y >= 0 && x < width && y < height) px[size_t(y) * width + x] = v;
  }
};

// Digits 0..9 in a 3 x 5 font, one row of three bits per entry, top first.
const uint8_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// Placeholder cursor: a black cross with a white halo centred on the hot
// spot, and the id in black digits on a white label in the bottom right, so
// that every cursor is distinct and shows where it points.
Picture CursorPicture(int id, int hotX, int hotY) {
  Picture p(32, 32);
  for (int d = -6; d <= 6; ++d) {
    for (int s = -1; s <= 1; ++s) {
      p.Set(hotX + d, hotY + s, 2);
      p.Set(hotX + s, hotY + d, 2);
    }
  }
  for (int d = -5; d <= 5; ++d) {
    p.Set(hotX + d, hotY, 1);
    p.Set(hotX, hotY + d, 1);
  }
  std::string digits = std::to_string(id);
  int left = 32 - int(digits.size()) * 4 - 1, top = 24;
  for (int y = top; y < 32; ++y)
    for (int x = left; x < 32; ++x) p.Set(x, y, 2);
  for (size_t i = 0; i < digits.size(); ++i) {
    const uint8_t* rows = kDigits[digits[i] - '0'];
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 3; ++c)
        if (rows[r] & (4 >> c)) p.Set(left + 1 + int(i) * 4 + c, top + 1 + r, 1);
  }
  return p;
}

// Rows of a 1-bit bitmap, bottom-up, padded to 32 bits; bit set where keep().
template <class F>
void PutBitRows(Bytes& b, int width, int height, F keep) {
  int stride = ((width + 31) / 32) * 4;
  for (int y = height - 1; y >= 0; --y) {
    Bytes row(size_t(stride), 0);
    for (int x = 0; x < width; ++x)
      if (keep(x, y)) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    b.insert(b.end(), row.begin(), row.end());
  }
}

void PutMonoInfoHeader(Bytes& b, int width, int height, uint32_t imageBytes) {
  Put32(b, 40);
  Put32(b, uint32_t(width));
  Put32(b, uint32_t(height));
  Put16(b, 1);  // planes
  Put16(b, 1);  // bits per pixel
  Put32(b, 0);  // uncompressed
  Put32(b, imageBytes);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 2);  // colours used
  Put32(b, 0);
  Put32(b, 0x00000000);  // black
  Put32(b, 0x00FFFFFF);  // white
}

// A .cur file of one 32 x 32 monochrome image: the colour rows (white where
// 2) and then the mask rows (set where transparent); the header gives twice
// the height for the two.
Bytes CursorFile(const Picture& p, int hotX, int hotY) {
  Bytes image;
  int rowBytes = ((p.width + 31) / 32) * 4;
  uint32_t bits = uint32_t(rowBytes * p.height * 2);
  PutMonoInfoHeader(image, p.width, p.height * 2, bits);
  auto at = [&](int x, int y) { return p.px[size_t(y) * p.width + x]; };
  PutBitRows(image, p.width, p.height, [&](int x, int y) { return at(x, y) == 2; });
  PutBitRows(image, p.width, p.height, [&](int x, int y) { return at(x, y) == 0; });
  Bytes b;
  Put16(b, 0);
  Put16(b, 2);  // cursor
  Put16(b, 1);
  b.push_back(uint8_t(p.width));
  b.push_back(uint8_t(p.height));
  b.push_back(2);  // colours
  b.push_back(0);
  Put16(b, uint16_t(hotX));
  Put16(b, uint16_t(hotY));
  Put32(b, uint32_t(image.size()));
  Put32(b, 6 + 16);
  b.insert(b.end(), image.begin(), image.end());
  return b;
}

// A .bmp file of a 1-bit bitmap with every bit set (the pattern brush).
Bytes SolidMonoBitmapFile(int width, int height) {
  Bytes info;
  int rowBytes = ((width + 31) / 32) * 4;
  uint32_t bits = uint32_t(rowBytes * height);
  PutMonoInfoHeader(info, width, height, bits);
  PutBitRows(info, width, height, [](int, int) { return true; });
  Bytes b;
  b.push_back('B');
  b.push_back('M');
  Put32(b, uint32_t(14 + info.size()));
  Put32(b, 0);
  Put32(b, 14 + 40 + 8);
  b.insert(b.end(), info.begin(), info.end());
  return b;
}

struct CursorRow {
  int id, hotX, hotY;
};
const CursorRow kCursors[] = {
#define TESSARY_CURSOR(id, x, y) {id, x, y},
#include "../CursorRows.inc"
#undef TESSARY_CURSOR
};

bool Write(const std::string& dir, const std::string& name, const Bytes& b);

// ---- Icons ----

struct IconRow {
  int id, red, green, blue, size;
};
const IconRow kIcons[] = {
#define TESSARY_ICON(id, r, g, b, size) {id, r, g, b, size},
#include "../IconRows.inc"
#undef TESSARY_ICON
};

// An .ico file of one size x size image at 32 bits: a square of the colour
// with a black frame over the middle 12 (32) or 18 (48) columns and rows,
// clear elsewhere; the id's last three digits in the square's colour
// inverted keep the icons apart.
Bytes IconFile(const IconRow& icon) {
  const int size = icon.size;
  const int from = size * 10 / 32, to = size - 1 - from;
  auto inside = [&](int x, int y) { return x >= from && x <= to && y >= from && y <= to; };
  auto border = [&](int x, int y) { return x == from || x == to || y == from || y == to; };
  std::string digits = std::to_string(icon.id);
  if (digits.size() > 3) digits = digits.substr(digits.size() - 3);
  auto digit = [&](int x, int y) {
    int left = from + 2, top = from + 3;
    for (size_t i = 0; i < digits.size(); ++i) {
      int c = x - (left + int(i) * 3), r = y - top;
      if (c < 0 || c > 2 || r < 0 || r > 4) continue;
      if (kDigits[digits[i] - '0'][r] & (4 >> c)) return true;
    }
    return false;
  };
  const int maskStride = ((size + 31) / 32) * 4;
  Bytes image;
  Put32(image, 40);
  Put32(image, uint32_t(size));
  Put32(image, uint32_t(size * 2));
  Put16(image, 1);
  Put16(image, 32);
  Put32(image, 0);
  Put32(image, uint32_t(size * size * 4 + maskStride * size));
  for (int i = 0; i < 4; ++i) Put32(image, 0);
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) {
      uint8_t r = 0, g = 0, b = 0, a = 0;
      if (inside(x, y)) {
        a = 255;
        if (border(x, y)) {
          r = g = b = 0;
        } else if (digit(x, y)) {
          r = uint8_t(255 - icon.red), g = uint8_t(255 - icon.green), b = uint8_t(255 - icon.blue);
        } else {
          r = uint8_t(icon.red), g = uint8_t(icon.green), b = uint8_t(icon.blue);
        }
      }
      image.push_back(b);
      image.push_back(g);
      image.push_back(r);
      image.push_back(a);
    }
  }
  PutBitRows(image, size, size, [&](int x, int y) { return !inside(x, y); });
  Bytes f;
  Put16(f, 0);
  Put16(f, 1);  // icon
  Put16(f, 1);
  f.push_back(uint8_t(size));
  f.push_back(uint8_t(size));
  f.push_back(0);
  f.push_back(0);
  Put16(f, 1);
  Put16(f, 32);
  Put32(f, uint32_t(image.size()));
  Put32(f, 6 + 16);
  f.insert(f.end(), image.begin(), image.end());
  return f;
}

// A .bmp file of a 24-bit picture: the logo band's mark, a field of the
// maker's blue inside a white frame with a lighter bar across its middle.
Bytes LogoBitmapFile(int width, int height) {
  const int stride = (width * 3 + 3) / 4 * 4;
  Bytes b;
  b.push_back('B');
  b.push_back('M');
  Put32(b, uint32_t(14 + 40 + stride * height));
  Put32(b, 0);
  Put32(b, 14 + 40);
  Put32(b, 40);
  Put32(b, uint32_t(width));
  Put32(b, uint32_t(height));
  Put16(b, 1);
  Put16(b, 24);
  Put32(b, 0);
  Put32(b, uint32_t(stride * height));
  for (int i = 0; i < 4; ++i) Put32(b, 0);
  for (int y = height - 1; y >= 0; --y) {
    Bytes row(size_t(stride), 0);
    for (int x = 0; x < width; ++x) {
      uint8_t r = 30, g = 60, bl = 150;
      if (x == 0 || y == 0 || x == width - 1 || y == height - 1) r = g = bl = 255;
      else if (y >= height / 2 - 2 && y <= height / 2 + 1 && x >= 6 && x < width - 6) r = 120, g = 170, bl = 240;
      row[size_t(x * 3)] = bl;
      row[size_t(x * 3 + 1)] = g;
      row[size_t(x * 3 + 2)] = r;
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

bool WriteIcons(const std::string& dir) {
  bool ok = true;
  std::string script = "// Written by the resource generator from IconRows.inc.\n";
  for (const IconRow& icon : kIcons) {
    std::string name = "ico_" + std::to_string(icon.id) + ".ico";
    ok &= Write(dir, name, IconFile(icon));
    script += std::to_string(icon.id) + " ICON \"" + name + "\"\n";
  }
  ok &= Write(dir, "bmp_188.bmp", LogoBitmapFile(51, 20));
  script += "188 BITMAP \"bmp_188.bmp\"\n";
  ok &= Write(dir, "icons_gen.rc", Bytes(script.begin(), script.end()));
  return ok;
}

bool WriteCursors(const std::string& dir) {
  bool ok = true;
  std::string script = "// Written by the resource generator from CursorRows.inc.\n";
  for (const CursorRow& c : kCursors) {
    std::string name = "cur_" + std::to_string(c.id) + ".cur";
    ok &= Write(dir, name, CursorFile(CursorPicture(c.id, c.hotX, c.hotY), c.hotX, c.hotY));
    script += std::to_string(c.id) + " CURSOR \"" + name + "\"\n";
  }
  ok &= Write(dir, "cursors_gen.rc", Bytes(script.begin(), script.end()));
  ok &= Write(dir, "bmp_138.bmp", SolidMonoBitmapFile(8, 8));
  return ok;
}

// ---- The work window's accelerator table ----

constexpr int kAccelShift = 0x04, kAccelCtrl = 0x08, kAccelAlt = 0x10;  // FSHIFT, FCONTROL, FALT
constexpr int kAccelTildeKey = 126;

struct AccelRow {
  int key, modifiers, command;
};
const AccelRow kAccelerators[] = {
#define TESSARY_ACCEL(key, modifiers, command) {key, modifiers, command},
#include "../AcceleratorRows.inc"
#undef TESSARY_ACCEL
};

// The table in the resource script's own form; the "~" rows keep their mark
// (key 126) for the work window to re-key.
bool WriteAccelerators(const std::string& dir) {
  std::string script = "// Written by the resource generator from AcceleratorRows.inc.\n";
  script += "1900 ACCELERATORS\nBEGIN\n";
  for (const AccelRow& a : kAccelerators) {
    script += "  " + std::to_string(a.key) + ", " + std::to_string(a.command) + ", VIRTKEY";
    if (a.modifiers & kAccelShift) script += ", SHIFT";
    if (a.modifiers & kAccelCtrl) script += ", CONTROL";
    if (a.modifiers & kAccelAlt) script += ", ALT";
    script += ", NOINVERT\n";
  }
  script += "END\n";
  return Write(dir, "accelerators_gen.rc", Bytes(script.begin(), script.end()));
}

bool Write(const std::string& dir, const std::string& name, const Bytes& b) {
  std::string path = dir + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "resgen: cannot write %s\n", path.c_str());
    return false;
  }
  bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) std::fprintf(stderr, "resgen: short write to %s\n", path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: resgen <output folder>\n");
    return 2;
  }
  std::string dir = argv[1];
  bool ok = true;
  ok &= Write(dir, "pipl_filter.bin", FilterList());
  ok &= Write(dir, "pipl_select.bin",
              SelectionList("Tessary 4.1 Select...", "TESSARYSELECTION", Code("vq40"), 16001,
                            "Tessary 4.1 Select"));
  ok &= Write(dir, "pipl_workpath.bin",
              SelectionList("Tessary 4.1 Make Work Path...", "MAKEWORKPATHSELECTION",
                            Code("vq40"), 16002, "Tessary 4.1 Make Work Path"));
  ok &= Write(dir, "aete_filter.bin", Terminology("Tessary", "Tessary 4.1", Code("vq40"), true));
  ok &= Write(dir, "aete_select.bin",
              Terminology("Tessary Select", "Tessary 4.1 Select", Code("vq40"), false));
  ok &= Write(dir, "aete_workpath.bin",
              Terminology("Tessary Work Path", "Tessary 4.1 Make Work Path", Code("vq40"), false));
  ok &= WriteCursors(dir);
  ok &= WriteAccelerators(dir);
  ok &= WriteIcons(dir);
  return ok ? 0 : 1;
}
