// The application's commands, keys and wheel, carried out on the framework
// (documents, tools, parameters, preferences, files) and on the targets the
// higher layers install (ApplicationTargets.h). TTessaryApplication passes
// its DoCommand, UpdateCommand, KeyDown, KeyUp and MouseWheel here.
#pragma once

#include "core/framework/CommandRules.h"
#include "core/framework/ModifierKeys.h"

#include <cstdint>
#include <functional>
#include <optional>

class FDocument;
class FFile;

// What the commands need of the application object.
struct TCommandApplication {
  std::function<void(int32_t)> quit;  // ends the loop with the code
  int32_t& rememberedOpacity;         // 0 none
  int32_t& rememberedViewMode;        // 0 none
  uint8_t& tabletEnabled;
  void* mainWindow = nullptr;         // owner of the shell's windows
};

// DoCommand: true for the ids it carries out. XCancel from a cancelled file
// dialog and XFileError from a workspace file pass on to the window
// procedure, which ends the first silently and reports the second.
bool CarryOutCommand(uint32_t id, TCommandApplication& app);
// The facts of the table as they are now.
TCommandFacts GatherCommandFacts(const TCommandApplication& app);
// UpdateCommand's change for the id, none for ids that are not the application's.
std::optional<TItemChange> CurrentCommandState(uint32_t id, const TCommandApplication& app);

// The keys and the wheel, before the message is dispatched.
void HandleKeyDown(uint32_t key, ModifierWord modifiers, bool repeat, TCommandApplication& app);
void HandleKeyUp(uint32_t key, ModifierWord modifiers);
// Two parameter steps a notch: the first parameter, with Ctrl the second
// (Ctrl's jump to an end of the range does not apply to the wheel).
void HandleMouseWheel(double notches, ModifierWord modifiers);

// The document the commands act on: the active work view's. Exit falls back
// to the run's document, so a run whose view never became active can end.
FDocument* CommandDocument();
FDocument* ExitDocument();

// The workspace commands after their dialog: the load shows 1013 or 1015 for
// a file it could not take; a failed save is reported as a warning.
void LoadWorkspaceFrom(FFile& file);
void SaveWorkspaceTo(FFile& file);
// The user guide beside the module, opened with the shell; box 2072 when it
// is missing.
void OpenUserGuide(void* parentWindow);
