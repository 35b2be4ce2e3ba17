// The system's static objects in start-up order. Registries link new objects
// at the front, so this order fixes the tool and preference registry orders
// and with them the record order of the preferences and workspace files.
// Every row is built again at each start, so each run begins from the same
// state; the run time destroys the rows in reverse, after whatever was made
// on first use during the call (the document, the keep and drop areas).
#include "core/framework/Application.h"
#include "core/framework/InteractionState.h"
#include "core/framework/Progress.h"
#include "base/RunTime.h"
#include "core/framework/SettingsParameters.h"
#include "core/framework/ToolTipShutdown.h"
#include "core/framework/Tutorial.h"
#include "keepdrop/EyedropperTool.h"
#include "keepdrop/HiliterTool.h"
#include "keepdrop/KeepDropColourLists.h"
#include "keepdrop/KeepDropPreferences.h"
#include "module/ApplicationTargets.h"
#include "module/WindowRows.h"
#include "paths/PathPreference.h"
#include "tools/AirbrushTool.h"
#include "tools/BlurTool.h"
#include "tools/BrushEngine.h"
#include "tools/BrushTool.h"
#include "tools/FillTool.h"
#include "tools/ChokePrefs.h"
#include "tools/ChokeTool.h"
#include "tools/MagicBrushTool.h"
#include "tools/MagicFillTool.h"
#include "tools/MagicPathTool.h"
#include "tools/PanTool.h"
#include "tools/PathTool.h"
#include "tools/Toolbox.h"
#include "tools/WandTool.h"
#include "tools/ZoomTool.h"

namespace {

TStatic<TTessaryApplication> gApplication;
void ConstructApplication() { gApplication.Construct(); }

// One line per row. A row without a construction names objects whose code
// does not exist yet; it keeps their place until it does.
const TStartUpStep kStartUp[] = {
    {"1 shutdown of the shared tool-tip window", ConstructToolTipShutdown},
    {"2 welcome-screen setting 'Tuto'", ConstructTutorial},
    {"3 solid background colour 'SolC'", ConstructSolidColour},
    {"4 quick-mask colour 'QuiC'", ConstructQuickMaskColour},
    {"5 keep highlighter colour 'KepC'", ConstructKeepHighlightColour},
    {"6 drop highlighter colour 'DrpC'", ConstructDropHighlightColour},
    {"7 keep/drop detail page template", ConstructKeepDropDetailTemplateRow},
    {"8 Make Work Path settings 226", ConstructPathPreference},
    {"9 choke command setting 32790", ConstructChokePrefs},
    {"10 application object", ConstructApplication},
    {"11, 12 two list measures", MeasureKeepDropListsRow},
    {"13, 14 colour and colour-set drop targets", ConstructDropTargetsRow},
    {"15 palette layout measures", MeasureKeepDropPalettesRow},
    {"16 open navigator windows", ConstructNavigatorListRow},
    {"17 navigator manager 'MapW'", ConstructNavigatorManagerRow},
    {"18, 19 palette registry and the palettes' creation list", ConstructPaletteRegistryRow},
    {"20 help panes", ConstructHelpPanesRow},
    {"21 web palette page template", ConstructWebPaletteTemplateRow},
    {"22 eyedropper keep colours", ConstructKeepColours},
    {"23 eyedropper drop colours", ConstructDropColours},
    {"24 keep highlighter colours", ConstructKeepHighlightColours},
    {"25 drop highlighter colours", ConstructDropHighlightColours},
    {"25a reference colour of the magic brush and wand", ConstructReferenceColour},
    // Both tools are built in their own rows and nothing keeps a list of
    // them, so this row has no object left to build.
    {"26 magic brush and magic wand tools: none held, rows 46 and 52 build them", nullptr},
    {"27 decontaminate switch 'Deco'", ConstructDecontaminate},
    {"28 keep/drop workspace records", ConstructKeepDropPreferences},
    {"29 threshold and transition 1021", ConstructThresholdTransition},
    {"30 toolbox state 'TBox'", ConstructToolbox},
    {"30a brush engine state (no object) for the brush tools below", StartBrushEngineRun},
    {"31 airbrush 3310", InitAirbrushTool},
    {"32 blur 3360", InitBlurTool},
    {"33 brush 3270", ConstructBrushTool},
    {"34 chisel 3330", InitChokeTool},
    {"35 to 38 chisel work images", ConstructChokeWorkImages},
    {"39 eyedropper option 'EyAA'", ConstructEyedropperOption},
    {"40 keep eyedropper 3220", ConstructKeepEyedropper},
    {"41 drop eyedropper 3240", ConstructDropEyedropper},
    {"42 bucket fill 3290", ConstructFillTool},
    {"43 keep highlighter 3340", ConstructKeepHighlighter},
    {"44 drop highlighter 3350", ConstructDropHighlighter},
    {"45 highlighter size 'HilS'", ConstructHighlighterSize},
    {"46 magic brush 3260", ConstructMagicBrushTool},
    {"47 magic fill 3280", InitMagicFillTool},
    {"48 magic pen 3376", ConstructMagicPathTool},
    {"49 navigator frame tool 0", ConstructNavigatorToolRow},
    {"50 hand 3315", ConstructPanTool},
    {"51 pen 3375", ConstructPathTool},
    {"52 magic wand 3300", ConstructWandTool},
    {"53 zoom 3320", ConstructZoomTool},
    {"54 progress bar control", ConstructProgressControl},
};

// The run time below knows no table: it is handed this one at load.
[[maybe_unused]] const bool gConstructionInstalled =
    (SetStaticObjectsConstruction(&ConstructStaticObjects), true);

}  // namespace

void ConstructStaticObjects() {
  // Not a row: the press, pointer and cursor of the last run are gone before
  // the first row is built, and again once the last row is destroyed.
  StartInteractionState();
  StartWindowInteractionState();
  TRunTime::ConstructSteps(kStartUp);
  // Not a row: the module's answers to the application's commands, installed
  // once every object they reach exists, and gone before them at the stop.
  ConstructApplicationTargets();
  // The framework's initialisation ends by handing over to the application.
  TheApplication->InitInstance();
}
