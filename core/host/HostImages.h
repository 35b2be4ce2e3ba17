// One small image class for each way of opening the document's channels. Each
// constructor picks the channels, the port kind, the channel count and the
// mode; tools, actions and renderers build them on the stack and use them as
// IOfflineImage. A caller that needs a channel checks first that it exists:
// every adapter needs at least one port.
#pragma once

#include "core/host/ChannelImage.h"

#include <cstdint>

// The target composite channels; with an index, that one channel alone
// (channel count 1, grey), its bounds taken over it and the ones after it.
class TInColourHostImage : public TReadChannelImage {
 public:
  explicit TInColourHostImage(double zoom = 1.0);
  TInColourHostImage(int32_t index, double zoom);
};

class TInSelectionHostImage : public TReadChannelImage {
 public:
  explicit TInSelectionHostImage(double zoom = 1.0);
};

class TInTransparencyHostImage : public TReadChannelImage {
 public:
  explicit TInTransparencyHostImage(double zoom = 1.0);
};

// The mask channel as it was before the plug-in wrote to it.
class TInOpacityHostImage : public TReadChannelImage {
 public:
  explicit TInOpacityHostImage(double zoom = 1.0);
};

// The colour channels, then the mask.
class TInHostImage : public TReadChannelImage {
 public:
  TInHostImage();
};

class TOutOpacityHostImage : public TWriteChannelImage {
 public:
  TOutOpacityHostImage();
};

class TOutHostImage : public TWriteChannelImage {
 public:
  TOutHostImage();
};

class TOutColourHostImage : public TWriteChannelImage {
 public:
  TOutColourHostImage();
  // The channel at the index alone (channel count 1, grey).
  explicit TOutColourHostImage(int32_t index);
};

// The read-out forms read the host's write ports back, so they show the
// document as the plug-in has written it so far. Their temporary writer is
// gone when the constructor returns; the ports they copied stay valid.
class TReadOutColourHostImage : public TReadChannelImage {
 public:
  explicit TReadOutColourHostImage(double zoom = 1.0);
  TReadOutColourHostImage(int32_t index, double zoom);
};

class TReadOutOpacityHostImage : public TReadChannelImage {
 public:
  TReadOutOpacityHostImage();
  explicit TReadOutOpacityHostImage(double zoom);
};

class TReadOutHostImage : public TReadChannelImage {
 public:
  TReadOutHostImage();
};

// The layer under the target layer.
class TBackgroundColourHostImage : public TReadChannelImage {
 public:
  explicit TBackgroundColourHostImage(double zoom = 1.0);
};

class TBackgroundTransparencyHostImage : public TReadChannelImage {
 public:
  explicit TBackgroundTransparencyHostImage(double zoom = 1.0);
};
