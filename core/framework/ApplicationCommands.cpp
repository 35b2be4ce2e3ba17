// The commands of the application that end a run or reset it.
#include "core/framework/Application.h"

#include "core/framework/HostDoc.h"
#include "core/framework/Messages.h"
#include "core/framework/Preferences.h"

namespace {

constexpr uint32_t kSaveAndApply = 32768;
constexpr uint32_t kExit = 32771;
constexpr uint32_t kExitWithoutItem = 32778;
constexpr uint32_t kResetWorkspace = 32777;
constexpr int32_t kApplyQuestion = 25;
constexpr int32_t kApplied = 0;
constexpr int32_t kNotApplied = 1110;

bool DocumentModified() { return THostDoc::Exists() && THostDoc::Instance().modified; }

}  // namespace

bool TTessaryApplication::DoCommand(uint32_t id) {
  switch (id) {
    case kSaveAndApply:
      Quit(kApplied);
      return true;
    case kExit:
    case kExitWithoutItem:
      if (!DocumentModified()) {
        Quit(kNotApplied);
        return true;
      }
      switch (AskYesNoCancel(LoadResString(kApplyQuestion, 0))) {
        case kAnswerYes: Quit(kApplied); break;
        case kAnswerNo: Quit(kNotApplied); break;
        default: break;  // Cancel: the run goes on
      }
      return true;
    case kResetWorkspace:
      for (FPreference* p = FPreference::sFirst; p; p = p->Next()) p->Reset();
      return true;
    default:
      return false;
  }
}
