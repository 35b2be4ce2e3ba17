/*
 * Plays the part of the host application for a plug-in: it builds the records, descriptors and
 * suite tables the plug-in is given, and answers its callbacks. Build must run again after the
 * document, services or geometry change; CallFilter and CallSelection then pass the finished
 * record to the entry point. The callbacks are static functions without a host argument, so they
 * find their host through gCurrent, which the constructor, Build and both calls set. Many of them
 * first ask Failing whether a planned error is due, and record what was asked for later
 * inspection.
 */
#include "minihost/MiniHost.h"

#include "minihost/ColourModel.h"
#include "minihost/DisplayComposition.h"
#include "minihost/PixelMapDrawing.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <new>
#include <set>
#include <thread>
#include <chrono>

namespace host {
// The host's own records behind the opaque handles of the interface.
struct BufferRecord {
  // Sized once at allocation, so the address LockBuffer returns stays good until the buffer is
  // freed.
  std::vector<char> data;
  // Counted for BufferLocks; no callback refuses work because of it.
  int32_t locks = 0;
};
// Like a buffer, but SetHandleSize can resize the data and so move it. An address from an earlier
// LockHandle may then be stale.
struct HandleRecord {
  std::vector<char> data;
  int32_t locks = 0;
};
}  // namespace host

namespace minihost {

namespace {
// The host that the static callbacks serve. It is null when no host is alive, and callbacks use it
// unchecked, so a plug-in must not call back after the last host has gone.
THost* gCurrent = nullptr;
// Lets a closing host tell whether the one it replaced still exists before making it current
// again.
std::vector<THost*> gLiveHosts;  // oldest first

// Lets the first skip calls through, then fails the next times calls with code. With skip 2 and
// times 1 the third call fails and the fourth works again.
struct TFailPlan {
  int32_t skip = 0;
  int32_t times = 0;
  int32_t code = 0;
};

// The suites' answer to a bad argument: an unknown port, a null pointer or a level out of range.
constexpr host::SPErr kSuiteParm = host::FourCC("Parm");
}  // namespace

// Holds the tables and records whose addresses the plug-in receives. It lives on the heap behind
// fImpl, and Build refills it in place, so those addresses hold for the life of the host.
struct THost::Impl {
  host::FilterRecord filter{};
  host::PISelectionParams selection{};
  host::ReadImageDocumentDesc documentInfo{};
  host::BufferProcs bufferProcs{};
  host::HandleProcs handleProcs{};
  host::PropertyProcs propertyProcs{};
  host::ChannelPortProcs channelPortProcs{};
  host::SPBasicSuite basicSuite{};
  // Descriptors of the document model; deques keep their addresses.
  std::deque<host::ReadChannelDesc> channelDescs;
  std::deque<host::ReadLayerDesc> layerDescs;
  std::vector<std::string> names;
  // The channel a selection plug-in writes its result to; rebuilt with the document.
  host::WriteChannelDesc newSelection{};
  host::PSChannelPortsSuite3 portsSuite{};
  host::PSColorSpaceSuite1 colourSpaceSuite{};
  // Owns the buffers handed out and not yet freed. Membership is the test for a valid identifier,
  // made before the record behind it is touched.
  std::set<host::BufferRecord*> buffers;
  std::set<host::HandleRecord*> handles;
  TFailPlan plans[size_t(ECallback::kCount)];
  int32_t calls[size_t(ECallback::kCount)] = {};
  // Successful acquires less successful releases, by suite name.
  std::map<std::string, int32_t> suiteUses;
  // Held by pointer so that a TChannel reference stays valid while the vector grows, which
  // BuildDocument relies on throughout.
  std::vector<std::unique_ptr<TChannel>> documentChannels;
  // The previous build's channels, kept (and never looked up) until the next
  // build, so that no port of the new document reuses the address of a port
  // the plug-in may still remember from the last call.
  std::vector<std::unique_ptr<TChannel>> retiredChannels;
  // The plug-in's own ports, oldest first, with the number of their making
  // and how often the plug-in read them.
  struct TPlugInPort {
    std::unique_ptr<TChannel> channel;
    int32_t serial;
    int32_t reads = 0;
  };
  std::vector<TPlugInPort> plugInPorts;
  // Not reset by Build, so a serial number stays unique for the life of the host; the first port
  // gets 1.
  int32_t portsMade = 0;

  // Counts the call; non-zero when it is to fail.
  static int32_t Failing(ECallback which) {
    Impl& m = *gCurrent->fImpl;
    // Counted before the plan is looked at, so Calls includes the calls that were made to fail.
    ++m.calls[size_t(which)];
    TFailPlan& p = m.plans[size_t(which)];
    if (p.times <= 0) return 0;
    if (p.skip > 0) {
      --p.skip;
      return 0;
    }
    --p.times;
    // A plan with code 0 fails with -1, since returning 0 would read as success.
    return p.code ? p.code : -1;
  }
  static TChannel* Port(host::PIChannelPort port) { return gCurrent->Channel(port); }
  // A port read by the plug-in; counted when it is one of its own.
  static TChannel* ReadPort(host::PIChannelPort port) {
    // Document ports fall through to the general lookup and are not counted.
    for (TPlugInPort& p : gCurrent->fImpl->plugInPorts)
      if (p.channel->Port() == port) {
        ++p.reads;
        return p.channel.get();
      }
    return Port(port);
  }
  static void HostError(const char* what) {
    // Called from callbacks that return nothing, so a failed push_back is swallowed rather than
    // thrown into the plug-in.
    try {
      gCurrent->hostErrors.push_back(what);
    } catch (...) {
    }
  }

  // Frees what the plug-in left behind. FreeBuffer and DisposeHandle take a record out of its set
  // before deleting it, so nothing is freed twice here.
  ~Impl() {
    for (auto* b : buffers) delete b;
    for (auto* h : handles) delete h;
  }

  // -- callbacks -------------------------------------------------------------
  static host::Boolean HOSTAPI Abort() { return 0; }
  static void HOSTAPI Progress(int32_t, int32_t) {}
  static host::OSErr HOSTAPI AdvanceState() { return host::noErr; }
  static host::OSErr HOSTAPI ColorServices(host::ColorServicesInfo* info) {
    try {
      if (int32_t e = Failing(ECallback::kColourServices)) return host::OSErr(e);
      // The size tells whether the plug-in was built with the same layout of the structure; with
      // another one the fields below could not be read.
      if (!info || info->infoSize != int32_t(sizeof(host::ColorServicesInfo))) return host::paramErr;
      THost* h = gCurrent;
      // Stored before the selector is examined, so a request with an unknown selector shows up in
      // the record as well.
      h->colourRequests.push_back(*info);
      if (info->selector == host::plugIncolorServicesConvertColor)
        return ConvertColourComponents(info->sourceSpace, info->resultSpace, info->colorComponents);
      if (info->selector != host::plugIncolorServicesChooseColor) return host::paramErr;
      const uint8_t* prompt = info->selectorParameter.pickerPrompt;
      // The prompt is a Pascal string: its first byte is the length and the text follows. The
      // bytes 3, 'I', 'n', 'k' give "Ink", and a null prompt is stored as an empty string.
      h->pickerPrompts.push_back(prompt ? std::string(reinterpret_cast<const char*>(prompt) + 1,
                                                      prompt[0])
                                        : std::string());
      if (h->pickerAnswers.empty()) return host::userCanceledErr;
      // Each request for a colour uses up one prepared answer. An entry without a value stands for
      // the user cancelling, as does an empty queue.
      std::optional<std::array<int16_t, 4>> answer = h->pickerAnswers.front();
      h->pickerAnswers.pop_front();
      if (!answer) return host::userCanceledErr;
      std::copy(answer->begin(), answer->end(), info->colorComponents);
      return host::noErr;
    } catch (...) {
      return host::memFullErr;
    }
  }
  static void HOSTAPI ProcessEvent(void*) {}
  // Copies the pixel data during the call, since the map points into the plug-in's memory, which
  // may change or go once the call returns. The vectors run row by row over the source rectangle:
  // colBytes bytes per pixel in pixels, one entry per pixel in maskPlane and shown.
  static void RecordDisplayData(TDisplayCall& call) {
    const host::PSPixelMap& m = call.map;
    const host::HVRect& r = call.sourceRect;
    call.recorded = true;
    if (!m.baseAddr) return;
    for (int32_t v = r.top; v < r.bottom; ++v)
      for (int32_t h = r.left; h < r.right; ++h) {
        // The source rectangle is in the map's own coordinates, while the memory starts at the
        // top-left of its bounds: with bounds.top 10, v = 12 is row 2.
        const int32_t row = v - m.bounds.top, col = h - m.bounds.left;
        const uint8_t* p = static_cast<const uint8_t*>(m.baseAddr) + intptr_t(row) * m.rowBytes +
                           intptr_t(col) * m.colBytes;
        call.pixels.insert(call.pixels.end(), p, p + m.colBytes);
        if (call.hasMask) {
          // The same place ComposedColour reads: there bounds.top + row is v again.
          const int32_t mv = v - m.maskPhaseRow, mh = h - m.maskPhaseCol;
          call.maskPlane.push_back(static_cast<const uint8_t*>(
              call.mask.maskData)[intptr_t(mv) * call.mask.rowBytes + intptr_t(mh) * call.mask.colBytes]);
        }
        const TRgb c = ComposedColour(m, row, col);
        // Packed as 0xRRGGBB, so 255, 128, 0 is stored as 0xFF8000.
        call.shown.push_back(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
      }
    // A second pass over the rectangle for each overlay keeps its plane in one piece, in the order
    // of the chain.
    for (const host::PSPixelOverlay* o : call.overlays) {
      TRecordedOverlay rec{o->r, o->g, o->b, o->opacity, o->overlayAlgorithm, {}};
      for (int32_t v = r.top; v < r.bottom; ++v)
        for (int32_t h = r.left; h < r.right; ++h)
          rec.plane.push_back(static_cast<const uint8_t*>(
              o->data)[intptr_t(v - m.bounds.top) * o->rowBytes + intptr_t(h - m.bounds.left) * o->colBytes]);
      call.overlayPlanes.push_back(std::move(rec));
    }
  }
  static host::OSErr HOSTAPI DisplayPixels(const host::PSPixelMap* map, const host::HVRect* rect,
                                           int32_t row, int32_t col, void* context) {
    try {
      // A planned failure returns before anything is recorded, so displays holds no entry for it,
      // though Calls counts it.
      if (int32_t e = Failing(ECallback::kDisplayPixels)) return host::OSErr(e);
      if (!map || !rect) return host::paramErr;
      // Zeroed first, so that after a version 1 map, which is copied only in part, the overlay
      // pointer in the copy is null.
      TDisplayCall call{};
      // Version 1 maps end before the overlay fields: read no further.
      std::memcpy(&call.map, map,
                  map->version >= 2 ? sizeof(host::PSPixelMap)
                                    : offsetof(host::PSPixelMap, pixelOverlays));
      // The mask's description is copied, but its maskData still points to the plug-in's memory,
      // as do the overlay pointers collected below. After the call, use the recorded planes
      // instead.
      call.hasMask = map->masks != nullptr;
      if (call.hasMask) call.mask = *map->masks;
      if (map->version >= 2)
        for (const host::PSPixelOverlay* o = map->pixelOverlays; o; o = o->next)
          call.overlays.push_back(o);
      call.sourceRect = *rect;
      call.destinationRow = row;
      call.destinationColumn = col;
      call.context = context;
      // Recorded before drawing, so the entry is there whatever DrawPixelMap returns.
      if (gCurrent->recordDisplayData) RecordDisplayData(call);
      gCurrent->displays.push_back(call);
      return DrawPixelMap(call.map, *rect, row, col, context);
    } catch (...) {
      return host::memFullErr;
    }
  }

  static host::OSErr HOSTAPI AllocateBuffer(int32_t size, host::BufferID* id) {
    try {
      THost* h = gCurrent;
      *id = nullptr;
      if (int32_t e = Failing(ECallback::kAllocateBuffer)) return host::OSErr(e);
      // Numbered from 0, so failBufferAllocationsFrom = 2 lets two allocations through and refuses
      // the third and those after it. Calls failed by a plan return earlier and take no number.
      int32_t n = h->bufferAllocations++;
      if (h->failBufferAllocationsFrom >= 0 && n >= h->failBufferAllocationsFrom)
        return h->bufferFailure;
      if (size < 0) return host::paramErr;
      auto b = std::make_unique<host::BufferRecord>();
      b->data.resize(size_t(size));
      // Entered in the set while the unique_ptr still owns the record: if the insertion throws,
      // the record is freed and the plug-in keeps the null set above.
      h->fImpl->buffers.insert(b.get());
      *id = b.release();
      return host::noErr;
    } catch (...) {
      return host::memFullErr;  // nothing may leave a host callback
    }
  }
  static host::Ptr HOSTAPI LockBuffer(host::BufferID id, host::Boolean) {
    if (!id) return nullptr;
    if (Failing(ECallback::kLockBuffer)) return nullptr;
    ++id->locks;  // locks nest
    return id->data.data();
  }
  static void HOSTAPI UnlockBuffer(host::BufferID id) {
    // An unlock without a lock is ignored, so the count does not go below zero.
    if (id && id->locks > 0) --id->locks;
  }
  // The set is searched by address alone, so an identifier that was freed earlier is not
  // dereferenced. It is reported in hostErrors and otherwise ignored.
  static void HOSTAPI FreeBuffer(host::BufferID id) {
    if (!id) return;
    // A buffer we did not hand out (or freed already) is the plug-in's fault,
    // not a second free.
    if (gCurrent->fImpl->buffers.erase(id) == 0) return HostError("free of an unknown buffer");
    delete id;
  }
  // A fixed figure, the same as maxSpace in the filter record; allocations do not reduce it.
  static int32_t HOSTAPI BufferSpace() { return 64 * 1024 * 1024; }

  // There is no error code to return, so a negative size, a planned failure and lack of memory all
  // give null.
  static host::Handle HOSTAPI NewHandle(int32_t size) {
    try {
      if (size < 0) return nullptr;
      if (Failing(ECallback::kNewHandle)) return nullptr;
      return MakeHandle(size);
    } catch (...) {
      return nullptr;
    }
  }
  // The host's own handles (the title) do not count as the plug-in's calls.
  static host::Handle MakeHandle(int32_t size) {
    // Registered like a buffer, before ownership is released, so a throwing insertion leaks
    // nothing.
    try {
      auto r = std::make_unique<host::HandleRecord>();
      r->data.resize(size_t(size));
      gCurrent->fImpl->handles.insert(r.get());
      return r.release();
    } catch (...) {
      return nullptr;
    }
  }
  static void HOSTAPI DisposeHandle(host::Handle h) {
    if (!h) return;
    if (gCurrent->fImpl->handles.erase(h) == 0) return HostError("dispose of an unknown handle");
    delete h;
  }
  static int32_t HOSTAPI GetHandleSize(host::Handle h) { return h ? int32_t(h->data.size()) : 0; }
  // The contents are kept up to the smaller size and added bytes are zero. The data may move, so
  // the plug-in has to lock again for a good address.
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
    try {
      THost* h = gCurrent;
      // Noted before the planned failure and the checks, so the list also has the keys the host
      // refuses.
      h->propertiesAsked.push_back(key);
      if (int32_t e = Failing(ECallback::kGetProperty)) return host::OSErr(e);
      if (key == host::propImageMode) {
        if (simple) *simple = h->document.mode;
        return host::noErr;
      }
      if (key == host::propTargetLayerIndex) {
        // This key is answered only under the vendor's signature; the image mode and the title are
        // answered under whichever is passed.
        if (signature != host::kVendorSignature) return host::paramErr;
        if (simple) *simple = h->document.targetLayerIndex;
        return host::noErr;
      }
      if (key == host::propTitle) {
        if (!complex) return host::paramErr;
        // A new handle is made for each request and passes to the plug-in to dispose. Until then
        // it counts in LiveHandles, though not in Calls for NewHandle.
        host::Handle t = MakeHandle(int32_t(h->document.title.size()));
        if (!t) return host::memFullErr;
        std::copy(h->document.title.begin(), h->document.title.end(), t->data.begin());
        *complex = t;  // the text without terminator
        return host::noErr;
      }
      return host::paramErr;
    } catch (...) {
      return host::memFullErr;
    }
  }
  static host::OSErr HOSTAPI SetProperty(host::OSType, host::OSType key, int32_t, intptr_t,
                                         host::Handle) {
    if (int32_t e = Failing(ECallback::kSetProperty)) return host::OSErr(e);
    // The one property that can be set. The value is ignored and only the number of settings is
    // kept.
    if (key == host::propWatchSuspension) {
      ++gCurrent->watchSuspensionSets;
      return host::noErr;
    }
    return host::paramErr;
  }

  // The suite table for a name and version, null when the host has none.
  static const void* Suite(const char* name, int32_t version) {
    Impl& m = *gCurrent->fImpl;
    if (!name) return nullptr;
    // Name and version must both match; another version of a known suite counts as not present.
    if (std::strcmp(name, host::kPSChannelPortsSuite) == 0 &&
        version == host::kPSChannelPortsSuiteVersion3)
      return &m.portsSuite;
    if (std::strcmp(name, host::kPSColorSpaceSuite) == 0 &&
        version == host::kPSColorSpaceSuiteVersion1)
      return &m.colourSpaceSuite;
    return nullptr;
  }
  static host::SPErr HOSTAPI AcquireSuite(const char* name, int32_t version, const void** suite) {
    try {
      // Cleared first, so the plug-in finds null there after a failure.
      if (suite) *suite = nullptr;
      THost* h = gCurrent;
      // The first error found is kept: a planned one, then an unknown suite, then a null result
      // pointer. The use count goes up only when none occurred.
      host::SPErr r = Failing(ECallback::kAcquireSuite);
      const void* table = r ? nullptr : Suite(name, version);
      if (!r && !table) r = host::FourCC("!IMP");
      if (!r && !suite) r = kSuiteParm;
      if (!r) {
        *suite = table;
        ++h->fImpl->suiteUses[name];
      }
      // The outcome is stored with the call, refused ones included, so acquires and releases can
      // be matched up later.
      h->suiteCalls.push_back({true, name ? name : "", version, r});
      return r;
    } catch (...) {
      return host::kSPOutOfMemoryError;
    }
  }
  static host::SPErr HOSTAPI ReleaseSuite(const char* name, int32_t version) {
    try {
      THost* h = gCurrent;
      host::SPErr r = Failing(ECallback::kReleaseSuite);
      if (!r) {
        // A name or version the host does not offer ends up at end(), the same as a suite not
        // acquired. Both are refused, as is a release beyond the number of acquires, so the count
        // cannot go negative.
        auto u = name && Suite(name, version) ? h->fImpl->suiteUses.find(name)
                                              : h->fImpl->suiteUses.end();
        if (u == h->fImpl->suiteUses.end() || u->second <= 0) r = kSuiteParm;
        else --u->second;
      }
      h->suiteCalls.push_back({false, name ? name : "", version, r});
      return r;
    } catch (...) {
      return host::kSPOutOfMemoryError;
    }
  }

  // -- channel ports ------------------------------------------------------------
  static host::SPErr HOSTAPI CountLevels(host::PIChannelPort port, int32_t* count) {
    // As in the other port calls, the planned failure comes before the arguments are checked, so a
    // call with bad arguments is counted too.
    if (int32_t e = Failing(ECallback::kPortCountLevels)) return e;
    TChannel* c = Port(port);
    if (!c || !count) return kSuiteParm;
    *count = c->LevelCount();
    return host::kSPNoError;
  }
  static host::SPErr HOSTAPI GetDepth(host::PIChannelPort port, int32_t level, int32_t* depth) {
    if (int32_t e = Failing(ECallback::kPortDepth)) return e;
    TChannel* c = Port(port);
    if (!c || !depth || level < 0 || level >= c->LevelCount()) return kSuiteParm;
    *depth = c->Depth();
    return host::kSPNoError;
  }
  static host::SPErr HOSTAPI GetDataBounds(host::PIChannelPort port, int32_t level,
                                           host::HVRect* bounds) {
    if (int32_t e = Failing(ECallback::kPortDataBounds)) return e;
    TChannel* c = Port(port);
    if (!c || !bounds || level < 0 || level >= c->LevelCount()) return kSuiteParm;
    *bounds = c->LevelBounds(level);
    return host::kSPNoError;
  }
  static host::SPErr HOSTAPI GetWriteLimit(host::PIChannelPort port, int32_t level,
                                           host::HVRect* bounds) {
    if (int32_t e = Failing(ECallback::kPortWriteLimit)) return e;
    TChannel* c = Port(port);
    // Writing goes to the base level alone, so other levels have no write limit to report.
    if (!c || !bounds || level != 0) return kSuiteParm;
    *bounds = c->Bounds();
    return host::kSPNoError;
  }
  static host::SPErr HOSTAPI GetTilingGrid(host::PIChannelPort port, int32_t level,
                                           host::HVPoint* origin, host::HVPoint* size) {
    if (int32_t e = Failing(ECallback::kPortTilingGrid)) return e;
    TChannel* c = Port(port);
    if (!c || level < 0 || level >= c->LevelCount()) return kSuiteParm;
    // The tiles start at (0, 0) whatever the channel's bounds. Both results are optional.
    if (origin) *origin = {0, 0};
    if (size) *size = c->LevelTileSize(level);
    return host::kSPNoError;
  }
  // The support, dependency and access slots: the module never calls them.
  static host::SPErr HOSTAPI UncalledPortSlot() { return host::FourCC("!IMP"); }
  static host::SPErr HOSTAPI ReadPixels(host::PIChannelPort port, int32_t level, host::HVRect* rect,
                                        const host::PixelMemoryDesc* to) {
    if (int32_t e = Failing(ECallback::kPortRead)) return e;
    if (gCurrent->readDelayMs > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(gCurrent->readDelayMs));
    TChannel* c = ReadPort(port);
    if (!c || !rect || !to) return kSuiteParm;
    // The rectangle is the plug-in's own and is narrowed in place, so it must look there for what
    // was really read and ask again for the rest.
    if (gCurrent->readLimit) {
      const host::HVRect& l = *gCurrent->readLimit;
      rect->top = std::max(rect->top, l.top);
      rect->left = std::max(rect->left, l.left);
      rect->bottom = std::min(rect->bottom, l.bottom);
      rect->right = std::min(rect->right, l.right);
    }
    // Applied after the limit, so rows count from the narrowed top: 0..100 limited to 10..50 with
    // 8 rows per read gives 10..18. The difference is taken in 64 bits because extreme coordinates
    // could overflow 32.
    if (gCurrent->rowsPerRead > 0 && int64_t(rect->bottom) - rect->top > gCurrent->rowsPerRead)
      rect->bottom = rect->top + gCurrent->rowsPerRead;
    return c->Read(level, *rect, *to);
  }
  static host::SPErr HOSTAPI WritePixels(host::PIChannelPort port, host::HVRect* rect,
                                         const host::PixelMemoryDesc* from) {
    if (int32_t e = Failing(ECallback::kPortWrite)) return e;
    // Looked up with Port rather than ReadPort, so a write does not raise the port's count of
    // reads.
    TChannel* c = Port(port);
    if (!c || !rect || !from) return kSuiteParm;
    return c->Write(*rect, *from);
  }
  static host::SPErr HOSTAPI ReadScaled(host::PIChannelPort port, host::HVRect* rect,
                                        const host::PSScaling* scaling,
                                        const host::PixelMemoryDesc* to) {
    if (int32_t e = Failing(ECallback::kPortReadScaled)) return e;
    TChannel* c = ReadPort(port);
    if (!c || !rect || !scaling || !to) return kSuiteParm;
    return c->ReadScaled(*rect, *scaling, *to);
  }
  static host::SPErr HOSTAPI FindSource(host::PIChannelPort port, const host::HVRect* rect,
                                        const host::PSScaling* scaling, int32_t,
                                        int32_t* level, host::HVRect* sourceRect,
                                        host::HVRect* scaledSourceRect) {
    if (int32_t e = Failing(ECallback::kPortFindSource)) return e;
    TChannel* c = Port(port);
    if (!c || !rect || !scaling || !level) return kSuiteParm;
    *level = c->SourceLevel(*scaling);
    // The bounds of the whole chosen level, not the requested rectangle carried over to it.
    if (sourceRect) *sourceRect = c->LevelBounds(*level);
    (void)scaledSourceRect;  // the module takes only the level
    return host::kSPNoError;
  }
  static host::SPErr HOSTAPI NewPort(host::PIChannelPort* port, const host::HVRect* rect,
                                     int32_t depth, host::Boolean) {
    try {
      if (port) *port = nullptr;
      if (int32_t e = Failing(ECallback::kPortNew)) return e;
      if (!port || !rect || (depth != 1 && depth != 8 && depth != 16)) return kSuiteParm;
      Impl& m = *gCurrent->fImpl;
      // The counter goes up only after the port is stored, so a failed attempt uses no serial
      // number.
      m.plugInPorts.push_back(
          {std::make_unique<TChannel>(*rect, depth, gCurrent->document.tileSize), m.portsMade + 1});
      ++m.portsMade;
      *port = m.plugInPorts.back().channel->Port();
      return host::kSPNoError;
    } catch (const std::bad_alloc&) {
      return host::kSPOutOfMemoryError;
    } catch (...) {
      // An exception other than lack of memory, for example from the channel's constructor, is
      // reported as a bad argument.
      return kSuiteParm;
    }
  }
  static host::SPErr HOSTAPI DisposePort(host::PIChannelPort* port) {
    if (int32_t e = Failing(ECallback::kPortDispose)) return e;
    if (!port) return kSuiteParm;
    Impl& m = *gCurrent->fImpl;
    // Only the plug-in's own ports are searched, so a document port passed here is refused and
    // stays alive.
    auto i = std::find_if(m.plugInPorts.begin(), m.plugInPorts.end(),
                          [&](const TPlugInPort& p) { return p.channel->Port() == *port; });
    if (i == m.plugInPorts.end()) return kSuiteParm;  // not ours to dispose, or gone already
    // Destroys the channel with its samples; references and ports to it are invalid from here on.
    m.plugInPorts.erase(i);
    *port = nullptr;
    return host::kSPNoError;
  }

  // -- colour space ---------------------------------------------------------------
  static host::SPErr HOSTAPI Convert8to16(const uint8_t* in, uint16_t* out, int16_t count) {
    try {
      // Recorded before the failure check and the argument checks. The addresses are noted as
      // passed and may be null or stale later.
      gCurrent->conversions.push_back({true, in, out, count});
    } catch (...) {
      return host::kSPOutOfMemoryError;
    }
    if (int32_t e = Failing(ECallback::kConvert8To16)) return e;
    // A count of zero is accepted even with null pointers, since nothing is then read or written.
    if (count < 0 || (count > 0 && (!in || !out))) return kSuiteParm;
    for (int16_t i = 0; i < count; ++i) out[i] = Sample8To16(in[i]);
    return host::kSPNoError;
  }
  static host::SPErr HOSTAPI Convert16to8(const uint16_t* in, uint8_t* out, int16_t count) {
    try {
      gCurrent->conversions.push_back({false, in, out, count});
    } catch (...) {
      return host::kSPOutOfMemoryError;
    }
    if (int32_t e = Failing(ECallback::kConvert16To8)) return e;
    if (count < 0 || (count > 0 && (!in || !out))) return kSuiteParm;
    for (int16_t i = 0; i < count; ++i) out[i] = Sample16To8(in[i]);
    return host::kSPNoError;
  }
  static host::SPBoolean HOSTAPI IsEqual(const char* a, const char* b) {
    // Two null names are equal; a null and a real name are not.
    if (!a || !b) return a == b;
    return std::strcmp(a, b) == 0;
  }
  // Blocks come straight from operator new and are not tracked, so LiveBuffers does not show them;
  // FreeBlock has to use the matching delete. The nothrow form turns lack of memory into an error
  // code.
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

// fPrevious takes the old current host before this one replaces it, so that hosts can be nested.
THost::THost() : fImpl(std::make_unique<Impl>()), fPrevious(gCurrent) {
  fFilter = &fImpl->filter;
  fSelection = &fImpl->selection;
  fDocumentInfo = &fImpl->documentInfo;
  gLiveHosts.push_back(this);
  gCurrent = this;
  // The destructor does not run when a constructor throws, so the entry in the list and the
  // current host are put back by hand.
  try {
    Build();
  } catch (...) {
    gLiveHosts.pop_back();
    gCurrent = fPrevious;
    throw;
  }
}

THost::~THost() {
  gLiveHosts.erase(std::find(gLiveHosts.begin(), gLiveHosts.end(), this));
  // Ending a host that is not current changes nothing for the others. Take hosts A, B and C made
  // in turn: if B ends first, C stays current, and when C ends it finds B gone and falls back to
  // A, the newest alive.
  if (gCurrent != this) return;
  // The one current before this host, unless it ended first.
  bool previousLives =
      std::find(gLiveHosts.begin(), gLiveHosts.end(), fPrevious) != gLiveHosts.end();
  gCurrent = previousLives ? fPrevious : gLiveHosts.empty() ? nullptr : gLiveHosts.back();
}

THost* THost::Current() { return gCurrent; }

int32_t THost::LiveBuffers() const { return int32_t(fImpl->buffers.size()); }
int32_t THost::LiveHandles() const { return int32_t(fImpl->handles.size()); }

std::optional<std::vector<uint8_t>> THost::HandleBytes(host::Handle handle) const {
  // Membership is checked before the handle is read, so a disposed one gives no value instead of
  // touching freed memory. A live handle of size 0 gives an empty vector, which is a different
  // answer.
  if (!handle || !fImpl->handles.count(handle)) return std::nullopt;
  return std::vector<uint8_t>(handle->data.begin(), handle->data.end());
}

std::optional<std::vector<uint8_t>> THost::NewPathBytes() const {
  // Whatever handle the plug-in left in the selection record; no value when it left none or one
  // the host does not know.
  return HandleBytes(fSelection->newPath);
}

int32_t THost::BufferLocks(host::BufferID id) const {
  // Zero can mean unlocked, freed or unknown.
  return fImpl->buffers.count(id) ? id->locks : 0;
}

void THost::FailCalls(ECallback which, int32_t code, int32_t times, int32_t skip) {
  // Replaces an earlier plan for the callback, and times of 0 cancels it. The count of calls goes
  // on, so skip counts from this moment and not from the first call.
  fImpl->plans[size_t(which)] = {skip, times, code};
}

int32_t THost::Calls(ECallback which) const { return fImpl->calls[size_t(which)]; }

int32_t THost::SuiteUses(const std::string& name) const {
  auto u = fImpl->suiteUses.find(name);
  return u == fImpl->suiteUses.end() ? 0 : u->second;
}

// The reference lasts until the second BuildDocument from now: the next one retires the channel,
// where Channel no longer finds it, and the one after frees it.
TChannel& THost::NewChannel(const host::HVRect& bounds, int32_t depth, host::HVPoint tileSize,
                            uint16_t fill) {
  fImpl->documentChannels.push_back(std::make_unique<TChannel>(bounds, depth, tileSize, fill));
  return *fImpl->documentChannels.back();
}

TChannel* THost::Channel(host::PIChannelPort port) const {
  if (!port) return nullptr;
  for (const auto& c : fImpl->documentChannels)
    if (c->Port() == port) return c.get();
  for (const auto& p : fImpl->plugInPorts)
    if (p.channel->Port() == port) return p.channel.get();
  return nullptr;
}

int32_t THost::LivePlugInPorts() const { return int32_t(fImpl->plugInPorts.size()); }

uint16_t TPortCopy::Sample(int32_t v, int32_t h) const {
  // Outside the bounds, or in a copy taken without samples, the answer is 0. With top 10, left 5
  // and right 25, the point (12, 8) is at index 2 x 20 + 3 = 43.
  if (v < bounds.top || v >= bounds.bottom || h < bounds.left || h >= bounds.right ||
      samples.empty())
    return 0;
  return samples[size_t(v - bounds.top) * size_t(bounds.right - bounds.left) + size_t(h - bounds.left)];
}

int64_t TPortCopy::CountSet() const {
  return int64_t(std::count_if(samples.begin(), samples.end(), [](uint16_t s) { return s != 0; }));
}

// A depth of 0 takes ports of every depth. The copies are independent of the channels and can be
// looked at after the plug-in has disposed of its ports.
std::vector<TPortCopy> THost::CopyPlugInPorts(int32_t depth, bool withSamples) const {
  std::vector<TPortCopy> copies;
  for (const auto& p : fImpl->plugInPorts) {
    const TChannel& c = *p.channel;
    if (depth && c.Depth() != depth) continue;
    TPortCopy copy;
    copy.serial = p.serial;
    copy.depth = c.Depth();
    copy.bounds = c.Bounds();
    copy.reads = p.reads;
    if (withSamples) {
      const host::HVRect& b = copy.bounds;
      // Bounds turned inside out count as empty; without the clamp a negative side would become a
      // huge size.
      copy.samples.reserve(size_t(std::max(0, b.bottom - b.top)) * size_t(std::max(0, b.right - b.left)));
      // Samples are taken from the channel directly, not through a read callback, so the number of
      // reads is unaffected.
      for (int32_t v = b.top; v < b.bottom; ++v)
        for (int32_t h = b.left; h < b.right; ++h) copy.samples.push_back(c.Sample(v, h));
    }
    copies.push_back(std::move(copy));
  }
  return copies;
}

int32_t ChannelsOfMode(int32_t mode) {
  static const int32_t kChannels[14] = {1, 1, 1, 3, 4, 3, 3, 1, 1, 3, 1, 3, 3, 4};
  // A mode outside the table gives 0, which BuildDocument turns into a single plane.
  return mode >= 0 && mode < 14 ? kChannels[mode] : 0;
}

// Works even when the service that offers the new selection to the plug-in is off, since
// BuildDocument makes the channel in either case.
TChannel& THost::NewSelectionChannel() const { return *Channel(fImpl->newSelection.port); }

std::vector<host::ReadLayerDesc*> THost::LayerDescriptors() const {
  std::vector<host::ReadLayerDesc*> layers;
  for (host::ReadLayerDesc* l = fDocumentInfo->layersDescriptor; l; l = l->next)
    layers.push_back(l);
  return layers;
}

namespace {

// Samples of `count` pixels with `planes` samples each, into a channel's plane.
void FillPlane(TChannel& channel, const std::vector<uint16_t>& samples, int32_t planes,
               int32_t plane) {
  const host::HVRect& b = channel.Bounds();
  int32_t width = b.right - b.left;
  // Strides and offset are in bits. For 100 pixels of 3 samples a row is 4800 bits, a pixel 48,
  // and plane 2 starts at bit 32. The cast is there because the descriptor's pointer is not const;
  // here it serves as a source.
  host::PixelMemoryDesc from{const_cast<uint16_t*>(samples.data()), width * planes * 16,
                             planes * 16, plane * 16, 16};
  if (channel.Depth() == 16) {
    channel.Write(b, from);
    return;
  }
  // The channel keeps 8-bit samples as they are: narrow without rescaling.
  std::vector<uint8_t> narrow(samples.size());
  // Assumes that the samples of an 8-bit document are at most 255; higher bits are dropped.
  for (size_t i = 0; i < samples.size(); ++i) narrow[i] = uint8_t(samples[i]);
  channel.Write(b, {narrow.data(), width * planes * 8, planes * 8, plane * 8, 8});
}

uint16_t Widen(uint8_t v, int32_t depth) { return depth == 16 ? Sample8To16(v) : v; }

}  // namespace

// The descriptors and channels of the document: each layer's composite
// channels, transparency and layer mask; the document's target lists over the
// target layer's ports; merged channels composited from the visible layers;
// alpha channels, the selection and the new-selection channel.
void THost::BuildDocument() {
  Impl& m = *fImpl;
  const TDocument& doc = document;
  const int32_t depth = doc.depth;
  const int32_t planes = ChannelsOfMode(doc.mode) > 0 ? ChannelsOfMode(doc.mode) : 1;
  // Full opacity in the document's own scale; the merging below divides by it.
  const uint16_t full = depth == 16 ? 32768 : 255;
  const host::HVRect bounds{0, 0, doc.height, doc.width};
  // A negative side counts as 0, so the size cannot wrap around to a huge number.
  const size_t pixels = size_t(doc.width > 0 ? doc.width : 0) * size_t(doc.height > 0 ? doc.height : 0);
  // This assignment frees the channels retired by the build before. From here on the previous
  // document's ports can no longer be found.
  m.retiredChannels = std::move(m.documentChannels);
  m.documentChannels.clear();
  m.channelDescs.clear();
  m.layerDescs.clear();
  m.names.clear();

  // With the originals kept, each writable plane gets one copy of its own to
  // write into, shared by every descriptor of that plane.
  std::map<const TChannel*, TChannel*> writePlanes;
  auto WritePlane = [&](TChannel& data) -> TChannel& {
    // Without separate originals the write port equals the read port, and the plug-in's writes
    // change what it reads.
    if (!keepOriginals) return data;
    // The reference points into the map, so storing the new channel through it also records it. A
    // second descriptor of the same plane then finds the copy ready.
    TChannel*& copy = writePlanes[&data];
    if (!copy) {
      const host::HVRect b = data.Bounds();
      copy = &NewChannel(b, data.Depth(), data.TileSize(), 0);
      for (int32_t v = b.top; v < b.bottom; ++v)
        for (int32_t h = b.left; h < b.right; ++h) copy->SetSample(v, h, data.Sample(v, h));
    }
    return *copy;
  };
  auto describe = [&](TChannel& data, bool target, bool writable, const char* name,
                      int16_t type) -> host::ReadChannelDesc* {
    // A new descriptor for each use: it has a single next pointer, so a plane that stands both in
    // a layer's list and in a target list needs two descriptors over the same port.
    host::ReadChannelDesc& c = m.channelDescs.emplace_back();
    c.minVersion = 0;
    c.maxVersion = 1;
    c.port = data.Port();
    // A null write port marks a channel that is not to be written, such as the merged ones and the
    // selection.
    c.writePort = writable ? WritePlane(data).Port() : nullptr;
    c.bounds = data.Bounds();
    c.depth = data.Depth();
    c.tileSize = data.TileSize();
    c.target = target ? 1 : 0;
    c.shown = 1;
    c.channelType = type;
    c.name = name;
    return &c;
  };
  auto chain = [](std::vector<host::ReadChannelDesc*>& list) -> host::ReadChannelDesc* {
    // The last descriptor keeps its null next, which ends the list; an empty list gives null.
    for (size_t i = 0; i + 1 < list.size(); ++i) list[i]->next = list[i + 1];
    return list.empty() ? nullptr : list.front();
  };
  auto plane = [&](const host::HVRect& r, uint16_t fill) -> TChannel& {
    return NewChannel(r, depth, doc.tileSize, fill);
  };
  // Data that is missing or of the wrong length is passed over for a flat fill, so FillPlane is
  // not given too few samples.
  auto fits = [&](const std::vector<uint16_t>& v, size_t per) { return !v.empty() && v.size() == pixels * per; };

  std::vector<TLayer> layers = doc.layers;
  // A document without layers still gets one, with the default settings, so there is a layer
  // descriptor to offer.
  if (layers.empty()) layers.emplace_back();
  const int32_t target = doc.targetLayerIndex;

  // Layer pixels, kept for compositing the merged channels.
  std::vector<uint16_t> mergedColour(pixels * size_t(planes), 0), mergedOpacity(pixels, 0);
  host::ReadLayerDesc* previous = nullptr;
  std::vector<host::ReadChannelDesc*> targetComposite;
  host::ReadChannelDesc *targetTransparency = nullptr, *targetMask = nullptr;
  for (size_t i = 0; i < layers.size(); ++i) {
    const TLayer& layer = layers[i];
    const bool isTarget = int32_t(i) == target;
    std::vector<uint16_t> colour, opacity;
    if (isTarget && fits(doc.colour, size_t(planes))) {
      // The document's colour belongs to the target layer. Other layers, and a target without
      // fitting data, are filled with the layer's flat colour.
      colour = doc.colour;
    } else {
      colour.resize(pixels * size_t(planes));
      for (size_t p = 0; p < pixels; ++p)
        for (int32_t c = 0; c < planes; ++c)
          colour[p * size_t(planes) + size_t(c)] = Widen(layer.colour[size_t(c < 4 ? c : 3)], depth);
    }
    if (isTarget && fits(doc.transparency, 1)) opacity = doc.transparency;
    else opacity.assign(pixels, Widen(layer.opacity, depth));

    std::vector<host::ReadChannelDesc*> composite;
    for (int32_t c = 0; c < planes; ++c) {
      // Two descriptors over one channel for the target layer: one in the layer's own list and one
      // in the document's target list. What is written through either shows in both.
      TChannel& data = plane(bounds, 0);
      FillPlane(data, colour, planes, c);
      composite.push_back(describe(data, isTarget, true, "Colour", 0));
      if (isTarget) targetComposite.push_back(describe(data, true, true, "Colour", 0));
    }
    TChannel& alphaData = plane(bounds, 0);
    FillPlane(alphaData, opacity, 1, 0);
    // The reference survives later additions, as a deque does not move its elements when it grows
    // at the end. Linking through previous depends on this.
    host::ReadLayerDesc& l = m.layerDescs.emplace_back();
    l.minVersion = 0;
    l.maxVersion = 1;
    l.compositeChannelsList = chain(composite);
    l.transparency = describe(alphaData, isTarget && doc.targetTransparency, true, "Transparency", 0);
    if (isTarget)
      targetTransparency = describe(alphaData, doc.targetTransparency, true, "Transparency", 0);
    const bool hasMask = isTarget ? doc.targetLayerMask : layer.hasLayerMask;
    if (hasMask) {
      // Starts at full, so a mask without samples hides nothing.
      TChannel& maskData = plane(bounds, full);
      if (isTarget && fits(doc.layerMask, 1)) FillPlane(maskData, doc.layerMask, 1, 0);
      l.layerMask = describe(maskData, isTarget, true, "Layer Mask", 0);
      if (isTarget) targetMask = describe(maskData, true, true, "Layer Mask", 0);
    }
    m.names.push_back(layer.name);
    l.isVisible = layer.visible ? 1 : 0;
    l.isPixelBased = 1;
    if (previous) previous->next = &l;
    previous = &l;

    // Merged: each visible layer over what lies below it by its opacity.
    if (layer.visible)
      for (size_t p = 0; p < pixels; ++p) {
        // In 32 bits: for 16-bit samples the largest sum is 32768 x 32768 + 16384, which fits as
        // long as the opacity is not above full. At 8 bits, 200 over 100 with opacity 128 gives
        // (25600 + 12700 + 127) / 255 = 150.
        uint32_t a = opacity[p];
        for (int32_t c = 0; c < planes; ++c) {
          uint16_t& under = mergedColour[p * size_t(planes) + size_t(c)];
          under = uint16_t((colour[p * size_t(planes) + size_t(c)] * a + under * (full - a) + full / 2) / full);
        }
        // What lies below adds to the part this layer leaves open: 128 over 128 gives 128 + 64 =
        // 192.
        mergedOpacity[p] = uint16_t(a + (mergedOpacity[p] * (full - a) + full / 2) / full);
      }
  }
  // Names live in m.names; point at them once the vector stops growing.
  {
    // Short strings hold their text inside the object, so growth of the vector would move it and
    // leave earlier pointers dangling. Names and descriptors were added in the same order, so one
    // index serves both.
    size_t i = 0;
    for (host::ReadLayerDesc& l : m.layerDescs) l.name = m.names[i++].c_str();
  }

  std::vector<host::ReadChannelDesc*> merged;
  for (int32_t c = 0; c < planes; ++c) {
    TChannel& data = plane(bounds, 0);
    FillPlane(data, mergedColour, planes, c);
    // Neither target nor writable: these planes are computed here once and do not follow later
    // writes to the layers.
    merged.push_back(describe(data, false, false, "Merged", 0));
  }
  TChannel& mergedAlpha = plane(bounds, 0);
  FillPlane(mergedAlpha, mergedOpacity, 1, 0);

  std::vector<host::ReadChannelDesc*> alphas;
  // Static, since the descriptors keep the pointers. From the fifth channel on they share the name
  // "Alpha".
  static const char* kAlphaNames[] = {"Alpha 1", "Alpha 2", "Alpha 3", "Alpha 4"};
  for (int32_t a = 0; a < doc.alphaChannels; ++a)
    alphas.push_back(describe(plane(bounds, 0), doc.targetAlpha && a == doc.targetAlphaIndex, true,
                              a < 4 ? kAlphaNames[a] : "Alpha", 0));

  const host::HVRect selectionBounds = doc.selectionBounds ? *doc.selectionBounds : bounds;
  TChannel& selectionData = plane(selectionBounds, 0);
  // Counted from the selection's own rectangle, which may differ from the document's; the samples
  // have to match this number or the selection stays empty.
  const size_t selectionPixels = size_t(std::max(0, selectionBounds.bottom - selectionBounds.top)) *
                                 size_t(std::max(0, selectionBounds.right - selectionBounds.left));
  if (!doc.selection.empty() && doc.selection.size() == selectionPixels)
    FillPlane(selectionData, doc.selection, 1, 0);
  host::ReadChannelDesc* selection = describe(selectionData, false, false, "Selection", 19);

  host::ReadImageDocumentDesc& d = m.documentInfo;
  // Cleared first, as its pointers still refer to descriptors of the previous build, which are
  // already destroyed.
  d = host::ReadImageDocumentDesc{};
  d.minVersion = 0;
  d.maxVersion = 2;
  d.imageMode = doc.mode;
  d.depth = depth;
  d.bounds = bounds;
  // 72 in fixed point with 16 fraction bits.
  d.hResolution = d.vResolution = 72 << 16;
  d.targetCompositeChannels = chain(targetComposite);
  d.targetTransparency = targetTransparency;
  d.targetLayerMask = targetMask;
  d.mergedCompositeChannels = chain(merged);
  d.mergedTransparency = describe(mergedAlpha, false, false, "Merged Transparency", 0);
  d.alphaChannels = chain(alphas);
  // The descriptor exists in either case, but the plug-in sees it only when the document has a
  // selection; null says there is none.
  d.selection = doc.hasSelection ? selection : nullptr;
  d.layersDescriptor = m.layerDescs.empty() ? nullptr : &m.layerDescs.front();

  m.newSelection = host::WriteChannelDesc{};
  m.newSelection.maxVersion = 0;
  m.newSelection.bounds = bounds;
  m.newSelection.depth = depth;
  m.newSelection.tileSize = doc.tileSize;
  m.newSelection.channelType = 19;
  m.newSelection.name = "New Selection";
  // Starts at zero throughout, so pixels the plug-in does not write stay unselected.
  m.newSelection.port = plane(bounds, 0).Port();
}

// Refreshes the tables and both records from the public settings, which wipes what the plug-in
// wrote into the records. Its buffers, handles and ports, the failure plans and the counts carry
// over.
void THost::Build() {
  gCurrent = this;
  Impl& m = *fImpl;
  const THostServices& s = services;

  // The second number of the procedure tables below is how many function slots follow, so it must
  // change along with the list.
  m.bufferProcs = {2, 5, &Impl::AllocateBuffer, &Impl::LockBuffer, &Impl::UnlockBuffer,
                   &Impl::FreeBuffer, &Impl::BufferSpace};
  m.handleProcs = {1, 8, &Impl::NewHandle, &Impl::DisposeHandle, &Impl::GetHandleSize,
                   &Impl::SetHandleSize, &Impl::LockHandle, &Impl::UnlockHandle,
                   &Impl::RecoverSpace, &Impl::DisposeHandle};
  m.propertyProcs = {1, 2, &Impl::GetProperty, &Impl::SetProperty};
  m.channelPortProcs = {1, 3, nullptr, nullptr, nullptr};
  m.basicSuite = {&Impl::AcquireSuite, &Impl::ReleaseSuite,   &Impl::IsEqual, &Impl::AllocateBlock,
                  &Impl::FreeBlock,    &Impl::ReallocateBlock, &Impl::Undefined};
  // Cleared before filling, so a slot that is not assigned below is null.
  m.portsSuite = host::PSChannelPortsSuite3{};
  m.portsSuite.CountLevels = &Impl::CountLevels;
  m.portsSuite.GetDepth = &Impl::GetDepth;
  m.portsSuite.GetDataBounds = &Impl::GetDataBounds;
  m.portsSuite.GetWriteLimit = &Impl::GetWriteLimit;
  m.portsSuite.GetTilingGrid = &Impl::GetTilingGrid;
  m.portsSuite.GetSupportRect = &Impl::UncalledPortSlot;
  m.portsSuite.GetDependentRect = &Impl::UncalledPortSlot;
  m.portsSuite.CanRead = &Impl::UncalledPortSlot;
  m.portsSuite.CanWrite = &Impl::UncalledPortSlot;
  m.portsSuite.ReadPixelsFromLevel = &Impl::ReadPixels;
  m.portsSuite.WritePixelsToBaseLevel = &Impl::WritePixels;
  m.portsSuite.ReadScaledPixels = &Impl::ReadScaled;
  m.portsSuite.FindSourceForScaledRead = &Impl::FindSource;
  m.portsSuite.New = &Impl::NewPort;
  m.portsSuite.Dispose = &Impl::DisposePort;
  m.colourSpaceSuite = host::PSColorSpaceSuite1{};
  m.colourSpaceSuite.Convert8to16 = &Impl::Convert8to16;
  m.colourSpaceSuite.Convert16to8 = &Impl::Convert16to8;

  BuildDocument();

  // Filter record.
  host::FilterRecord& f = m.filter;
  f = host::FilterRecord{};
  f.serialNumber = 0;
  // A service that is switched off appears as a null pointer, which is how the plug-in learns that
  // the host lacks it. The same holds for the other entries taken from s.
  f.abortProc = s.abortProc ? &Impl::Abort : nullptr;
  f.progressProc = s.progressProc ? &Impl::Progress : nullptr;
  // Vertical size first. The sides are narrowed to 16 bits, which hold at most 32767.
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
  // The older entry leads to the same function as the property table, so both give the same
  // answers and share one count.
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
  // Taken over from the filter record, which must therefore be complete by now. A service switched
  // off for filters is also off for selection plug-ins.
  p.serialNumber = f.serialNumber;
  p.abortProc = f.abortProc;
  p.progressProc = f.progressProc;
  p.hostSig = s.signature;
  p.hostProc = f.hostProc;
  p.bufferProcs = f.bufferProcs;
  p.processEvent = f.processEvent;
  p.displayPixels = f.displayPixels;
  p.handleProcs = f.handleProcs;
  p.colorServices = f.colorServices;
  p.propertyProcs = f.propertyProcs;
  p.channelPortProcs = f.channelPortProcs;
  p.monitor = f.monitor;
  p.documentInfo = f.documentInfo;
  p.newSelection = s.newSelection ? &m.newSelection : nullptr;
  p.sSPBasic = f.sSPBasic;
}

int16_t THost::CallFilter(host::PlugInEntryProc entry, int16_t selector) {
  // Another host may have been made or built since, and the callbacks have to reach this one.
  gCurrent = this;
  // A value set beforehand lets the caller tell a plug-in that did not write its result from one
  // that reported success.
  int16_t result = kUntouched;
  // Starts at zero for each call and is dropped afterwards, so the plug-in cannot carry anything
  // from one selector to the next through it.
  intptr_t data = 0;
  entry(selector, fFilter, &data, &result);
  return result;
}

int16_t THost::CallSelection(host::PlugInEntryProc entry, int16_t selector) {
  // As in CallFilter, but the plug-in is given the selection record.
  gCurrent = this;
  int16_t result = kUntouched;
  intptr_t data = 0;
  entry(selector, fSelection, &data, &result);
  return result;
}

}  // namespace minihost
