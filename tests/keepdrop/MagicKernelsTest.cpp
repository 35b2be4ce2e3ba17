// The magic kernels and their drives over images that count their open locks
// and can fail on demand, with the real shared operator over a mini host:
// the coverage blend, the drives against each other and against the
// operator pixel by pixel, and the tear-downs on cancel and failed set-up.
#include "base/Exceptions.h"
#include "base/WorkerPool.h"
#include "core/framework/Progress.h"
#include "keepdrop/MagicKernels.h"
#include "tests/keepdrop/KeepDropOpFixture.h"
#include "tests/support/EscProgress.h"

#include <gtest/gtest.h>

#include <new>
#include <random>
#include <string>
#include <vector>

namespace {

using keepdroptest::TOpRun;

TEST(MagicBlend, EightBitsRoundsToNearestButForSumsJustPastAHalf) {
  // Exhaustive. The multiply-and-shift rounds x / 255 to the nearest value,
  // except where x = 255k + 128 (a quotient of k + 128/255, just past the
  // half): there it gives k. Both ends are exact: coverage 0 keeps the old
  // value, full coverage gives the new one.
  int64_t mismatches = 0, justPastAHalf = 0;
  for (uint32_t m = 0; m <= 255; ++m)
    for (uint32_t old = 0; old <= 255; ++old)
      for (uint32_t value = 0; value <= 255; ++value) {
        const uint32_t x = old * (255 - m) + value * m;
        const uint32_t nearest = (2 * x + 255) / 510;
        const uint32_t got = BlendByCoverage8(old, value, m);
        if (got == nearest) continue;
        if (x % 255 == 128 && got == nearest - 1) {
          ++justPastAHalf;
          continue;
        }
        if (++mismatches < 5) ADD_FAILURE() << old << " " << value << " " << m << " gives " << got;
      }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(justPastAHalf, 0);
  for (uint32_t v = 0; v <= 255; ++v) {
    EXPECT_EQ(BlendByCoverage8(v, 255 - v, 0), v);
    EXPECT_EQ(BlendByCoverage8(255 - v, v, 255), v);
  }
  EXPECT_EQ(BlendByCoverage8(0, 255, 128), 128);
}

TEST(MagicBlend, SixteenBitsRoundsHalfUpAndKeepsBothEnds) {
  std::mt19937 random(7);
  std::uniform_int_distribution<uint32_t> sample(0, 32768);
  for (int i = 0; i < 200000; ++i) {
    const uint32_t old = sample(random), value = sample(random), m = sample(random);
    const double exact = (double(old) * (32768 - m) + double(value) * m) / 32768.0;
    ASSERT_EQ(BlendByCoverage16(old, value, m), uint16_t(std::floor(exact + 0.5))) << old << " " << value << " " << m;
  }
  for (uint32_t v : {0u, 1u, 16384u, 32767u, 32768u}) {
    EXPECT_EQ(BlendByCoverage16(v, 32768 - v, 0), v);
    EXPECT_EQ(BlendByCoverage16(v, 32768 - v, 32768), 32768 - v);
  }
}

// A tiled image that counts its open locks and can refuse its n-th lock for
// want of memory.
template <class Ops>
class TCountingImage final : public IOfflineImage {
 public:
  TCountingImage(int32_t channels, const VRect& bounds, VPoint tile)
      : IOfflineImage(channels, 1, bounds), image(channels, 1, bounds, tile.v, tile.h) {}
  uint32_t MemorySize() const override { return image.MemorySize(); }
  VPixelLock& Lock8(VPixelLock& lock, VRect& rect, bool allocate) override {
    Refuse();
    image.Lock8(lock, rect, allocate);
    ++open;
    return lock;
  }
  VPixelLock& Lock16(VPixelLock& lock, VRect& rect, bool allocate) override {
    Refuse();
    image.Lock16(lock, rect, allocate);
    ++open;
    return lock;
  }
  void Unlock8(const VRect& rect) override {
    --open;
    image.Unlock8(rect);
  }
  void Unlock16(const VRect& rect) override {
    --open;
    image.Unlock16(rect);
  }
  bool IsDeep() const override { return Ops::k16Bit; }
  VPoint TileSize() const override { return image.TileSize(); }

  void Refuse() {
    if (failAtLock >= 0 && locks++ == failAtLock) throw std::bad_alloc();
  }

  TBufferImageOf<Ops> image;
  int32_t open = 0;
  int32_t locks = 0;
  int32_t failAtLock = -1;
};

template <class D>
struct TDepthCase;
template <>
struct TDepthCase<TKeepDropDepth8> {
  using Ops = TDepthOps8;
  static constexpr int32_t kDepth = 8;
  static constexpr uint32_t kFull = 255;
  static TKeepDropOpHandle Acquire(IOfflineImage* r, IOfflineImage* s) { return AcquireKeepDropOp(r, s); }
  static int32_t Uses() { return KeepDropOpUseCount(); }
};
template <>
struct TDepthCase<TKeepDropDepth16> {
  using Ops = TDepthOps16;
  static constexpr int32_t kDepth = 16;
  static constexpr uint32_t kFull = 32768;
  static TSKeepDropOpHandle Acquire(IOfflineImage* r, IOfflineImage* s) { return AcquireSKeepDropOp(r, s); }
  static int32_t Uses() { return SKeepDropOpUseCount(); }
};

// 40 x 70 on 16 x 32 tiles: 3 x 3 cells, cut short at the right and bottom.
// The source holds two colours in halves; the reference colour is the left
// one, so the operator gives full opacity on the left and none on the right.
template <class D>
struct TKernelBench {
  using Ops = typename TDepthCase<D>::Ops;
  using Sample = typename D::Sample;
  using Buffer = TBufferImageOf<Ops>;
  static constexpr uint32_t kFull = TDepthCase<D>::kFull;
  const VRect bounds{0, 0, 40, 70};
  const VPoint tile{16, 32};

  TOpRun run{TDepthCase<D>::kDepth};
  TCountingImage<Ops> readBack{1, bounds, tile};
  TCountingImage<Ops> source{3, bounds, tile};
  TCountingImage<Ops> coverage{1, bounds, tile};

  TKernelBench() {
    keepdroptest::SetToolMode(kDualMode);
    std::mt19937 random(3);
    for (int32_t v = 0; v < 40; ++v)
      for (int32_t h = 0; h < 70; ++h) {
        Set(readBack, v, h, 0, Sample(random() % (kFull + 1)));
        for (int32_t c = 0; c < 3; ++c) Set(source, v, h, c, Sample(h < 35 ? kFull / 5 : kFull * 4 / 5));
      }
    const uint16_t left[4] = {uint16_t(kFull / 5), uint16_t(kFull / 5), uint16_t(kFull / 5), 0};
    ReferenceColour->AddPixel(left);
  }

  static void Set(TCountingImage<Ops>& image, int32_t v, int32_t h, int32_t c, Sample value) {
    TScopedPixelLock<Ops> lock(image.image, VRect{v, h, v + 1, h + 1}, true);
    static_cast<Sample*>(lock.Lock().data)[c] = value;
  }
  // Reads without allocating, so a tile without storage stays so.
  static Sample Get(IOfflineImage& image, int32_t v, int32_t h, int32_t c = 0) {
    try {
      TScopedPixelLock<Ops> lock(image, VRect{v, h, v + 1, h + 1}, false);
      return static_cast<const Sample*>(lock.Lock().data)[c];
    } catch (const XUnmapped& uniform) {
      return Sample(uniform.Value(c));
    }
  }
  int32_t OpenLocks() const { return readBack.open + source.open + coverage.open; }

  std::unique_ptr<Buffer> NewBuffer() const { return std::make_unique<Buffer>(1, 1, bounds, tile.v, tile.h); }
  std::unique_ptr<Buffer> Stroke() {
    auto out = NewBuffer();
    const auto op = TDepthCase<D>::Acquire(&readBack, &source);
    const TMagicKernelOf<D> parameters(op, &coverage, 1);
    TMagicKernelOf<D>::Run(*out, parameters);
    return out;
  }
  std::unique_ptr<Buffer> Whole() {
    auto out = NewBuffer();
    const auto op = TDepthCase<D>::Acquire(&readBack, &source);
    TMagicAreaKernelOf<D>::Run(*out, op);
    return out;
  }
};

template <class D>
void CheckStrokeAgainstWhole(const char* depth) {
  using B = TKernelBench<D>;
  using Sample = typename B::Sample;
  B bench;
  const auto whole = bench.Whole();
  // Coverage by tile: uniform 0, uniform full, uniform half, and one tile
  // stamped pixel by pixel.
  const uint32_t full = B::kFull;
  const Sample uniform[] = {0, Sample(full), Sample(full / 2)};
  for (int32_t i = 0; i < 3; ++i) bench.coverage.image.UnmapTile(VPoint{0, 32 * i}, &uniform[i]);
  for (int32_t v = 16; v < 32; ++v)
    for (int32_t h = 0; h < 32; ++h) B::Set(bench.coverage, v, h, 0, Sample((v * 37 + h * 11) % (full + 1)));
  const auto stroke = bench.Stroke();
  for (int32_t v = 0; v < 40; ++v)
    for (int32_t h = 0; h < 70; ++h) {
      const Sample old = B::Get(bench.readBack, v, h);
      const Sample value = Sample(B::Get(*whole, v, h) ^ old);
      const uint32_t m = B::Get(bench.coverage, v, h);
      const Sample want = D::kDeep ? BlendByCoverage16(old, value, m) : BlendByCoverage8(old, value, m);
      ASSERT_EQ(Sample(B::Get(*stroke, v, h) ^ old), want) << depth << " at " << v << "," << h << " m " << m;
    }
  // Where the coverage was 0 nothing changed, and the cells' tiles were freed.
  Sample zero = 1;
  EXPECT_TRUE(stroke->IsUniform(VRect{0, 0, 16, 32}, &zero)) << depth;
  EXPECT_EQ(zero, 0) << depth;
  EXPECT_EQ(bench.OpenLocks(), 0) << depth;
  EXPECT_EQ(TDepthCase<D>::Uses(), 0) << depth;
}

TEST(MagicKernels, StrokeBlendsTheWholeImageResultByCoverageIncludingUniformTiles) {
  CheckStrokeAgainstWhole<TKeepDropDepth8>("8-bit");
  CheckStrokeAgainstWhole<TKeepDropDepth16>("16-bit");
}

template <class D>
void CheckWholeAgainstOperator(const char* depth) {
  using B = TKernelBench<D>;
  using Sample = typename B::Sample;
  B bench;
  const auto whole = bench.Whole();
  // The operator asked pixel by pixel over one cell, its cursors moved as
  // the drives move them.
  auto op = TDepthCase<D>::Acquire(&bench.readBack, &bench.source);
  const VRect cell{16, 32, 32, 64};
  op.Op().Begin(cell);
  for (int32_t v = cell.top; v < cell.bottom; ++v) {
    for (int32_t h = cell.left; h < cell.right; ++h) {
      Sample colour[3], old = B::Get(bench.readBack, v, h), value = 0;
      for (int32_t c = 0; c < 3; ++c) colour[c] = B::Get(bench.source, v, h, c);
      op.Op().Apply(&value, &old, colour);
      op.Op().Next();
      ASSERT_EQ(Sample(B::Get(*whole, v, h) ^ old), value) << depth << " at " << v << "," << h;
    }
    op.Op().Advance(VPoint{1, -(cell.right - cell.left)});
  }
  op.Op().End(cell);
  // The two colours really give two results.
  EXPECT_NE(B::Get(*whole, 20, 10) ^ B::Get(bench.readBack, 20, 10),
            B::Get(*whole, 20, 60) ^ B::Get(bench.readBack, 20, 60))
      << depth;
}

TEST(MagicKernels, WholeImageDriveGivesTheOperatorsValueXorTheReadBack) {
  CheckWholeAgainstOperator<TKeepDropDepth8>("8-bit");
  CheckWholeAgainstOperator<TKeepDropDepth16>("16-bit");
}

TEST(MagicKernels, ZeroCoverageLeavesAnAllZeroBufferWithoutStorage) {
  TKernelBench<TKeepDropDepth8> bench;
  const auto stroke = bench.Stroke();
  EXPECT_EQ(stroke->MappedTiles(), 0);
  uint8_t value = 1;
  EXPECT_TRUE(stroke->IsUniform(bench.bounds, &value));
  EXPECT_EQ(value, 0);
}

template <class D>
void CheckTearDowns(const char* depth) {
  using B = TKernelBench<D>;
  struct Case {
    const char* name;
    bool stroke;
    int32_t failCoverage, failReadBack, failSource;
    bool cancel;
  } cases[] = {
      {"Esc after the first cell of a stroke", true, -1, -1, -1, true},
      {"Esc after the first cell of the whole image", false, -1, -1, -1, true},
      {"stroke mask lock fails", true, 0, -1, -1, false},
      {"read-back lock fails", true, -1, 0, -1, false},
      {"source lock fails in the second cell", true, -1, -1, 1, false},
      {"source lock fails, whole image", false, -1, -1, 0, false},
      // Set up on the calling thread while the earlier cells wait for the workers.
      {"read-back lock fails in the sixth cell of the whole image", false, -1, 5, -1, false},
  };
  // One thread, and several: a threaded pass must close the same way and
  // leave no thread behind.
  for (const int32_t threads : {1, 4}) {
    for (const Case& c : cases) {
      const int32_t previousThreads = SetPassWorkerCount(threads);
      B bench;
      // A mapped stroke mask, so its lock is a real one.
      for (int32_t v = 0; v < 40; ++v)
        for (int32_t h = 0; h < 70; ++h) B::Set(bench.coverage, v, h, 0, 7);
      bench.coverage.failAtLock = c.failCoverage;
      bench.readBack.failAtLock = c.failReadBack;
      bench.source.failAtLock = c.failSource;
      TEscPressed user;
      IProgressPlatform* previous = c.cancel ? SetProgressPlatform(&user) : nullptr;
      bool cancelled = false, refused = false;
      try {
        if (c.stroke)
          bench.Stroke();
        else
          bench.Whole();
      } catch (const XCancel&) {
        cancelled = true;
      } catch (const std::bad_alloc&) {
        refused = true;
      }
      if (c.cancel) SetProgressPlatform(previous);
      SetPassWorkerCount(previousThreads);
      const std::string name = std::string(depth) + ", " + std::to_string(threads) + " threads: " + c.name;
      EXPECT_EQ(cancelled, c.cancel) << name;
      EXPECT_EQ(refused, !c.cancel) << name;
      EXPECT_EQ(bench.OpenLocks(), 0) << name;
      EXPECT_EQ(TDepthCase<D>::Uses(), 0) << name;
      EXPECT_EQ(LiveWorkerThreads(), 0) << name;
      if (c.cancel) {
        EXPECT_GE(user.destroyed, 1) << name << ": the bar stays";
      }
    }
  }
}

TEST(MagicKernels, CancelAndFailedSetUpCloseEveryLockAndDropEveryOperatorUse) {
  CheckTearDowns<TKeepDropDepth8>("8-bit");
  CheckTearDowns<TKeepDropDepth16>("16-bit");
}

TEST(MagicKernels, WriteDeltaAndStepMoveOnTheCellsGrid) {
  TKernelBench<TKeepDropDepth8> bench;
  using B = TKernelBench<TKeepDropDepth8>;
  auto out = bench.NewBuffer();
  {
    const auto op = AcquireKeepDropOp(&bench.readBack, &bench.source);
    TMagicAreaKernel k(op, *out);
    const VRect cell{16, 32, 32, 64};
    TMagicAreaKernel::TTileGuard guard;
    k.BeginTile(cell, guard);
    const uint8_t* readBackStart = k.handle.readBackCursor.Bytes();
    const uint8_t* sourceStart = k.handle.sourceCursor.Bytes();
    // A scratch pixel equal to the read-back writes 0, another one the XOR.
    uint8_t same = B::Get(bench.readBack, 16, 32), other = uint8_t(same ^ 0x5A);
    k.WriteDelta(&same);
    EXPECT_EQ(*k.outputCursor.Bytes(), 0);
    k.WriteDelta(&other);
    EXPECT_EQ(*k.outputCursor.Bytes(), 0x5A);
    // One row of the cell along, then back to the start of the next row.
    for (int32_t i = 0; i < 32; ++i) k.Step(VPoint{0, 1});
    k.Step(VPoint{1, -32});
    EXPECT_EQ(k.outputCursor.Bytes(), k.tileStart.Bytes() + k.tileStart.rowStep);
    EXPECT_EQ(k.handle.readBackCursor.Bytes(), readBackStart + k.handle.readBackCursor.rowStep);
    EXPECT_EQ(k.handle.sourceCursor.Bytes(), sourceStart + k.handle.sourceCursor.rowStep);
    k.WriteDelta(&same);
    EXPECT_EQ(*k.outputCursor.Bytes(), B::Get(bench.readBack, 17, 32) ^ same);
  }
  // The guard tore the cell down, the record's end dropped its use.
  EXPECT_EQ(bench.OpenLocks(), 0);
  EXPECT_EQ(KeepDropOpUseCount(), 0);
  EXPECT_EQ(B::Get(*out, 16, 32), 0x5A);
}

TEST(MagicKernels, PixelStepUnderAUniformStrokeTileKeepsOrReplacesTheReadBack) {
  TKernelBench<TKeepDropDepth8> bench;
  auto out = bench.NewBuffer();
  const uint8_t full = 255;
  bench.coverage.image.UnmapTile(VPoint{16, 0}, &full);  // cell {16, 0, 32, 32} fully covered
  const auto op = AcquireKeepDropOp(&bench.readBack, &bench.source);
  const TMagicKernel parameters(op, &bench.coverage, 1);
  TMagicKernel k(parameters, *out);
  for (const VRect cell : {VRect{0, 0, 16, 32}, VRect{16, 0, 32, 32}}) {
    TMagicTileGuard<TMagicKernel> guard(cell, &k);
    k.outputCursor = k.tileStart = LockPixels8(*out, cell, true);
    k.BeginTile(cell);
    EXPECT_EQ(k.coverageCursor.data, &k.uniformCoverage) << "read through the record, steps 0";
    EXPECT_EQ(k.coverageCursor.columnStep + k.coverageCursor.rowStep, 0);
    uint8_t pixel = 0, value = 0;
    const uint8_t old = *k.handle.readBackCursor.Bytes();
    k.ApplyPixel(&pixel);
    k.handle.Op().Apply(&value, &old, k.handle.sourceCursor.Bytes());
    EXPECT_EQ(pixel, cell.top == 0 ? old : value) << cell.top;
    guard.Finish();
  }
  EXPECT_EQ(bench.OpenLocks(), 0);
}

TEST(MagicKernels, TheDrivesCopyTakesAndGivesBackOneOperatorUse) {
  TKernelBench<TKeepDropDepth16> bench;
  auto out = bench.NewBuffer();
  const auto op = AcquireSKeepDropOp(&bench.readBack, &bench.source);
  ASSERT_EQ(SKeepDropOpUseCount(), 1);
  {
    const TSMagicKernel parameters(op, &bench.coverage, 1);
    EXPECT_EQ(SKeepDropOpUseCount(), 2);
    const TSMagicKernel copy(parameters, *out);
    EXPECT_EQ(SKeepDropOpUseCount(), 3);
    EXPECT_EQ(copy.output, out.get());
    EXPECT_EQ(copy.handle.readBackCursor.data, nullptr);
  }
  EXPECT_EQ(SKeepDropOpUseCount(), 1);
}

}  // namespace
