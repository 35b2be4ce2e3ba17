/*
 * Checks how a pen packet becomes a pressure in percent, using in-memory tablet services in place
 * of a driver. A context record is first filled from the service's default context. Each packet
 * then names a cursor, whose settings are read into the record when the cursor changes, and the
 * pressure is scaled over either the whole axis or the part above the press mark. The fake counts
 * queries, refreshes and closes, so the tests can check when the service is asked as well as the
 * result. The rounding division that the scaling rests on has its own table.
 */
#include "core/framework/Tablet.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#endif

#include <climits>
#include <cstring>
#include <map>

namespace {

// One cursor as the fake reports it. By default it has no press button and a map that leaves each
// button at its own number, so a test sets only what differs.
struct TFakeCursor {
  uint8_t pressButton = kNoPressButton;
  bool hasMap = true;
  uint8_t map[32];
  uint32_t pressMark = 0;
  TFakeCursor() {
    for (int i = 0; i < 32; ++i) map[i] = uint8_t(i);
  }
};

// A tablet whose devices and cursors a test sets up, counting what is asked.
class TFakeTablet final : public ITabletService {
 public:
  // Zeroed, so a record made from it names device 0 unless a test says otherwise.
  TTabletContextRecord defaultContext{};
  std::map<uint32_t, TTabletAxis> axes;  // by device; a missing device has no axis
  std::map<uint32_t, TFakeCursor> cursors;
  uint32_t openDevice = 0;  // what Get reports for an open context
  std::map<uint32_t, int> cursorQueries;
  int gets = 0, closes = 0;

  // Returns the number of bytes written, or 0 with the output untouched when there is nothing to
  // report. Devices and cursors are numbered upward from their base category, so the number is
  // found by subtracting the base.
  uint32_t Info(uint32_t category, uint32_t index, void* out) override {
    if (category == kTabletDefaultContext && index == 0)
      return Copy(out, &defaultContext, sizeof defaultContext);
    // The upper bound is needed because cursor categories lie above the device ones and would
    // otherwise pass as devices with high numbers.
    if (category >= kTabletDevices && category < kTabletCursors && index == kDeviceNormalPressure) {
      auto a = axes.find(category - kTabletDevices);
      return a == axes.end() ? 0 : Copy(out, &a->second, sizeof a->second);
    }
    if (category >= kTabletCursors) {
      // Counted before the lookup, so questions about a cursor that does not exist are counted
      // too; the test with cursor 0 relies on that.
      ++cursorQueries[category - kTabletCursors];
      auto c = cursors.find(category - kTabletCursors);
      if (c == cursors.end()) return 0;
      if (index == kCursorPressButton) return Copy(out, &c->second.pressButton, 1);
      if (index == kCursorButtonMap && c->second.hasMap) return Copy(out, c->second.map, 32);
      if (index == kCursorPressMarks) {
        // The marks come as a pair, and the press mark is the second of them.
        const uint32_t marks[2] = {0, c->second.pressMark};
        return Copy(out, marks, sizeof marks);
      }
    }
    return 0;
  }
  int32_t Get(TabletContextHandle, TTabletContextRecord& record) override {
    ++gets;
    // Only the device changes, so a test can tell a refreshed record by its device.
    record.device = openDevice;
    return 1;
  }
  int32_t Close(TabletContextHandle) override { return ++closes, 1; }

 private:
  static uint32_t Copy(void* out, const void* value, uint32_t size) {
    std::memcpy(out, value, size);
    return size;
  }
};

// -1 is also a true quotient, as in -1 * 1 / 2, so the result alone does not tell a caller that
// the division was undefined.
TEST(TabletPressure, MulDivRoundsToNearestWithHalvesAwayFromZeroAndGivesMinusOneWhenUndefined) {
  struct Case {
    int32_t a, b, c, expected;
  };
  // The product is formed in 64 bits and only the quotient has to fit: 46341 * 46341 exceeds
  // INT_MAX, yet dividing by 46341 is fine. 100000 * 100000 / 3 is about 3.3 billion and gives -1,
  // while the same over 7 is 1428571428.57 and rounds up.
  const Case cases[] = {
      {0, 100, 7, 0},           {0, -5, 3, 0},
      {1, 1, 2, 1},             {-1, 1, 2, -1},
      {1, -1, 2, -1},           {1, 1, -2, -1},
      {-1, -1, 2, 1},           {-1, 1, -2, 1},
      {3, 1, 2, 2},             {5, 1, 4, 1},
      {7, 1, 4, 2},             {-7, 1, 4, -2},
      {2, 1, 3, 1},             {1, 1, 3, 0},
      {-1, 1, 3, 0},            {-2, 1, 3, -1},
      {461, 100, 923, 50},      {-100, 100, 1023, -10},
      {12, 100, 0, -1},         {0, 0, 0, -1},
      {INT_MAX, 2, 2, INT_MAX},  // the product needs 64 bits
      {INT_MAX, 2, 1, -1},      {-INT_MAX, 2, 1, -1},
      {100000, 100000, 3, -1},  {100000, 100000, 7, 1428571429},
      {46341, 46341, 46341, 46341},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MulDivRounded(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
#if defined(_WIN32)
    // On Windows the same table is run against the system function, so the expected values
    // themselves are checked there.
    EXPECT_EQ(MulDivRounded(c.a, c.b, c.c), MulDiv(c.a, c.b, c.c))
        << "system MulDiv differs for " << c.a << " * " << c.b << " / " << c.c;
#endif
  }
}

// One device: pressure axis 100..1123; cursor 1 a pen tip with press button 0
// and press mark 200; cursor 2 the same with button 1 mapped to 3; cursor 3 an
// eraser without a press button.
TFakeTablet PenTablet() {
  TFakeTablet t;
  t.axes[0] = {100, 1123, 0, 0};
  t.cursors[1].pressButton = 0;
  t.cursors[1].pressMark = 200;
  t.cursors[2].pressButton = 1;
  // Button 1 reports itself as bit 3, so a packet must have bit 3 set, not bit 1, to count as
  // pressed.
  t.cursors[2].map[1] = 3;
  t.cursors[2].pressMark = 200;
  // Creates cursor 3 with the default of no press button. Its press mark must then have no effect.
  t.cursors[3].pressMark = 200;
  return t;
}

// While the press button is held, the result is (pressure - 200) * 100 / 923, the span from the
// mark to the axis maximum: 661 gives 49.9, so 50, and 100 gives -10.8, so -11. Otherwise it is
// (pressure - 100) * 100 / 1023, so 200 gives 9.8, or 10. Pressures outside the span go below 0 or
// above 100, and the caller has to expect that.
TEST(TabletPressure, ScalesOverTheMarkWhilePressButtonIsHeldElseOverTheWholeAxisUnclamped) {
  struct Case {
    const char* name;
    uint32_t cursor, buttons, pressure;
    int32_t expected;
  };
  const Case cases[] = {
      {"held at the press mark", 1, 1, 200, 0},
      {"held at the axis maximum", 1, 1, 1123, 100},
      {"held halfway, rounded", 1, 1, 661, 50},
      {"held below the mark", 1, 1, 100, -11},
      {"not held at the axis minimum", 1, 0, 100, 0},
      {"not held at the axis maximum", 1, 0, 1123, 100},
      {"not held below the axis minimum", 1, 0, 0, -10},
      {"not held above the axis maximum", 1, 0, 2146, 200},
      {"other buttons only", 1, 0xFFFFFFFE, 200, 10},
      {"mapped press button held", 2, 1u << 3, 200, 0},
      {"unmapped bit of the press button", 2, 1u << 1, 200, 10},
      {"no press button, every button held", 3, 0xFFFFFFFF, 200, 10},
  };
  for (const Case& c : cases) {
    TFakeTablet tablet = PenTablet();
    // A new record for each case, because a record keeps the settings of the cursor it read last.
    TTabletContext record = InitTabletContext(tablet);
    EXPECT_EQ(GetTabletPressure(record, {c.cursor, c.buttons, 5, 6, c.pressure}, tablet),
              c.expected)
        << c.name;
  }
}

// In the mark case the axis maximum and the mark are both 1023, which leaves no span. A missing
// axis must be noticed as such: with the mark at 200 its zero limits would give a divisor of -200,
// and pressure 500 would come out as -150.
TEST(TabletPressure, ZeroRangesAndAMissingPressureAxisGiveMinusOne) {
  struct Case {
    const char* name;
    bool hasAxis;
    int32_t axisMin, axisMax;
    uint32_t pressMark, buttons;
  };
  const Case cases[] = {
      {"pressure range 0", true, 500, 500, 0, 0},
      {"mark range 0", true, 0, 1023, 1023, 1},
      {"no axis, not held", false, 0, 0, 0, 0},
      {"no axis, held with a press mark", false, 0, 0, 200, 1},
  };
  for (const Case& c : cases) {
    TFakeTablet tablet;
    if (c.hasAxis) tablet.axes[0] = {c.axisMin, c.axisMax, 0, 0};
    // The button is set in all cases, so the buttons word of the case alone decides which of the
    // two spans is used.
    tablet.cursors[1].pressButton = 0;
    tablet.cursors[1].pressMark = c.pressMark;
    TTabletContext record = InitTabletContext(tablet);
    for (uint32_t pressure : {0u, 500u, 1023u})
      EXPECT_EQ(GetTabletPressure(record, {1, c.buttons, 0, 0, pressure}, tablet), -1)
          << c.name << ", pressure " << pressure;
  }
}

// The record holds the settings of one cursor at a time. In the sequence 1, 1, 3, 3, 1 the tip is
// therefore read twice and the eraser once, because returning to the tip has to replace the
// eraser's settings.
TEST(TabletPressure, ReadsACursorsSettingsOnlyWhenThePacketComesFromAnotherCursor) {
  TFakeTablet tablet = PenTablet();
  TTabletContext record = InitTabletContext(tablet);
  // -1 means that no cursor has been read yet. The cursor field alone cannot say so, since it
  // starts at 0, which is a valid cursor.
  EXPECT_EQ(record.cursorRead, -1);
  // Tip, tip, eraser, eraser, tip: the tip's press button counts, the eraser
  // has none.
  const struct {
    uint32_t cursor;
    int32_t expected;
  } packets[] = {{1, 0}, {1, 0}, {3, 10}, {3, 10}, {1, 0}};
  for (const auto& p : packets)
    EXPECT_EQ(GetTabletPressure(record, {p.cursor, 1, 0, 0, 200}, tablet), p.expected);
  // Each read asks for the press button, the map and the marks.
  EXPECT_EQ(tablet.cursorQueries[1], 2 * 3);
  EXPECT_EQ(tablet.cursorQueries[3], 1 * 3);
  EXPECT_EQ(record.cursor, 1u);
  EXPECT_EQ(record.cursorRead, 1);
  EXPECT_EQ(tablet.gets, 0) << "a record without a context refreshes nothing";

  // Cursor 0 is a cursor too: the first packet of a record reads it.
  TTabletContext fresh = InitTabletContext(tablet);
  GetTabletPressure(fresh, {0, 0, 0, 0, 0}, tablet);
  EXPECT_EQ(tablet.cursorQueries[0], 3);
}

// Device 2 has the axis 0..200, so pressure 50 is 25 percent. Had the record kept device 0 with
// its axis 100..1123, the result would be -5.
TEST(TabletPressure, AnOpenContextIsRefreshedSoItsDevicesAxisScales) {
  TFakeTablet tablet = PenTablet();
  tablet.axes[2] = {0, 200, 0, 0};
  tablet.openDevice = 2;
  TTabletContext record = InitTabletContext(tablet);
  // Any non-null handle marks the record as open; the fake never looks at it.
  record.handle = &tablet;
  EXPECT_EQ(GetTabletPressure(record, {1, 0, 0, 0, 50}, tablet), 25);
  EXPECT_EQ(tablet.gets, 1);
  EXPECT_EQ(record.context.device, 2u);

  CloseTabletContext(record, tablet);
  // The first close clears the handle, which is what keeps the second from reaching the service.
  CloseTabletContext(record, tablet);
  EXPECT_EQ(tablet.closes, 1) << "a closed record holds no context";
  EXPECT_EQ(record.handle, nullptr);
}

// Behaves like a system without a tablet: it answers 0 to everything and leaves the output records
// as they were.
class TAbsentTablet final : public ITabletService {
 public:
  uint32_t Info(uint32_t, uint32_t, void*) override { return 0; }
  int32_t Get(TabletContextHandle, TTabletContextRecord&) override { return 0; }
  int32_t Close(TabletContextHandle) override { return 0; }
};

// Options, packet data and packet mode are overwritten whatever the default context says, while
// its name, device and extents are kept. With the absent service nothing is written, so those
// fields have to read as empty and zero, which requires the record to be cleared first.
TEST(TabletPressure, ARecordReadsTheDefaultContextAndAsksForOurPacketsWithoutATabletToo) {
  TFakeTablet tablet;
  TAbsentTablet absent;
  std::strcpy(tablet.defaultContext.name, "default");
  tablet.defaultContext.device = 4;
  tablet.defaultContext.options = 1;
  // These two differ from what the record must end up with, so the test fails if the defaults are
  // merely copied.
  tablet.defaultContext.packetData = 0x5FF;
  tablet.defaultContext.packetMode = 0x400;
  tablet.defaultContext.outExtentX = 1000;
  for (ITabletService* service : {static_cast<ITabletService*>(&tablet), static_cast<ITabletService*>(&absent)}) {
    const bool fake = service == &tablet;
    TTabletContext record = InitTabletContext(*service);
    EXPECT_EQ(record.handle, nullptr);
    EXPECT_EQ(record.cursor, 0u);
    EXPECT_EQ(record.cursorRead, -1);
    EXPECT_EQ(record.context.options, uint32_t(kContextMessages));
    EXPECT_EQ(record.context.packetData, 0x5E0u);
    EXPECT_EQ(record.context.packetMode, 0u);
    EXPECT_STREQ(record.context.name, fake ? "default" : "");
    EXPECT_EQ(record.context.device, fake ? 4u : 0u);
    EXPECT_EQ(record.context.outExtentX, fake ? 1000 : 0);
  }
}

}  // namespace
