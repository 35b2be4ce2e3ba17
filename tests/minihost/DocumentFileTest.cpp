// Mini host documents made from image files, and the results written back.
#include "minihost/DocumentFile.h"

#include <gtest/gtest.h>

using namespace minihost;

namespace {

// Builds a 5 x 3 image of known samples. The step of 37 is odd, so values repeat only after 256
// samples; the largest image here has 5 * 3 * 5 = 75, so all its samples differ and swapped pixels
// or channels show up.
TImageFile MakeImage(const std::string& model, int32_t channels, bool alpha, int32_t depth) {
  TImageFile f;
  f.width = 5;
  f.height = 3;
  f.colourChannels = channels;
  f.hasAlpha = alpha;
  f.depth = depth;
  f.colourModel = model;
  f.samples.resize(size_t(5 * 3 * f.Channels()));
  for (size_t i = 0; i < f.samples.size(); ++i) {
    uint16_t host = uint16_t((i * 37 + 11) % 256);
    // A 16-bit image gets only file values that come from a host value, so conversion to the host
    // range and back is exact and the samples can later be compared for equality.
    f.samples[i] = depth == 16 ? HostToFile16(Sample8To16(uint8_t(host))) : host;
  }
  return f;
}

TEST(MiniHostDocumentFile, ImagesBecomeDocumentsOfTheirModeAndDepth) {
  struct Case {
    const char* model;
    int32_t channels, depth, mode;
    bool alpha;
  } cases[] = {{"GRAYSCALE", 1, 8, 1, false}, {"RGB", 3, 8, 3, true},   {"CMYK", 4, 8, 4, false},
               {"LAB", 3, 8, 9, false},       {"GRAYSCALE", 1, 16, 10, true},
               {"RGB", 3, 16, 11, false},     {"LAB", 3, 16, 12, false}, {"CMYK", 4, 16, 13, true}};
  for (const Case& c : cases) {
    TImageFile image = MakeImage(c.model, c.channels, c.alpha, c.depth);
    THost h;
    std::string error;
    ASSERT_TRUE(DocumentFromImages(image, nullptr, EMaskUse::kSelection, h.document, error))
        << c.model << c.depth << ": " << error;
    h.Build();
    EXPECT_EQ(h.document.mode, c.mode) << c.model << c.depth;
    EXPECT_EQ(h.DocumentInfo().imageMode, c.mode) << c.model << c.depth;
    EXPECT_EQ(h.DocumentInfo().depth, c.depth) << c.model << c.depth;
    EXPECT_EQ(h.DocumentInfo().bounds.right, 5);
    EXPECT_EQ(h.DocumentInfo().bounds.bottom, 3);
    int32_t n = 0;
    // The composite list holds the colour channels in file order without alpha: descriptor n must
    // match sample n of the pixel, and the count must end at the colour channels alone.
    for (host::ReadChannelDesc* d = h.DocumentInfo().targetCompositeChannels; d; d = d->next, ++n) {
      TChannel& ch = *h.Channel(d->port);
      uint16_t file = image.At(2, 4, n);
      EXPECT_EQ(ch.Sample(2, 4), c.depth == 16 ? FileToHost16(file) : file) << c.model << n;
    }
    EXPECT_EQ(n, c.channels) << c.model;
    // Written back, the colour is the file it came from, alpha included.
    EXPECT_FALSE(ColourChanged(h)) << c.model << c.depth;
    TImageFile back = ColourToImage(h);
    EXPECT_EQ(back.colourModel, c.model);
    EXPECT_EQ(back.hasAlpha, c.alpha) << c.model << c.depth;
    EXPECT_EQ(back.samples, image.samples) << c.model << c.depth;
    // The pattern puts 11 in the first sample, 1414 in the host's 16-bit range, so storing 1 is a
    // real change, and one altered sample is enough for ColourChanged.
    h.Channel(h.DocumentInfo().targetCompositeChannels->port)->SetSample(0, 0, 1);
    EXPECT_TRUE(ColourChanged(h)) << c.model << c.depth;
  }
}

TEST(MiniHostDocumentFile, MaskImageBecomesTheSelectionOrTheLayerMaskAtTheDocumentDepth) {
  TImageFile image = MakeImage("RGB", 3, false, 16);
  // The mask has 8 bits and the document 16, so each mask value must be widened on the way in: 11
  // is stored as 11 * 32768 / 255 = 1413.52, rounded to 1414.
  TImageFile mask = MakeImage("GRAYSCALE", 1, false, 8);
  for (EMaskUse use : {EMaskUse::kSelection, EMaskUse::kLayerMask}) {
    THost h;
    std::string error;
    ASSERT_TRUE(DocumentFromImages(image, &mask, use, h.document, error)) << error;
    h.Build();
    host::ReadImageDocumentDesc& d = h.DocumentInfo();
    host::ReadChannelDesc* got = use == EMaskUse::kSelection ? d.selection : d.targetLayerMask;
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(h.Channel(got->port)->Sample(1, 3), Sample8To16(uint8_t(mask.At(1, 3, 0))));
    if (use == EMaskUse::kLayerMask) {
      EXPECT_EQ(ResultMaskChannel(h, true), h.Channel(got->port));
      EXPECT_EQ(h.LayerDescriptors()[0]->layerMask->port, got->port);
    }
    // When the layer mask is not asked for, the result is the new selection channel, whichever use
    // the mask image was put to.
    EXPECT_EQ(ResultMaskChannel(h, false), &h.NewSelectionChannel());
    TImageFile out = ChannelToImage(*h.Channel(got->port), 5, 3);
    EXPECT_EQ(out.depth, 16);
    EXPECT_EQ(out.At(1, 3, 0), HostToFile16(Sample8To16(uint8_t(mask.At(1, 3, 0)))));
  }
}

TEST(MiniHostDocumentFile, UnfitImagesAreRefusedAndLeaveTheDocumentAlone) {
  TImageFile image = MakeImage("RGB", 3, false, 8);
  TImageFile small = MakeImage("GRAYSCALE", 1, false, 8);
  // With 4 x 3 = 12 samples this image is whole in itself, so only its size speaks against it.
  small.width = 4;
  small.samples.resize(12);
  TImageFile colourMask = MakeImage("RGB", 3, false, 8);
  TImageFile cut = image;
  cut.samples.pop_back();
  struct Case {
    const char* what;
    const TImageFile* image;
    const TImageFile* mask;
  } cases[] = {{"mask of another size", &image, &small},
               {"colour mask", &image, &colourMask},
               {"samples cut short", &cut, nullptr}};
  for (const Case& c : cases) {
    // Each case starts from a fresh document; width and colour still at their defaults show that
    // the refusal left nothing behind in them.
    TDocument d;
    std::string error;
    EXPECT_FALSE(DocumentFromImages(*c.image, c.mask, EMaskUse::kSelection, d, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(d.width, TDocument().width) << c.what;
    EXPECT_TRUE(d.colour.empty()) << c.what;
  }
  TDocument d;
  std::string error;
  EXPECT_FALSE(LoadDocument("no/such/file.pam", "", EMaskUse::kSelection, d, error));
  EXPECT_NE(error.find("no/such/file.pam"), std::string::npos);
}

}  // namespace
