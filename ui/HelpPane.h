// The tool tips palette's help panes: 32 child dialogs, an overview and a
// shortcut pane for each tool, made from templates 236 to 267. Six overview
// panes (seven with the drop highlighter's) carry a movie link whose picture
// and text open the tool's movie page in the web palette.
#pragma once

#include "core/framework/win/ChildDialog.h"

#include <windows.h>

#include <cstdint>
#include <string>

class CHelpPane : public CChildDialog {
 public:
  // The pane at index in creation order (template 236 + index).
  explicit CHelpPane(int32_t index = 0) : fIndex(index) {}
  int32_t Index() const { return fIndex; }
  int32_t Template() const;
  // The movie page's string row, 0 without a link.
  int32_t MovieRow() const;

 protected:
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  int32_t fIndex;
};

// Row "20 help panes": the run's 32 pane objects (their windows come with
// the tool tips palette).
void ConstructHelpPanes();
// The pane at index (0 to 31); made here when the row did not make them.
CHelpPane& HelpPane(int32_t index);
// The shortcut or overview pane of the tool, or none for a tool without panes.
CHelpPane* TTPaneForTool(bool shortcuts, int32_t toolId);

// The machine's program-files folder (not created) followed by the text of
// string row id; empty when either is missing.
std::string GetProgramFilesPath(int32_t id);
// A movie link: the page of the row in the web palette, brought to the
// front; nothing without the web palette or the page's row.
void OpenMovieLink(int32_t row);
