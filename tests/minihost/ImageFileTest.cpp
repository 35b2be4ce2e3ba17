/*
 * Checks the reading and writing of image files by going through real files in the test's
 * temporary folder. Good images are made in memory, written, read back and compared sample by
 * sample, exactly for PAM and PNG and within a tolerance for JPEG. Damaged files are either put
 * together by hand or made by writing a good file and altering or cutting its bytes, and the
 * reader must refuse them. Some paths are reused from case to case, so each case writes its file
 * before reading it.
 */
#include "minihost/ImageFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// TempDir ends in a path separator, so the name is simply appended.
std::string Scratch(const char* name) { return testing::TempDir() + name; }

TEST(ImageFiles, RoundTripEveryModelAtBothDepths) {
  struct Case {
    const char* model;
    bool alpha;
    int32_t depth;
  } cases[] = {{"GRAYSCALE", false, 8}, {"RGB", true, 8},  {"CMYK", false, 16},
               {"LAB", false, 16},      {"RGB", false, 16}, {"GRAYSCALE", true, 16}};
  for (const Case& c : cases) {
    minihost::TImageFile img;
    img.width = 5;
    img.height = 3;
    img.depth = c.depth;
    img.colourModel = c.model;
    img.colourChannels = std::string(c.model) == "CMYK" ? 4 : std::string(c.model) == "GRAYSCALE" ? 1 : 3;
    img.hasAlpha = c.alpha;
    img.samples.resize(size_t(15 * img.Channels()));
    for (size_t i = 0; i < img.samples.size(); ++i)
      img.samples[i] = uint16_t((i * 37 + 11) % (c.depth == 8 ? 256 : 65536));
    std::string error;
    std::string path = Scratch("roundtrip.pam");
    ASSERT_TRUE(minihost::WriteImageFile(path, img, error)) << error;
    minihost::TImageFile back;
    ASSERT_TRUE(minihost::ReadImageFile(path, back, error)) << c.model << ": " << error;
    EXPECT_EQ(back.colourModel, img.colourModel) << c.model;
    EXPECT_EQ(back.hasAlpha, c.alpha) << c.model;
    EXPECT_EQ(back.depth, c.depth) << c.model;
    EXPECT_EQ(back.samples, img.samples) << c.model << " " << c.depth;
  }
}

TEST(ImageFiles, DamagedFilesAreRefusedWithAReason) {
  // The short bodies each break one rule: nothing at all, the text form P3, no ENDHDR, 3 of the 12
  // bytes of samples, a depth of 2 for RGB, a MAXVAL of neither 255 nor 65535, a negative width,
  // and a height that is not a number.
  const char* bodies[] = {
      "",
      "P3\n1 1\n255\n0 0 0\n",
      "P7\nWIDTH 2\nHEIGHT 2\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\n",
      "P7\nWIDTH 2\nHEIGHT 2\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\nabc",
      "P7\nWIDTH 2\nHEIGHT 2\nDEPTH 2\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n",
      "P7\nWIDTH 2\nHEIGHT 2\nDEPTH 1\nMAXVAL 1023\nTUPLTYPE GRAYSCALE\nENDHDR\n",
      "P7\nWIDTH -2\nHEIGHT 2\nDEPTH 1\nMAXVAL 255\nTUPLTYPE GRAYSCALE\nENDHDR\n",
      "P6\n2 x\n255\n",
      // Headers promising gigabytes of samples that the file does not hold.
      "P7\nWIDTH 30000\nHEIGHT 30000\nDEPTH 4\nMAXVAL 65535\nTUPLTYPE CMYK\nENDHDR\n",
      "P7\nWIDTH 30000\nHEIGHT 30000\nDEPTH 5\nMAXVAL 255\nTUPLTYPE CMYK_ALPHA\nENDHDR\nab",
  };
  std::string path = Scratch("damaged.pam");
  for (const char* body : bodies) {
    // Binary mode keeps the line ends as written. The bodies must hold no zero byte, as fputs
    // would stop there.
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(body, f);
    std::fclose(f);
    minihost::TImageFile img;
    std::string error;
    EXPECT_FALSE(minihost::ReadImageFile(path, img, error)) << body;
    EXPECT_FALSE(error.empty()) << body;
  }
  minihost::TImageFile img;
  std::string error;
  EXPECT_FALSE(minihost::ReadImageFile(Scratch("no such file.pam"), img, error));
}

TEST(ImageFiles, SixteenBitSamplesScaleToTheHostRangeAndBack) {
  struct Case {
    // Values scale by 32768 / 65535 and round to the nearest: 1 gives 0.500008 and becomes 1,
    // 65534 gives 32767.49999 and becomes 32767.
    uint16_t file, host;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {32767, 16384}, {65534, 32767}, {65535, 32768}};
  for (const Case& c : cases) EXPECT_EQ(minihost::FileToHost16(c.file), c.host) << c.file;
  // Only this direction is exact. Going from file to host and back can lose the lowest bit, as
  // file values 1 and 2 both become host value 1.
  for (uint32_t h = 0; h <= 32768; ++h)
    ASSERT_EQ(minihost::FileToHost16(minihost::HostToFile16(uint16_t(h))), h) << h;
}

// Fills an image in steps of 7919, which is odd, so no value repeats within 256 samples at 8 bits
// or 65536 at 16. Models other than GRAYSCALE get 3 colour channels, so a CMYK image needs its
// channels and samples set afterwards.
minihost::TImageFile Pattern(const char* model, bool alpha, int32_t depth, int32_t w, int32_t h) {
  minihost::TImageFile img;
  img.width = w;
  img.height = h;
  img.depth = depth;
  img.colourModel = model;
  img.colourChannels = std::string(model) == "GRAYSCALE" ? 1 : 3;
  img.hasAlpha = alpha;
  img.samples.resize(size_t(w) * size_t(h) * size_t(img.Channels()));
  for (size_t i = 0; i < img.samples.size(); ++i)
    img.samples[i] = uint16_t((i * 7919 + 13) % (depth == 8 ? 256 : 65536));
  return img;
}

TEST(ImageFiles, PngKeepsEverySampleOfGreyAndRgbAtBothDepths) {
  struct Case {
    const char* model;
    bool alpha;
    int32_t depth;
  } cases[] = {{"GRAYSCALE", false, 8}, {"GRAYSCALE", true, 8}, {"RGB", false, 8},
               {"RGB", true, 8},        {"GRAYSCALE", false, 16}, {"GRAYSCALE", true, 16},
               {"RGB", false, 16},      {"RGB", true, 16}};
  for (const Case& c : cases) {
    minihost::TImageFile img = Pattern(c.model, c.alpha, c.depth, 7, 5);
    std::string error, path = Scratch("roundtrip.PNG");
    ASSERT_TRUE(minihost::WriteImageFile(path, img, error)) << error;
    minihost::TImageFile back;
    ASSERT_TRUE(minihost::ReadImageFile(path, back, error)) << c.model << ": " << error;
    EXPECT_EQ(back.colourModel, img.colourModel) << c.model << " " << c.depth;
    EXPECT_EQ(back.hasAlpha, c.alpha) << c.model << " " << c.depth;
    EXPECT_EQ(back.depth, c.depth) << c.model << " " << c.depth;
    EXPECT_EQ(back.samples, img.samples) << c.model << " " << c.depth;
  }
}

TEST(ImageFiles, JpegComesBackCloseAndSixteenBitsAreNarrowed) {
  // A smooth ramp: JPEG's loss stays small there.
  minihost::TImageFile img = Pattern("RGB", false, 16, 32, 16);
  // Replaces every sample of the pattern, which jumps too much from pixel to pixel for a lossy
  // format.
  for (int32_t v = 0; v < 16; ++v)
    for (int32_t h = 0; h < 32; ++h)
      for (int32_t c = 0; c < 3; ++c) img.At(v, h, c) = uint16_t((h * 2048 + v * 1024 + c * 4096) % 65536);
  std::string error, path = Scratch("photo.jpg");
  ASSERT_TRUE(minihost::WriteImageFile(path, img, error)) << error;
  minihost::TImageFile back;
  ASSERT_TRUE(minihost::ReadImageFile(path, back, error)) << error;
  EXPECT_EQ(back.depth, 8);
  EXPECT_EQ(back.colourModel, "RGB");
  ASSERT_EQ(back.samples.size(), img.samples.size());
  int worst = 0;
  // The 16-bit original is brought to 8 bits by 255 / 65535, dropping the fraction: 2048 becomes
  // 7. The limit of 24 leaves room for what JPEG loses.
  for (size_t i = 0; i < back.samples.size(); ++i)
    worst = std::max(worst, std::abs(int(back.samples[i]) - int(img.samples[i] * 255 / 65535)));
  EXPECT_LE(worst, 24);
}

TEST(ImageFiles, CompressedFormsRefuseWhatTheyCannotHold) {
  // Turned by hand into a whole CMYK image of 2 * 2 * 4 = 16 samples, so that the refusal comes
  // from the model alone: PNG has no CMYK form.
  minihost::TImageFile cmyk = Pattern("RGB", false, 8, 2, 2);
  cmyk.colourModel = "CMYK";
  cmyk.colourChannels = 4;
  cmyk.samples.resize(16);
  std::string error;
  EXPECT_FALSE(minihost::WriteImageFile(Scratch("cmyk.png"), cmyk, error));
  EXPECT_FALSE(error.empty());
  // A PNG signature followed by rubbish, and a PNG cut short, are refused.
  minihost::TImageFile img = Pattern("RGB", false, 8, 9, 9);
  ASSERT_TRUE(minihost::WriteImageFile(Scratch("whole.png"), img, error)) << error;
  FILE* in = std::fopen(Scratch("whole.png").c_str(), "rb");
  ASSERT_NE(in, nullptr);
  std::string bytes;
  // c is an int so that a byte of 0xFF is not taken for EOF.
  for (int c; (c = std::fgetc(in)) != EOF;) bytes += char(c);
  std::fclose(in);
  const std::string bodies[] = {std::string("\x89PNG\r\n\x1a\nrubbish"), bytes.substr(0, bytes.size() / 2),
                                std::string("\xff\xd8\xff\xe0 not a jpeg")};
  for (const std::string& body : bodies) {
    FILE* f = std::fopen(Scratch("damaged.png").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(body.data(), 1, body.size(), f);
    std::fclose(f);
    minihost::TImageFile back;
    error.clear();
    EXPECT_FALSE(minihost::ReadImageFile(Scratch("damaged.png"), back, error)) << body.size();
    EXPECT_FALSE(error.empty());
    // The message must not carry an empty pair of brackets, where a reason would be missing.
    EXPECT_EQ(error.find("()"), std::string::npos) << error;
    EXPECT_NE(error.find("PNG or JPEG"), std::string::npos) << error;
  }
  // A .png holding neither: the message names every format read.
  FILE* f = std::fopen(Scratch("text.png").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("hello, not an image\n", f);
  std::fclose(f);
  minihost::TImageFile back;
  EXPECT_FALSE(minihost::ReadImageFile(Scratch("text.png"), back, error));
  // The exact match also shows that text left in error by the loop is replaced, not added to.
  EXPECT_EQ(error, Scratch("text.png") + ": not a PAM, PGM, PPM, PNG or JPEG file");
}

// A header promising more pixels than the limit is refused before anything
// is decoded: a JPEG of a few hundred bytes that claims 22,536 x 19,777, and
// a PPM that claims 10,000 x 10,000.
TEST(ImageFiles, HeadersPromisingTooManyPixelsAreRefusedBeforeDecoding) {
  minihost::TImageFile img = Pattern("RGB", false, 8, 8, 8);
  std::string error;
  ASSERT_TRUE(minihost::WriteImageFile(Scratch("small.jpg"), img, error)) << error;
  FILE* in = std::fopen(Scratch("small.jpg").c_str(), "rb");
  ASSERT_NE(in, nullptr);
  std::string jpeg;
  for (int c; (c = std::fgetc(in)) != EOF;) jpeg += char(c);
  std::fclose(in);
  // FF C0 marks the start of a baseline JPEG frame. The marker takes 2 bytes, so with the fields
  // listed below height begins at 2 + 2 + 1 = 5 and width at 7.
  const size_t sof = jpeg.find("\xff\xc0");
  ASSERT_NE(sof, std::string::npos);
  // Length (2), precision (1), then height and width, big-endian.
  auto put16 = [&](size_t at, uint16_t v) {
    jpeg[at] = char(v >> 8);
    jpeg[at + 1] = char(v & 0xFF);
  };
  put16(sof + 5, 19777);
  put16(sof + 7, 22536);
  // The PPM holds 3 bytes of samples where 300,000,000 are promised, so the pixel limit must be
  // tested before the length for the expected message to appear.
  const std::string files[][2] = {{"huge.jpg", jpeg}, {"huge.ppm", std::string("P6\n10000 10000\n255\n") + "xyz"}};
  for (const auto& file : files) {
    FILE* f = std::fopen(Scratch(file[0].c_str()).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(file[1].data(), 1, file[1].size(), f);
    std::fclose(f);
    minihost::TImageFile back;
    error.clear();
    EXPECT_FALSE(minihost::ReadImageFile(Scratch(file[0].c_str()), back, error)) << file[0];
    EXPECT_NE(error.find("more pixels than the mini host reads"), std::string::npos) << file[0] << ": " << error;
    EXPECT_TRUE(back.samples.empty()) << file[0];
  }
}

// A PNG whose image data chunk announces 2 GB in a file of a hundred bytes
// is refused before the decoder makes room for it.
TEST(ImageFiles, PngChunkLongerThanTheFileIsRefusedBeforeDecoding) {
  minihost::TImageFile img = Pattern("GRAYSCALE", false, 8, 6, 5);
  std::string error;
  ASSERT_TRUE(minihost::WriteImageFile(Scratch("chunk.png"), img, error)) << error;
  std::string png;
  {
    FILE* in = std::fopen(Scratch("chunk.png").c_str(), "rb");
    ASSERT_NE(in, nullptr);
    for (int c; (c = std::fgetc(in)) != EOF;) png += char(c);
    std::fclose(in);
  }
  const size_t idat = png.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  // A PNG chunk starts with a 4-byte big-endian length, just before its type. Setting the upper
  // two bytes to 7F FF claims at least 2,147,418,112 bytes, still within the format's limit of
  // 2^31 - 1, and the chunk's checksum does not cover the length.
  png[idat - 4] = char(0x7F);
  png[idat - 3] = char(0xFF);
  // The altered copy gets its own name, since chunk.png is read again at the end.
  FILE* f = std::fopen(Scratch("chunk-long.png").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(png.data(), 1, png.size(), f);
  std::fclose(f);
  minihost::TImageFile back;
  EXPECT_FALSE(minihost::ReadImageFile(Scratch("chunk-long.png"), back, error));
  EXPECT_NE(error.find("a chunk runs past the end of the file"), std::string::npos) << error;
  EXPECT_TRUE(back.samples.empty());
  // The file as written still reads.
  EXPECT_TRUE(minihost::ReadImageFile(Scratch("chunk.png"), back, error)) << error;
}

}  // namespace
