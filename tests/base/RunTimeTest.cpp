/*
 * Exercises the start and stop cycle that owns the lifetime of static objects, and the emergency
 * memory reserve. Objects built through TStatic and functions given to AtStop stay registered with
 * the process-wide TRunTime until Stop runs them, so the tests pair Start with Stop and then look
 * at counters or an order string.
 */
#include "base/RunTime.h"
#include "module/PlugInEntry.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct TThrowsOnConstruction {
  static int32_t destructions;
  TThrowsOnConstruction() { throw std::runtime_error("construction failed"); }
  ~TThrowsOnConstruction() { ++destructions; }
};
int32_t TThrowsOnConstruction::destructions = 0;

struct TCounted {
  static int32_t live;
  TCounted() { ++live; }
  ~TCounted() { --live; }
};
int32_t TCounted::live = 0;

// Static, as the system's own: their destructions stay registered until a stop.
TStatic<TThrowsOnConstruction> gFailing;
TStatic<TCounted> gCounted;

TEST(RunTime, AFailedConstructionLeavesNothingToDestroyAtStop) {
  TRunTime::Start();
  EXPECT_THROW(gFailing.Construct(), std::runtime_error);
  EXPECT_FALSE(gFailing.Live());
  gCounted.Construct();
  EXPECT_EQ(TCounted::live, 1);
  TRunTime::Stop();
  // The constructor threw, so no object exists and running its destructor at the stop would be an
  // error.
  EXPECT_EQ(TThrowsOnConstruction::destructions, 0);
  EXPECT_EQ(TCounted::live, 0);
  EXPECT_FALSE(gCounted.Live());
}

TEST(RunTime, DestructionsRunNewestFirstAndOnlyOnce) {
  std::string order;
  TRunTime::Start();
  TRunTime::AtStop([&] { order += "a"; });
  TRunTime::AtStop([&] { order += "b"; });
  TRunTime::Stop();
  // The second stop finds an empty list; otherwise order would read "baba".
  TRunTime::Stop();
  EXPECT_EQ(order, "ba");
}

TEST(RunTime, ReserveComesBackAfterAScopeThatThrows) {
  AllocateEmergencyReserve();
  try {
    TReserveReleased released;
    EXPECT_EQ(EmergencyReserveSize(), 0u);
    throw std::runtime_error("box failed");
  } catch (const std::runtime_error&) {
  }
  // Unwinding destroys released before the handler runs, so the full 128 * 1024 bytes are already
  // back here.
  EXPECT_EQ(EmergencyReserveSize(), 131072u);
  FreeEmergencyReserve();
}

}  // namespace
