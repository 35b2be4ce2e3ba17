#include "minihost/MiniHost.h"

#include <cstring>
#include <new>
#include <set>

namespace host {
// The host's own records behind the opaque handles of the interface.
struct BufferRecord {
  std::vector<char> data;
  int32_t locks = 0;
};
struct HandleRecord {
  std::vector<char> data;
  int32_t locks = 0;
};
}  // namespace host

namespace minihost {

namespace {
THost* gCurrent = nullptr;
}  // namespace

struct THost::Impl {
  host::FilterRecord filter{};
  host::PISelectionParams selection{};
  host::ReadImageDocumentDesc documentInfo{};
  host::BufferProcs bufferProcs{};
  host::HandleProcs handleProcs{};
  host::PropertyProcs propertyProcs{};
  host::ChannelPortProcs channelPortProcs{};
  host::SPBasicSuite basicSuite{};
  host::ReadChannelDesc layerMask{}, transparency{}, alpha{}, selectionChannel{};
  host::WriteChannelDesc newSelection{};
  std::set<host::BufferRecord*> buffers;
  std::set<host::HandleRecord*> handles;

  ~Impl() {
    for (auto* b : buffers) delete b;
    for (auto* h : handles) delete h;
  }

  // -- callbacks -------------------------------------------------------------
  static host::Boolean HOSTAPI Abort() { return 0; }
  static void HOSTAPI Progress(int32_t, int32_t) {}
  static host::OSErr HOSTAPI AdvanceState() { return host::noErr; }
  static host::OSErr HOSTAPI ColorServices(host::ColorServicesInfo*) { return host::paramErr; }
  static void HOSTAPI ProcessEvent(void*) {}
  static host::OSErr HOSTAPI DisplayPixels(const host::PSPixelMap*, const host::HVRect*, int32_t,
                                           int32_t, void*) {
    return host::noErr;
  }

  static host::OSErr HOSTAPI AllocateBuffer(int32_t size, host::BufferID* id) {
    THost* h = gCurrent;
    *id = nullptr;
    int32_t n = h->bufferAllocations++;
    if (h->failBufferAllocationsFrom >= 0 && n >= h->failBufferAllocationsFrom)
      return h->bufferFailure;
    if (size < 0) return host::paramErr;
    try {
      auto* b = new host::BufferRecord;
      b->data.resize(size_t(size));
      h->fImpl->buffers.insert(b);
      *id = b;
    } catch (const std::bad_alloc&) {
      return host::memFullErr;
    }
    return host::noErr;
  }
  static host::Ptr HOSTAPI LockBuffer(host::BufferID id, host::Boolean) {
    if (!id) return nullptr;
    ++id->locks;  // locks nest
    return id->data.data();
  }
  static void HOSTAPI UnlockBuffer(host::BufferID id) {
    if (id && id->locks > 0) --id->locks;
  }
  static void HOSTAPI FreeBuffer(host::BufferID id) {
    if (!id) return;
    gCurrent->fImpl->buffers.erase(id);
    delete id;
  }
  static int32_t HOSTAPI BufferSpace() { return 64 * 1024 * 1024; }

  static host::Handle HOSTAPI NewHandle(int32_t size) {
    if (size < 0) return nullptr;
    try {
      auto* r = new host::HandleRecord;
      r->data.resize(size_t(size));
      gCurrent->fImpl->handles.insert(r);
      return r;
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  static void HOSTAPI DisposeHandle(host::Handle h) {
    if (!h) return;
    gCurrent->fImpl->handles.erase(h);
    delete h;
  }
  static int32_t HOSTAPI GetHandleSize(host::Handle h) { return h ? int32_t(h->data.size()) : 0; }
  static host::OSErr HOSTAPI SetHandleSize(host::Handle h, int32_t size) {
    if (!h || size < 0) return host::paramErr;
    try {
      h->data.resize(size_t(size));
    } catch (const std::bad_alloc&) {
      return host::memFullErr;
    }
    return host::noErr;
  }
  static host::Ptr HOSTAPI LockHandle(host::Handle h, host::Boolean) {
    if (!h) return nullptr;
    ++h->locks;
    return h->data.data();
  }
  static void HOSTAPI UnlockHandle(host::Handle h) {
    if (h && h->locks > 0) --h->locks;
  }
  static void HOSTAPI RecoverSpace(int32_t) {}

  static host::OSErr HOSTAPI GetProperty(host::OSType signature, host::OSType key, int32_t index,
                                         intptr_t* simple, host::Handle* complex) {
    THost* h = gCurrent;
    h->propertiesAsked.push_back(key);
    if (key == host::propImageMode) {
      if (simple) *simple = h->document.mode;
      return host::noErr;
    }
    if (key == host::propTargetLayerIndex) {
      if (signature != host::kPhotoshopSignature) return host::paramErr;
      if (simple) *simple = h->document.targetLayerIndex;
      return host::noErr;
    }
    if (key == host::propTitle) {
      if (!complex) return host::paramErr;
      host::Handle t = NewHandle(int32_t(h->document.title.size()));
      if (!t) return host::memFullErr;
      std::memcpy(t->data.data(), h->document.title.data(), h->document.title.size());
      *complex = t;  // the text without terminator
      return host::noErr;
    }
    return host::paramErr;
  }
  static host::OSErr HOSTAPI SetProperty(host::OSType, host::OSType key, int32_t, intptr_t,
                                         host::Handle) {
    if (key == host::propWatchSuspension) {
      ++gCurrent->watchSuspensionSets;
      return host::noErr;
    }
    return host::paramErr;
  }

  static host::SPErr HOSTAPI AcquireSuite(const char*, int32_t, const void** suite) {
    if (suite) *suite = nullptr;
    return host::FourCC("!IMP");
  }
  static host::SPErr HOSTAPI ReleaseSuite(const char*, int32_t) { return host::kSPNoError; }
  static int32_t HOSTAPI IsEqual(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
  static host::SPErr HOSTAPI AllocateBlock(int32_t size, void** block) {
    *block = ::operator new(size_t(size), std::nothrow);
    return *block ? host::kSPNoError : host::kSPOutOfMemoryError;
  }
  static host::SPErr HOSTAPI FreeBlock(void* block) {
    ::operator delete(block);
    return host::kSPNoError;
  }
  static host::SPErr HOSTAPI ReallocateBlock(void*, int32_t, void**) { return host::FourCC("!IMP"); }
  static host::SPErr HOSTAPI Undefined() { return host::FourCC("!IMP"); }
};

THost::THost() : fImpl(std::make_unique<Impl>()) {
  fFilter = &fImpl->filter;
  fSelection = &fImpl->selection;
  fDocumentInfo = &fImpl->documentInfo;
  gCurrent = this;
  Build();
}

THost::~THost() {
  if (gCurrent == this) gCurrent = nullptr;
}

THost* THost::Current() { return gCurrent; }

int32_t THost::LiveBuffers() const { return int32_t(fImpl->buffers.size()); }
int32_t THost::LiveHandles() const { return int32_t(fImpl->handles.size()); }

void THost::Build() {
  gCurrent = this;
  Impl& m = *fImpl;
  const THostServices& s = services;

  m.bufferProcs = {2, 5, &Impl::AllocateBuffer, &Impl::LockBuffer, &Impl::UnlockBuffer,
                   &Impl::FreeBuffer, &Impl::BufferSpace};
  m.handleProcs = {1, 8, &Impl::NewHandle, &Impl::DisposeHandle, &Impl::GetHandleSize,
                   &Impl::SetHandleSize, &Impl::LockHandle, &Impl::UnlockHandle,
                   &Impl::RecoverSpace, &Impl::DisposeHandle};
  m.propertyProcs = {1, 2, &Impl::GetProperty, &Impl::SetProperty};
  m.channelPortProcs = {1, 3, nullptr, nullptr, nullptr};
  m.basicSuite = {&Impl::AcquireSuite, &Impl::ReleaseSuite,   &Impl::IsEqual, &Impl::AllocateBlock,
                  &Impl::FreeBlock,    &Impl::ReallocateBlock, &Impl::Undefined};

  // Document descriptor and its channels.
  host::HVRect bounds{0, 0, document.height, document.width};
  auto channel = [&](host::ReadChannelDesc& c, bool target, const char* name) {
    c = host::ReadChannelDesc{};
    c.minVersion = 0;
    c.maxVersion = 1;
    c.bounds = bounds;
    c.depth = document.depth;
    c.tileSize = {64, 64};
    c.target = target ? 1 : 0;
    c.shown = 1;
    c.name = name;
  };
  channel(m.layerMask, document.targetLayerMask, "Layer Mask");
  channel(m.transparency, document.targetTransparency, "Transparency");
  channel(m.alpha, document.targetAlpha, "Alpha 1");
  channel(m.selectionChannel, false, "Selection");

  host::ReadImageDocumentDesc& d = m.documentInfo;
  d = host::ReadImageDocumentDesc{};
  d.minVersion = 0;
  d.maxVersion = 2;
  d.imageMode = document.mode;
  d.depth = document.depth;
  d.bounds = bounds;
  d.hResolution = d.vResolution = 72 << 16;
  d.targetLayerMask = document.targetLayerMask ? &m.layerMask : nullptr;
  d.targetTransparency = &m.transparency;
  d.alphaChannels = &m.alpha;
  d.selection = document.hasSelection ? &m.selectionChannel : nullptr;

  m.newSelection = host::WriteChannelDesc{};
  m.newSelection.maxVersion = 0;
  m.newSelection.bounds = bounds;
  m.newSelection.depth = document.depth;
  m.newSelection.tileSize = {64, 64};
  m.newSelection.name = "New Selection";

  // Filter record.
  host::FilterRecord& f = m.filter;
  f = host::FilterRecord{};
  f.serialNumber = 0;
  f.abortProc = s.abortProc ? &Impl::Abort : nullptr;
  f.progressProc = s.progressProc ? &Impl::Progress : nullptr;
  f.imageSize = {int16_t(document.height), int16_t(document.width)};
  f.planes = int16_t(document.mode == host::plugInModeCMYKColor ? 4 : 3);
  f.filterRect = geometry.filterRect;
  f.floatCoord = geometry.floatCoord;
  f.wholeSize = geometry.wholeSize;
  f.maxSpace = 64 * 1024 * 1024;
  f.hostSig = s.signature;
  f.imageMode = int16_t(document.mode);
  f.bufferProcs = s.bufferProcs ? &m.bufferProcs : nullptr;
  f.processEvent = s.processEvent ? &Impl::ProcessEvent : nullptr;
  f.displayPixels = s.displayPixels ? &Impl::DisplayPixels : nullptr;
  f.handleProcs = s.handleProcs ? &m.handleProcs : nullptr;
  f.advanceState = s.advanceState ? &Impl::AdvanceState : nullptr;
  f.getPropertyObsolete = s.obsoleteGetProperty ? &Impl::GetProperty : nullptr;
  f.colorServices = s.colorServices ? &Impl::ColorServices : nullptr;
  f.propertyProcs = s.propertyProcs ? &m.propertyProcs : nullptr;
  f.channelPortProcs = s.channelPortProcs ? &m.channelPortProcs : nullptr;
  f.documentInfo = s.documentInfo ? &m.documentInfo : nullptr;
  f.sSPBasic = s.basicSuite ? &m.basicSuite : nullptr;
  f.depth = document.depth;
  f.inRect = f.outRect = f.maskRect = geometry.filterRect;

  // Selection record.
  host::PISelectionParams& p = m.selection;
  p = host::PISelectionParams{};
  p.abortProc = f.abortProc;
  p.progressProc = f.progressProc;
  p.channelPortProcs = f.channelPortProcs;
  p.documentInfo = f.documentInfo;
  p.sSPBasic = f.sSPBasic;
  p.newSelection = s.newSelection ? &m.newSelection : nullptr;
  p.hostSig = s.signature;
  p.bufferProcs = f.bufferProcs;
  p.processEvent = f.processEvent;
  p.displayPixels = f.displayPixels;
  p.handleProcs = f.handleProcs;
  p.colorServices = f.colorServices;
  p.propertyProcs = f.propertyProcs;
}

int16_t THost::CallFilter(host::PlugInEntryProc entry, int16_t selector) {
  gCurrent = this;
  int16_t result = kUntouched;
  intptr_t data = 0;
  entry(selector, fFilter, &data, &result);
  return result;
}

int16_t THost::CallSelection(host::PlugInEntryProc entry, int16_t selector) {
  gCurrent = this;
  int16_t result = kUntouched;
  intptr_t data = 0;
  entry(selector, fSelection, &data, &result);
  return result;
}

}  // namespace minihost
