// The host properties the plug-in reads: 'titl', 'mode' and 'tgly'.
#include "base/HostErrors.h"
#include "base/RunTime.h"
#include "core/host/HostServices.h"
#include "tests/core/host/BoundHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>

using minihost::ECallback;

namespace {

// Drives the property reads against a mini host whose document and services the tests shape.
// ReadDocumentTitle asks the host on the spot, while GetDocumentTitle answers from a title kept
// for the current run, so its test brackets the calls with StartRunTime and StopRunTime.
// TitleReads counts the recorded asks to tell a kept answer from a fresh one.
int32_t TitleReads(const minihost::THost& h) {
  return int32_t(std::count(h.propertiesAsked.begin(), h.propertiesAsked.end(), host::propTitle));
}

TEST(HostProperties, TitleIsReadOncePerRunOfTheRunTime) {
  TBoundHost b;
  b.host.document.title = "Beach at dusk.tif";
  b.Rebuild();
  PlugInFinished = true;
  StartRunTime();
  EXPECT_EQ(GetDocumentTitle(), "Beach at dusk.tif");
  // The host now holds another title, so the old answer below can come from the kept one alone.
  b.host.document.title = "Renamed";
  EXPECT_EQ(GetDocumentTitle(), "Beach at dusk.tif");
  EXPECT_EQ(TitleReads(b.host), 1);
  EXPECT_EQ(b.host.LiveHandles(), 0);  // the title's handle went back
  StopRunTime();
  StartRunTime();
  EXPECT_EQ(GetDocumentTitle(), "Renamed");
  EXPECT_EQ(TitleReads(b.host), 2);
  StopRunTime();
}

TEST(HostProperties, TitleIsTheWholeHandleWithoutTerminator) {
  TBoundHost b;
  // The explicit length 3 keeps the zero byte; built from the literal alone, the string would end
  // after the a.
  b.host.document.title = std::string("a\0b", 3);
  b.Rebuild();
  EXPECT_EQ(ReadDocumentTitle(), std::string("a\0b", 3));
  b.host.document.title.clear();
  b.Rebuild();
  EXPECT_EQ(ReadDocumentTitle(), "");
}

TEST(HostProperties, PropertyReadFailuresBecomeTheHostResultExceptions) {
  TBoundHost b;
  b.host.FailCalls(ECallback::kGetProperty, host::userCanceledErr);
  EXPECT_THROW(ReadDocumentTitle(), XCancel);
  b.host.FailCalls(ECallback::kGetProperty, host::memFullErr);
  EXPECT_THROW(ReadDocumentTitle(), std::bad_alloc);
  b.host.FailCalls(ECallback::kGetProperty, -1);
  EXPECT_THROW(GetDocumentModeProperty(), XPlugInError);
  b.host.document.mode = host::plugInModeLab48;
  b.Rebuild();
  EXPECT_EQ(GetDocumentModeProperty(), host::plugInModeLab48);
}

TEST(HostProperties, TargetLayerIndexIsReadUnder8BIMAndGivesItsResultBack) {
  TBoundHost b;
  b.host.services.signature = host::FourCC("XXXX");  // another host's signature
  b.host.document.targetLayerIndex = 3;
  b.Rebuild();
  int32_t index = -1;
  EXPECT_EQ(GetTargetLayerIndexProperty(index), 0);
  EXPECT_EQ(index, 3);
  b.host.FailCalls(ECallback::kGetProperty, host::paramErr);
  // Reset so that the last check shows a failed read leaving the caller's variable as it was.
  index = -1;
  EXPECT_EQ(GetTargetLayerIndexProperty(index), host::paramErr);
  EXPECT_EQ(index, -1);
}

}  // namespace
