/*
 * Turns decoded image files into a TDocument and a host's channels back into images. LoadDocument
 * reads the files and hands them to DocumentFromImages, which checks them and rescales the samples
 * to the host's range. The functions that take a THost work from its descriptors, so the document
 * must have been put into the host and built first. They look at the write port before the read
 * port, because with separate write planes the plug-in's result is not in the channel it read
 * from.
 */
#include "minihost/DocumentFile.h"

#include "minihost/Channel.h"

namespace minihost {

namespace {

// Names match exactly, in capitals. A depth other than 16 selects the 8-bit mode, and an unknown
// name gives -1, which DocumentFromImages refuses.
int32_t ModeOf(const std::string& model, int32_t depth) {
  bool deep = depth == 16;
  if (model == "GRAYSCALE") return deep ? host::plugInModeGray16 : host::plugInModeGrayScale;
  if (model == "RGB") return deep ? host::plugInModeRGB48 : host::plugInModeRGBColor;
  if (model == "CMYK") return deep ? host::plugInModeCMYK64 : host::plugInModeCMYKColor;
  if (model == "LAB") return deep ? host::plugInModeLab48 : host::plugInModeLabColor;
  return -1;
}

const char* ModelOf(int32_t mode) {
  switch (mode) {
    case host::plugInModeRGBColor: case host::plugInModeRGB48: return "RGB";
    case host::plugInModeCMYKColor: case host::plugInModeCMYK64: return "CMYK";
    case host::plugInModeLabColor: case host::plugInModeLab48: return "LAB";
    default: return "GRAYSCALE";
  }
}

// A file sample in the document's scale: 16-bit files run 0..65535, the host
// 0..32768; between depths the host's own rounding.
uint16_t ToDocument(uint16_t v, int32_t fileDepth, int32_t documentDepth) {
  if (fileDepth == 16) {
    uint16_t wide = FileToHost16(v);
    return documentDepth == 16 ? wide : Sample16To8(wide);
  }
  return documentDepth == 16 ? Sample8To16(uint8_t(v)) : v;
}

uint16_t ToFile(uint16_t v, int32_t depth) { return depth == 16 ? HostToFile16(v) : v; }

}  // namespace

bool DocumentFromImages(const TImageFile& image, const TImageFile* mask, EMaskUse use,
                        TDocument& document, std::string& error) {
  int32_t mode = ModeOf(image.colourModel, image.depth);
  if (mode < 0 || image.colourChannels != ChannelsOfMode(mode)) {
    error = "unsupported colour model \"" + image.colourModel + "\"";
    return false;
  }
  // The loops below index samples by width, height and stride alone, so this comparison is what
  // keeps them inside the vector.
  if (image.width <= 0 || image.height <= 0 ||
      image.samples.size() != size_t(image.width) * size_t(image.height) * size_t(image.Channels())) {
    error = "image samples do not match its size";
    return false;
  }
  if (mask && (mask->colourChannels != 1 || mask->width != image.width ||
               mask->height != image.height)) {
    error = "the mask must be a grey image of the image's size";
    return false;
  }
  // The work is done on a copy and moved in at the end, so an exception on the way leaves the
  // caller's document whole. Fields not set here, such as the layers and the title, carry over
  // from it.
  TDocument d = document;
  d.mode = mode;
  d.depth = image.depth;
  d.width = image.width;
  d.height = image.height;
  const size_t pixels = size_t(image.width) * size_t(image.height);
  const size_t planes = size_t(image.colourChannels), stride = size_t(image.Channels());
  d.colour.resize(pixels * planes);
  // Without this, an image with no alpha would keep the transparency of the document it replaces.
  d.transparency.clear();
  if (image.hasAlpha) d.transparency.resize(pixels);
  for (size_t p = 0; p < pixels; ++p) {
    for (size_t c = 0; c < planes; ++c)
      d.colour[p * planes + c] = ToDocument(image.samples[p * stride + c], image.depth, d.depth);
    if (image.hasAlpha)
      d.transparency[p] = ToDocument(image.samples[p * stride + planes], image.depth, d.depth);
  }
  if (mask) {
    // The mask may have its own depth and an alpha; the stride steps over the alpha and the first
    // sample is the one used.
    const size_t maskStride = size_t(mask->Channels());
    std::vector<uint16_t> m(pixels);
    for (size_t p = 0; p < pixels; ++p) m[p] = ToDocument(mask->samples[p * maskStride], mask->depth, d.depth);
    if (use == EMaskUse::kSelection) {
      d.hasSelection = true;
      // The new samples cover the whole image. Bounds left from an earlier selection would no
      // longer agree with their number, and the host would then build an empty selection.
      d.selectionBounds.reset();
      d.selection = std::move(m);
    } else {
      d.targetLayerMask = true;
      d.layerMask = std::move(m);
    }
  }
  document = std::move(d);
  return true;
}

bool LoadDocument(const std::string& imagePath, const std::string& maskPath, EMaskUse use,
                  TDocument& document, std::string& error) {
  TImageFile image, mask;
  if (!ReadImageFile(imagePath, image, error)) return false;
  if (!maskPath.empty() && !ReadImageFile(maskPath, mask, error)) return false;
  if (!DocumentFromImages(image, maskPath.empty() ? nullptr : &mask, use, document, error)) {
    error = imagePath + ": " + error;
    return false;
  }
  return true;
}

namespace {
// Where the plug-in's writes went: the write port, else the read port.
host::PIChannelPort Written(const host::ReadChannelDesc& d) { return d.writePort ? d.writePort : d.port; }
}  // namespace

const TChannel* ResultMaskChannel(THost& h, bool filter) {
  if (!filter) return &h.NewSelectionChannel();
  const host::ReadImageDocumentDesc& d = h.DocumentInfo();
  const host::ReadChannelDesc* chosen = nullptr;
  if (d.targetLayerMask && d.targetLayerMask->target) chosen = d.targetLayerMask;
  else if (d.targetTransparency && d.targetTransparency->target) chosen = d.targetTransparency;
  else
    for (const host::ReadChannelDesc* c = d.alphaChannels; c && !chosen; c = c->next)
      if (c->target) chosen = c;
  // Null also comes back when the chosen descriptor's port is not one the host knows.
  return chosen ? h.Channel(Written(*chosen)) : nullptr;
}

TImageFile ChannelToImage(const TChannel& channel, int32_t width, int32_t height) {
  TImageFile f;
  f.width = width;
  f.height = height;
  f.colourChannels = 1;
  // The depth is the channel's own, so ToFile widens 16-bit samples from 32768 to 65535 and passes
  // 8-bit ones through.
  f.depth = channel.Depth() == 16 ? 16 : 8;
  f.colourModel = "GRAYSCALE";
  f.samples.resize(size_t(width) * size_t(height));
  for (int32_t v = 0; v < height; ++v)
    for (int32_t x = 0; x < width; ++x)
      f.samples[size_t(v) * size_t(width) + size_t(x)] = ToFile(channel.Sample(v, x), f.depth);
  return f;
}

TImageFile ColourToImage(THost& h) {
  const TDocument& doc = h.document;
  const host::ReadImageDocumentDesc& d = h.DocumentInfo();
  TImageFile f;
  f.width = doc.width;
  f.height = doc.height;
  f.depth = doc.depth == 16 ? 16 : 8;
  f.colourModel = ModelOf(doc.mode);
  // Ports are resolved once per plane here, since THost::Channel searches its lists on each call
  // and the loop below runs per pixel.
  std::vector<const TChannel*> planes;
  for (const host::ReadChannelDesc* c = d.targetCompositeChannels; c; c = c->next)
    planes.push_back(h.Channel(Written(*c)));
  const TChannel* alpha = !doc.transparency.empty() && d.targetTransparency
                              ? h.Channel(Written(*d.targetTransparency))
                              : nullptr;
  f.colourChannels = int32_t(planes.size());
  f.hasAlpha = alpha != nullptr;
  // Channels() depends on colourChannels and hasAlpha, so both must be set before the samples are
  // sized and before At is used.
  f.samples.resize(size_t(f.width) * size_t(f.height) * size_t(f.Channels()));
  for (int32_t v = 0; v < f.height; ++v)
    for (int32_t x = 0; x < f.width; ++x) {
      for (size_t c = 0; c < planes.size(); ++c) f.At(v, x, int32_t(c)) = ToFile(planes[c]->Sample(v, x), f.depth);
      if (alpha) f.At(v, x, f.colourChannels) = ToFile(alpha->Sample(v, x), f.depth);
    }
  return f;
}

bool ColourChanged(THost& h) {
  const TDocument& doc = h.document;
  const size_t planes = size_t(ChannelsOfMode(doc.mode));
  // A colour vector of another size was not used by the host, which filled the target layer with a
  // flat colour instead, so there is nothing to compare sample by sample.
  if (doc.colour.size() != size_t(doc.width) * size_t(doc.height) * planes) return true;
  size_t c = 0;
  // The descriptors are chained in plane order, so c counts along with them to find the matching
  // sample of the interleaved colour.
  for (const host::ReadChannelDesc* d = h.DocumentInfo().targetCompositeChannels; d;
       d = d->next, ++c) {
    const TChannel* channel = h.Channel(Written(*d));
    for (int32_t v = 0; v < doc.height; ++v)
      for (int32_t x = 0; x < doc.width; ++x)
        if (channel->Sample(v, x) != doc.colour[(size_t(v) * size_t(doc.width) + size_t(x)) * planes + c])
          return true;
  }
  return false;
}

}  // namespace minihost
