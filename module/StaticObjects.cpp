// The system's static objects in start-up order. Registries link new objects
// at the front, so this order fixes the tool and preference registry orders
// and with them the record order of the preferences and workspace files.
#include "core/framework/Application.h"
#include "core/framework/RunTime.h"
#include "core/framework/SettingsParameters.h"
#include "core/framework/ToolTipShutdown.h"
#include "keepdrop/EyedropperTool.h"
#include "keepdrop/HiliterTool.h"
#include "keepdrop/KeepDropColourLists.h"
#include "keepdrop/KeepDropPreferences.h"
#include "module/ApplicationTargets.h"
#include "paths/PathPreference.h"
#include "tools/BrushEngine.h"
#include "tools/MagicBrushTool.h"
#include "tools/Toolbox.h"

namespace {
TStatic<TTessaryApplication> gApplication;
}  // namespace

void ConstructStaticObjects() {
  ConstructToolTipShutdown();  // first, so the tool-tip window goes last
  ConstructColourParameters();
  ConstructPathPreference();
  gApplication.Construct();
  ConstructKeepDropColourLists();
  ConstructDecontaminate();
  ConstructKeepDropPreferences();
  ConstructThresholdTransition();
  ConstructToolbox();
  ConstructEyedropperOption();
  ConstructEyedropperTools();
  ConstructHiliterTools();
  ConstructHighlighterSize();
  // Not an object: the brush engine's coverage scale starts full in every
  // run, and its dab caches go when the run stops.
  StartBrushEngineRun();
  ConstructMagicBrushTool();
  ConstructApplicationTargets();
  // The framework's initialisation ends by handing over to the application.
  TheApplication->InitInstance();
}
