/*
 * Turns the boxes recorded by the platform's capture or message log into TShownBox values. Both
 * Impl variants empty their source as they read it, so Take and the destructor never report the
 * same box twice.
 */
#include "tests/support/Boxes.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include "minihost/win/MessageBoxCapture.h"
struct TBoxWatch::Impl {
  minihost::TMessageBoxCapture capture;
  std::vector<TShownBox> Pending() {
    std::vector<TShownBox> out;
    for (const auto& b : capture.Boxes()) out.push_back({b.text, b.kind});
    capture.Clear();
    return out;
  }
};
#else
#include "core/framework/posix/NativeMessages.h"
struct TBoxWatch::Impl {
  // The log outlives a watch, so entries left from before are dropped and not blamed on this test.
  Impl() { NativeMessageLog().clear(); }
  std::vector<TShownBox> Pending() {
    std::vector<TShownBox> out;
    for (const auto& b : NativeMessageLog()) out.push_back({b.text, b.kind});
    NativeMessageLog().clear();
    return out;
  }
};
#endif

TBoxWatch::TBoxWatch() : fImpl(std::make_unique<Impl>()) {}

TBoxWatch::~TBoxWatch() {
  for (const TShownBox& b : fImpl->Pending())
    ADD_FAILURE() << "unexpected message box (kind " << b.kind << "): " << b.text;
}

std::vector<TShownBox> TBoxWatch::Take() { return fImpl->Pending(); }

#if defined(_WIN32)
void TBoxWatch::AnswerNext(int32_t button) { fImpl->capture.AnswerNext(button); }
#endif
