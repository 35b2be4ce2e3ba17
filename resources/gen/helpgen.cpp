// Help pane generator: lays out the tool tips palette's 32 help panes from
// HelpPaneRows.inc as child dialog templates of a resource script, and draws
// the movie picture (4050) and the paragraph bullet (4051). Built and run on
// the build machine, so it uses only the standard library.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

enum Kind { kPane, kItem, kMovie };
struct Row {
  Kind kind;
  int id;
  const char* title;
  const char* text;
};
const Row kRows[] = {
#define TESSARY_HELP_PANE(id, title, text) {kPane, id, title, text},
#define TESSARY_HELP_ITEM(text) {kItem, 0, "", text},
#define TESSARY_HELP_MOVIE(text) {kMovie, 0, "", text},
#include "../HelpPaneRows.inc"
#undef TESSARY_HELP_PANE
#undef TESSARY_HELP_ITEM
#undef TESSARY_HELP_MOVIE
};

// Dialog units of the template's font: a line of text is 8 high, and a
// character is taken as 5 wide, more than the font's average, so a wrapped
// paragraph never needs more lines than we give it.
constexpr int kLine = 8, kCharWidth = 5;
constexpr int kPaneWidth = 161, kPaneHeight = 241, kMargin = 7;

int Lines(const std::string& text, int width) {
  const size_t perLine = size_t(width / kCharWidth);
  int lines = 1;
  size_t used = 0;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find(' ', i);
    if (end == std::string::npos) end = text.size();
    const size_t word = end - i;
    if (used > 0 && used + 1 + word > perLine) {
      ++lines;
      used = word;
    } else {
      used += (used ? 1 : 0) + word;
    }
    i = end + 1;
  }
  return lines;
}

// A resource script string: quotes doubled.
std::string Quoted(const std::string& s) {
  std::string q = "\"";
  for (char c : s) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

std::string Text(const std::string& style, const std::string& text, int id, int x, int y, int w, int h) {
  return "  CONTROL " + Quoted(text) + ", " + std::to_string(id) + ", \"Static\", " + style + ", " +
         std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(w) + ", " + std::to_string(h) + "\n";
}

void Put16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// A .bmp file of a 24-bit picture, pixel (x, y) from the top-left.
template <class F>
Bytes Bitmap(int width, int height, F colour) {
  const int stride = (width * 3 + 3) / 4 * 4;
  Bytes b{'B', 'M'};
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
      const uint32_t c = colour(x, y);
      row[size_t(x * 3)] = uint8_t(c);
      row[size_t(x * 3 + 1)] = uint8_t(c >> 8);
      row[size_t(x * 3 + 2)] = uint8_t(c >> 16);
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

// The movie picture: a dark film frame with sprocket holes along its top and
// bottom and a light play triangle in the middle.
Bytes MoviePicture() {
  constexpr int w = 40, h = 30;
  return Bitmap(w, h, [](int x, int y) -> uint32_t {
    const bool band = y < 4 || y >= h - 4;
    if (band) return (x % 6 >= 2 && x % 6 < 4 && (y == 1 || y == 2 || y == h - 2 || y == h - 3)) ? 0xF0F0F0 : 0x202020;
    // The triangle: its left side at x 15, its point at x 27.
    const int dy = y < h / 2 ? h / 2 - y : y - h / 2 + 1;
    if (x >= 15 && x <= 27 - dy) return 0xF8F8F8;
    return 0x3050A0;
  });
}

// The bullet: a small blue diamond on the dialog face.
Bytes Bullet() {
  return Bitmap(7, 7, [](int x, int y) -> uint32_t {
    const int d = (x > 3 ? x - 3 : 3 - x) + (y > 3 ? y - 3 : 3 - y);
    return d <= 3 ? 0x2060C0 : 0xF0F0F0;
  });
}

bool Write(const std::string& dir, const std::string& name, const Bytes& b) {
  const std::string path = dir + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "helpgen: cannot write %s\n", path.c_str());
    return false;
  }
  bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) std::fprintf(stderr, "helpgen: short write to %s\n", path.c_str());
  return ok;
}

std::string Panes(bool& ok) {
  std::string script = "// Written by the help pane generator from HelpPaneRows.inc.\n";
  const int textWidth = kPaneWidth - 2 * kMargin;
  const int itemX = kMargin + 10, itemWidth = kPaneWidth - kMargin - itemX;
  int y = 0;
  bool open = false;
  auto close = [&] {
    if (!open) return;
    if (y > kPaneHeight - kMargin) {
      std::fprintf(stderr, "helpgen: a pane is %d units tall, more than its template\n", y);
      ok = false;
    }
    script += "END\n\n";
    open = false;
  };
  for (const Row& r : kRows) {
    if (r.kind == kPane) {
      close();
      script += std::to_string(r.id) + " DIALOGEX 0, 0, " + std::to_string(kPaneWidth) + ", " +
                std::to_string(kPaneHeight) + "\n";
      script += "STYLE DS_CONTROL | DS_SETFONT | WS_CHILD\n";
      script += "FONT 8, \"MS Shell Dlg\"\nBEGIN\n";
      open = true;
      y = kMargin;
      script += Text("SS_LEFT | WS_CHILD | WS_VISIBLE", r.title, -1, kMargin, y, textWidth, kLine);
      y += kLine + 4;
      const int h = Lines(r.text, textWidth) * kLine;
      script += Text("SS_LEFT | WS_CHILD | WS_VISIBLE", r.text, -1, kMargin, y, textWidth, h);
      y += h + 6;
    } else if (r.kind == kItem) {
      const int h = Lines(r.text, itemWidth) * kLine;
      script += Text("SS_BITMAP | WS_CHILD | WS_VISIBLE", "#4051", -1, kMargin, y + 1, 5, 5);
      script += Text("SS_LEFT | WS_CHILD | WS_VISIBLE", r.text, -1, itemX, y, itemWidth, h);
      y += h + 4;
    } else {
      // The picture and the text both report a click to their pane.
      y += 4;
      script += Text("SS_BITMAP | SS_NOTIFY | WS_CHILD | WS_VISIBLE", "#4050", 541, kMargin, y, 27, 20);
      const int x = kMargin + 32, w = kPaneWidth - kMargin - x;
      script += Text("SS_LEFT | SS_NOTIFY | WS_CHILD | WS_VISIBLE", r.text, 542, x, y + 2, w, Lines(r.text, w) * kLine);
      y += 24;
    }
  }
  close();
  return script;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: helpgen <output folder>\n");
    return 2;
  }
  const std::string dir = argv[1];
  bool ok = true;
  std::string script = Panes(ok);
  script += "4050 BITMAP \"bmp_4050.bmp\"\n4051 BITMAP \"bmp_4051.bmp\"\n";
  ok &= Write(dir, "bmp_4050.bmp", MoviePicture());
  ok &= Write(dir, "bmp_4051.bmp", Bullet());
  ok &= Write(dir, "helppanes_gen.rc", Bytes(script.begin(), script.end()));
  return ok ? 0 : 1;
}
