// The mini host program: loads a plug-in module as a host does, lists its
// plug-ins from their property lists and runs a plug-in's call sequence on a
// document. Message boxes the plug-in shows are printed and closed.
#include "minihost/MiniHost.h"
#include "minihost/win/MessageBoxCapture.h"
#include "minihost/win/PlugInModule.h"

#include <windows.h>

#include <cstdio>
#include <string>

using namespace minihost;

namespace {

std::string Code(uint32_t c) {
  std::string s;
  for (int i = 3; i >= 0; --i) s += char((c >> (8 * i)) & 0xFF);
  return s;
}

void PrintPlugIn(const TLoadedPlugIn& p) {
  const TPlugInInfo& i = p.info;
  std::printf("%s  \"%s\"  category \"%s\"  entry %s  resource %d\n",
              i.kind == host::FourCC("8BFM") ? "filter   " : "selection", i.name.c_str(),
              i.category.c_str(), i.entryPoint.c_str(), int(p.resourceId));
  std::printf("    modes:");
  static const char* kModes[] = {"bitmap", "grey", "indexed", "RGB", "CMYK", "HSL", "HSB",
                                 "multichannel", "duotone", "Lab", "grey16", "RGB48", "Lab48",
                                 "CMYK64"};
  for (int m = 0; m < 14; ++m)
    if (i.SupportsMode(m)) std::printf(" %s", kModes[m]);
  std::printf("\n");
  if (!i.enableRule.empty()) std::printf("    enabled when: %s\n", i.enableRule.c_str());
  if (i.hasTerminology)
    std::printf("    terminology: class '%s' event '%s' id %d scope \"%s\"\n",
                Code(i.terminologyClass).c_str(), Code(i.terminologyEvent).c_str(),
                int(i.terminologyId), i.scope.c_str());
}

void PrintBoxes(TMessageBoxCapture& capture) {
  static const char* kKinds[] = {"error", "warning", "information"};
  for (const TCapturedBox& b : capture.Boxes())
    std::printf("    message box (%s): %s\n",
                b.kind >= 0 && b.kind <= 2 ? kKinds[b.kind] : "no icon", b.text.c_str());
  capture.Clear();
}

int Run(const TLoadedPlugIn& p) {
  THost h;
  TMessageBoxCapture capture;
  std::printf("running \"%s\" on a %dx%d RGB document\n", p.info.name.c_str(),
              int(h.document.width), int(h.document.height));
  if (p.info.kind == host::FourCC("8BFM")) {
    // A host calls prepare, start, then continue while the plug-in asks for
    // pixels, and finish after a successful start.
    int16_t r = h.CallFilter(p.entry, host::filterSelectorPrepare);
    std::printf("  prepare -> %d\n", int(r));
    PrintBoxes(capture);
    if (r != 0) return 0;
    r = h.CallFilter(p.entry, host::filterSelectorStart);
    std::printf("  start -> %d\n", int(r));
    PrintBoxes(capture);
    if (r != 0) return 0;
    host::FilterRecord& f = h.Filter();
    while (f.inRect.right > f.inRect.left || f.outRect.right > f.outRect.left) {
      r = h.CallFilter(p.entry, host::filterSelectorContinue);
      std::printf("  continue -> %d\n", int(r));
      PrintBoxes(capture);
      if (r != 0) return 0;
    }
    r = h.CallFilter(p.entry, host::filterSelectorFinish);
    std::printf("  finish -> %d\n", int(r));
  } else {
    int16_t r = h.CallSelection(p.entry, host::selectionSelectorExecute);
    std::printf("  execute -> %d\n", int(r));
  }
  PrintBoxes(capture);
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: TessaryHost list <module>\n"
               "       TessaryHost run <module> <plug-in name>\n"
               "       TessaryHost run-all <module>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  std::string command = argv[1];
  TPlugInModule module;
  std::string error;
  if (!module.Load(argv[2], error)) {
    std::fprintf(stderr, "TessaryHost: %s\n", error.c_str());
    return 1;
  }
  if (!error.empty()) std::fprintf(stderr, "TessaryHost: %s", error.c_str());
  if (command == "list") {
    for (const TLoadedPlugIn& p : module.PlugIns()) PrintPlugIn(p);
    return 0;
  }
  if (command == "run" && argc >= 4) {
    const TLoadedPlugIn* p = module.Find(argv[3]);
    if (!p) {
      std::fprintf(stderr, "TessaryHost: no plug-in named \"%s\"\n", argv[3]);
      return 1;
    }
    return Run(*p);
  }
  if (command == "run-all") {
    for (const TLoadedPlugIn& p : module.PlugIns()) Run(p);
    return 0;
  }
  return Usage();
}
