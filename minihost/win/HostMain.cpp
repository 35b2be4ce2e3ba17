// The mini host program: loads a plug-in module as a host does, lists its
// plug-ins from their property lists and runs a plug-in's call sequence on a
// document, made from an image file when one is given, and writes the mask
// (and the colour, when the plug-in changed it) back to image files. The
// interactive calls open the plug-in's work window over the host's own main
// window; a run script plays the user's part. Message boxes the plug-in shows
// are printed and closed (or answered as the script says).
#include "minihost/DocumentFile.h"
#include "minihost/MiniHost.h"
#include "minihost/OutputPaths.h"
#include "minihost/PathResource.h"
#include "minihost/RunScript.h"
#include "minihost/win/HostMainWindow.h"
#include "minihost/win/MessageBoxCapture.h"
#include "minihost/win/PlugInModule.h"
#include "minihost/win/RunScriptPlayer.h"

#include <windows.h>

#include <cstdio>
#include <memory>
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

// What the command line asks of a run.
struct TRunOptions {
  std::string image, mask, outMask, outColour, outPath;
  std::string script, shots;      // a run script and where its screenshots go
  bool hostClass = true;          // the main window under a host's class
  EMaskUse maskUse = EMaskUse::kSelection;
  bool forEach = false;  // run-all: output names carry the entry point
};

const char* ModeName(int32_t mode) {
  static const char* kModes[] = {"bitmap", "grey", "indexed", "RGB", "CMYK", "HSL", "HSB",
                                 "multichannel", "duotone", "Lab", "grey16", "RGB48", "Lab48",
                                 "CMYK64"};
  return mode >= 0 && mode < 14 ? kModes[mode] : "unknown";
}

// "mask.pam" becomes "mask-TESSARYFILTER.pam" when every plug-in writes one.
std::string OutputName(const std::string& path, const TLoadedPlugIn& p, const TRunOptions& o) {
  if (!o.forEach) return path;
  size_t dot = path.find_last_of('.');
  size_t slash = path.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return path + "-" + p.info.entryPoint;
  return path.substr(0, dot) + "-" + p.info.entryPoint + path.substr(dot);
}

void WriteResults(THost& h, const TLoadedPlugIn& p, const TRunOptions& o) {
  std::string error;
  bool filter = p.info.kind == host::FourCC("8BFM");
  if (!o.outMask.empty()) {
    const TChannel* mask = ResultMaskChannel(h, filter);
    std::string path = OutputName(o.outMask, p, o);
    if (!mask)
      std::printf("  no mask channel to write\n");
    else if (WriteImageFile(path, ChannelToImage(*mask, h.document.width, h.document.height), error))
      std::printf("  mask written to %s\n", path.c_str());
    else
      std::printf("  %s\n", error.c_str());
  }
  if (!o.outColour.empty()) {
    std::string path = OutputName(o.outColour, p, o);
    if (!ColourChanged(h))
      std::printf("  colour unchanged, not written\n");
    else if (WriteImageFile(path, ColourToImage(h), error))
      std::printf("  colour written to %s\n", path.c_str());
    else
      std::printf("  %s\n", error.c_str());
  }
  if (!o.outPath.empty()) {
    std::string path = OutputName(o.outPath, p, o);
    const std::optional<std::vector<uint8_t>> bytes = h.NewPathBytes();
    TDecodedPath decoded;
    if (!bytes) {
      std::printf("  no work path to write\n");
    } else if (!DecodePathResource(*bytes, decoded, error)) {
      std::printf("  the work path cannot be read: %s\n", error.c_str());
    } else {
      const std::string text = "treatment " + std::to_string(h.Selection().treatment) + "\n" +
                               PathText(decoded, h.document.height, h.document.width);
      FILE* f = std::fopen(path.c_str(), "wb");
      bool written = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
      if (f && std::fclose(f) != 0) written = false;
      if (written)
        std::printf("  work path (%zu subpaths) written to %s\n", decoded.subpaths.size(),
                    path.c_str());
      else
        std::printf("  the work path cannot be written to %s\n", path.c_str());
    }
  }
}

// The interactive call with the run script played inside its loop, when
// there is one; what the script did and where it failed is printed after.
template <class Call>
int16_t Interactive(Call call, TRunScriptPlayer* player) {
  if (player) player->Start();
  int16_t r = call();
  if (player) {
    for (const std::string& note : player->Notes()) std::printf("    %s\n", note.c_str());
    if (!player->Failure().empty()) std::printf("    run script failed: %s\n", player->Failure().c_str());
  }
  return r;
}

// A host calls prepare, start, then continue while the plug-in asks for
// pixels, and finish after a successful start.
int RunSequence(THost& h, const TLoadedPlugIn& p, TMessageBoxCapture& capture,
                TRunScriptPlayer* player) {
  if (p.info.kind == host::FourCC("8BFM")) {
    int16_t r = h.CallFilter(p.entry, host::filterSelectorPrepare);
    std::printf("  prepare -> %d\n", int(r));
    PrintBoxes(capture);
    if (r != 0) return 0;
    r = Interactive([&] { return h.CallFilter(p.entry, host::filterSelectorStart); }, player);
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
    int16_t r = Interactive(
        [&] { return h.CallSelection(p.entry, host::selectionSelectorExecute); }, player);
    std::printf("  execute -> %d\n", int(r));
  }
  PrintBoxes(capture);
  return 0;
}

int Run(const TPlugInModule& module, const TLoadedPlugIn& p, const TRunOptions& o) {
  THost h;
  // As a real host: the document stays as it was behind the read ports
  // while the plug-in writes, so Revert and the Original view have it.
  h.keepOriginals = true;
  h.Build();
  if (!o.image.empty()) {
    std::string error;
    if (!LoadDocument(o.image, o.mask, o.maskUse, h.document, error)) {
      std::fprintf(stderr, "TessaryHost: %s\n", error.c_str());
      return 1;
    }
    // A host names the document by its file name, not the path as typed.
    h.document.title = DocumentNameOf(o.image);
    // The filter works on the whole document.
    const int16_t height = int16_t(h.document.height), width = int16_t(h.document.width);
    h.geometry.filterRect = {0, 0, height, width};
    h.geometry.wholeSize = {height, width};
    h.Build();
  }
  // Every folder a result goes to is there before the run starts.
  {
    std::string error;
    const std::string outputs[] = {o.outMask, o.outColour};
    bool ready = PrepareOutputFolder(o.script.empty() ? std::string() : o.shots, error);
    for (const std::string& out : outputs)
      if (ready && !out.empty()) ready = PrepareFolderOf(out, error);
    if (!ready) {
      std::fprintf(stderr, "TessaryHost: %s\n", error.c_str());
      return 1;
    }
  }
  std::vector<TScriptStep> steps;
  if (!o.script.empty()) {
    std::string error;
    if (!ReadRunScript(o.script, steps, error)) {
      std::fprintf(stderr, "TessaryHost: %s\n", error.c_str());
      return 1;
    }
  }
  THostMainWindow hostWindow(o.hostClass);
  TMessageBoxCapture capture;
  // Make Work Path's own dialog is the run: it is left to the script or the user.
  if (p.info.entryPoint == "MAKEWORKPATHSELECTION") capture.otherDialog = [](void*) {};
  std::unique_ptr<TRunScriptPlayer> player;
  if (!o.script.empty()) {
    player = std::make_unique<TRunScriptPlayer>(h, capture, &hostWindow,
                                                static_cast<HMODULE>(module.Handle()), o.shots);
    player->Load(steps);
  }
  std::printf("running \"%s\" on a %dx%d %s document%s\n", p.info.name.c_str(),
              int(h.document.width), int(h.document.height), ModeName(h.document.mode),
              o.image.empty() ? "" : (" from " + o.image).c_str());
  int status = RunSequence(h, p, capture, player.get());
  if (player && !player->Failure().empty()) status = 1;
  WriteResults(h, p, o);
  return status;
}
bool ParseOptions(int argc, char** argv, int first, TRunOptions& o) {
  for (int i = first; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return false;
    std::string v = argv[++i];
    if (a == "--image") o.image = v;
    else if (a == "--mask") o.mask = v;
    else if (a == "--out-mask") o.outMask = v;
    else if (a == "--out-colour") o.outColour = v;
    else if (a == "--out-path") o.outPath = v;
    else if (a == "--script") o.script = v;
    else if (a == "--shots") o.shots = v;
    else if (a == "--host-window" && v == "host") o.hostClass = true;
    else if (a == "--host-window" && v == "plain") o.hostClass = false;
    else if (a == "--mask-as" && v == "selection") o.maskUse = EMaskUse::kSelection;
    else if (a == "--mask-as" && v == "layer-mask") o.maskUse = EMaskUse::kLayerMask;
    else return false;
  }
  return !(!o.mask.empty() && o.image.empty());
}

int Usage() {
  std::fprintf(stderr,
               "usage: TessaryHost list <module>\n"
               "       TessaryHost run <module> <plug-in name> [options]\n"
               "       TessaryHost run-all <module> [options]\n"
               "options:\n"
               "  --image <file>          the document: a PAM, PGM or PPM file, 8 or 16 bits,\n"
               "                          grey, RGB, CMYK or Lab, or a PNG or JPEG photo;\n"
               "                          an alpha as transparency\n"
               "  --mask <file>           a grey image of the same size ...\n"
               "  --mask-as selection|layer-mask   ... taken as the selection (default)\n"
               "                          or the layer mask\n"
               "  --out-mask <file>       writes the plug-in's mask channel after the run\n"
               "  --out-colour <file>     writes the colour when the plug-in changed it\n"
               "  --out-path <file>       writes the work path the plug-in handed over, as\n"
               "                          text: a line a subpath, then each knot's v and h\n"
               "  --script <file>         a run script played in the work window (without\n"
               "                          one, the work window waits for the user)\n"
               "  --shots <folder>        where the script's screenshots go\n"
               "  --host-window host|plain  the host's main window under a host's window\n"
               "                          class (default) or under another class\n"
               "With run-all, output names carry each plug-in's entry point.\n");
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
  int first = command == "run" ? 4 : 3;
  TRunOptions options;
  if (!ParseOptions(argc, argv, first, options)) return Usage();
  if (command == "run" && argc >= 4) {
    const TLoadedPlugIn* p = module.Find(argv[3]);
    if (!p) {
      std::fprintf(stderr, "TessaryHost: no plug-in named \"%s\"\n", argv[3]);
      return 1;
    }
    return Run(module, *p, options);
  }
  if (command == "run-all") {
    options.forEach = true;
    int status = 0;
    for (const TLoadedPlugIn& p : module.PlugIns())
      if (Run(module, p, options) != 0) status = 1;
    return status;
  }
  return Usage();
}
