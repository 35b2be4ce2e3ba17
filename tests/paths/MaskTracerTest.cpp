#include "base/Exceptions.h"
#include "core/framework/Progress.h"
#include "core/image/OfflineImage.h"
#include "paths/MaskTracer.h"
#include "tests/paths/ContourReference.h"
#include "tests/paths/TraceShapes.h"
#include "tests/support/EscProgress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// A one-channel image whose every lock is a copy of its own, freed at the
// unlock, so reading a strip after its unlock is a use after free. Locks can
// be refused for lack of memory: the first few, or those over a row count.
class TStripImage final : public IOfflineImage {
 public:
  TStripImage(const TTraceMask& mask, int32_t top, int32_t left)
      : IOfflineImage(1, 1, VRect{top, left, top + mask.height, left + mask.width}), fMask(mask) {}
  ~TStripImage() override { EXPECT_FALSE(fCopy) << "a lock left open"; }

  uint32_t MemorySize() const override { return uint32_t(fMask.pixels.size()); }
  VPoint TileSize() const override { return {64, 64}; }
  VPixelLock& Lock16(VPixelLock& lock, VRect&, bool) override { return lock = {nullptr, 0, 0}; }
  VPixelLock& Lock8(VPixelLock& lock, VRect& rect, bool) override {
    EXPECT_FALSE(fCopy) << "two locks at once";
    const XRect r(rect);
    ++locks;
    if (refuseFirst > 0) {
      --refuseFirst;
      throw std::bad_alloc();
    }
    if (maxRows > 0 && r.Height() > maxRows) throw std::bad_alloc();
    lockedRows.push_back(r.Height());
    const int32_t step = columnStep;
    fCopy = std::make_unique<uint8_t[]>(size_t(r.Height()) * size_t(r.Width()) * size_t(step));
    for (int32_t v = 0; v < r.Height(); ++v)
      for (int32_t h = 0; h < r.Width(); ++h)
        fCopy[(size_t(v) * size_t(r.Width()) + size_t(h)) * size_t(step)] =
            fMask.At(r.top + v - top, r.left + h - left);
    return lock = {fCopy.get(), step, r.Width() * step};
  }
  void Unlock8(const VRect&) override { fCopy.reset(); }

  int32_t refuseFirst = 0;
  int32_t maxRows = 0;
  int32_t columnStep = 1;
  int32_t locks = 0;
  std::vector<int32_t> lockedRows;

 private:
  const TTraceMask& fMask;
  std::unique_ptr<uint8_t[]> fCopy;
};

// A quiet progress platform that counts what the tracer asks of it.
class TQuietProgress final : public IProgressPlatform {
 public:
  uint32_t Milliseconds() override { return 0; }
  bool EscapePending() override { return false; }
  void UpdateBar(const TProgress&) override {}
  void DestroyBar() override { ++destroyed; }
  int32_t destroyed = 0;
};

class MaskTracer : public testing::Test {
 protected:
  void SetUp() override { fPrevious = SetProgressPlatform(&fProgress); }
  void TearDown() override { SetProgressPlatform(fPrevious); }
  TQuietProgress fProgress;
  IProgressPlatform* fPrevious = nullptr;
};

void ExpectSameSet(const TContourSet& a, const TContourSet& b, const std::string& what) {
  EXPECT_EQ(a.ranges, b.ranges) << what;
  EXPECT_EQ(a.points, b.points) << what;
}

TEST_F(MaskTracer, StripsOfAnyHeightAndAFailedFirstLockGiveTheSameContours) {
  const char* kinds[] = {"blobs", "combs", "spirals", "noise"};
  for (const char* kind : kinds)
    for (uint32_t seed = 1; seed <= 4; ++seed) {
      const TTraceMask m = MakeTraceMask(kind, seed, 31, 17 + int32_t(seed));
      const int32_t top = 5, left = -3;
      const TContourSet plain = TracePlainRows(m.pixels.data(), m.width, top, left, m.height,
                                               m.width, 127, 0.4);
      for (int32_t rows : {1, 7, 0, 1000}) {
        TStripImage image(m, top, left);
        ExpectSameSet(TraceMaskContours(image, 127, 0.4, rows), plain,
                      m.name + " strips of " + std::to_string(rows));
      }
      // The first lock fails for lack of memory: the strip is halved.
      TStripImage refused(m, top, left);
      refused.refuseFirst = 1;
      ExpectSameSet(TraceMaskContours(refused, 127, 0.4, 0), plain, m.name + " refused");
      EXPECT_EQ(refused.lockedRows.front(), m.height / 2) << m.name;
      // Locks of more than 3 rows fail: every strip comes down to 3 rows or fewer.
      TStripImage small(m, top, left);
      small.maxRows = 3;
      ExpectSameSet(TraceMaskContours(small, 127, 0.4, 0), plain, m.name + " small");
      for (int32_t r : small.lockedRows) EXPECT_LE(r, 3);
      // Columns two bytes apart are gathered.
      TStripImage spaced(m, top, left);
      spaced.columnStep = 2;
      ExpectSameSet(TraceMaskContours(spaced, 127, 0.4, 7), plain, m.name + " spaced");
    }
}

TEST_F(MaskTracer, ASingleRowThatCannotBeLockedPassesTheFailureOn) {
  const TTraceMask m = MakeTraceMask("blobs", 2, 6, 6);
  TStripImage image(m, 0, 0);
  image.refuseFirst = 100;
  EXPECT_THROW(TraceMaskContours(image, 127, 0.3, 0), std::bad_alloc);
  EXPECT_EQ(image.locks, 3);  // 6 rows, then 3, then 1
  EXPECT_EQ(fProgress.destroyed, 1);
}

TEST_F(MaskTracer, StripHeightFollowsTheWidthAndEmptyImagesGiveNothing) {
  EXPECT_EQ(TraceStripRows(1000), 200);
  EXPECT_EQ(TraceStripRows(200001), 0);
  EXPECT_EQ(TraceStripRows(0), 0);
  const TTraceMask none{"none", 0, 0, {}};
  TStripImage noColumns(none, 0, 0);
  EXPECT_TRUE(TraceMaskContours(noColumns, 127, 0.3).ranges.empty());
  // The default strips give what the plain rows give.
  const TTraceMask m = MakeTraceMask("spirals", 5, 40, 30);
  TStripImage image(m, 0, 0);
  ExpectSameSet(TraceMaskContours(image, 127, 0.3),
                TracePlainRows(m.pixels.data(), m.width, 0, 0, m.height, m.width, 127, 0.3),
                "default strips");
}

TEST(MaskTracerCancel, EscThrowsXCancelWithTheLockReleasedAndTheBarClosed) {
  TEscPressed esc;
  IProgressPlatform* previous = SetProgressPlatform(&esc);
  const TTraceMask m = MakeTraceMask("noise", 9, 50, 20);
  {
    TStripImage image(m, 0, 0);  // checks at its end that no lock is open
    EXPECT_THROW(TraceMaskContours(image, 127, 0.3, 7), XCancel);
  }
  EXPECT_GE(esc.destroyed, 1);
  SetProgressPlatform(previous);
}

}  // namespace
