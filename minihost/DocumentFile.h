// Documents of the mini host made from image files, and the results written
// back. The colour becomes the target layer's (grey, RGB, CMYK or Lab at 8 or
// 16 bits, by the file's tuple type), an alpha its transparency; a grey mask
// image of the same size becomes the selection or the target layer's mask.
#pragma once

#include "minihost/ImageFile.h"
#include "minihost/MiniHost.h"

#include <string>

namespace minihost {

enum class EMaskUse : int32_t { kSelection, kLayerMask };

// False with a reason when the files do not make a document; the document is
// then left as it was.
bool DocumentFromImages(const TImageFile& image, const TImageFile* mask, EMaskUse use,
                        TDocument& document, std::string& error);
bool LoadDocument(const std::string& imagePath, const std::string& maskPath, EMaskUse use,
                  TDocument& document, std::string& error);

// The channel that holds a plug-in's mask after its run: the new selection
// for a selection plug-in; for a filter the targeted layer mask, else the
// targeted transparency, else the first targeted alpha channel (none: null).
const TChannel* ResultMaskChannel(THost& h, bool filter);
// A channel over the document's bounds as a grey image at its depth.
TImageFile ChannelToImage(const TChannel& channel, int32_t width, int32_t height);
// The target layer's colour, with its transparency as alpha when the document
// was given one.
TImageFile ColourToImage(THost& h);
// The target layer's colour differs from the colour the document was made with.
bool ColourChanged(THost& h);

}  // namespace minihost
