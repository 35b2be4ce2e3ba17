#include "core/framework/Cursor.h"
#include "core/framework/win/Cursors.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>
#include <vector>

namespace {

struct Row {
  int32_t id, hotX, hotY;
};
const Row kRows[] = {
#define TESSARY_CURSOR(id, x, y) {id, x, y},
#include "resources/CursorRows.inc"
#undef TESSARY_CURSOR
};

std::string MaskAndColourBits(const ICONINFO& info) {
  std::string out;
  for (HBITMAP b : {info.hbmMask, info.hbmColor}) {
    if (!b) continue;
    BITMAP bm{};
    GetObjectW(b, sizeof bm, &bm);
    std::string bits(size_t(bm.bmWidthBytes) * bm.bmHeight, '\0');
    GetBitmapBits(b, LONG(bits.size()), bits.data());
    out += bits;
  }
  return out;
}

TEST(Cursors, EveryModuleCursorLoadsWithItsHotSpotAndItsOwnImage) {
  // The ids that tools and modes name, beyond the rows themselves.
  for (int32_t id : {3200, 3201, 3260, 3261, 3262, 3270, 3301, 3302, 3340, 3342, 3343, 3350, 3351,
                     3352, 3315, 3320, 3515, 3375, 3376})
    EXPECT_NE(LoadCursorById(id), nullptr) << "cursor " << id;
  std::set<std::string> images;
  for (const Row& r : kRows) {
    HCURSOR c = LoadCursorById(r.id);
    ASSERT_NE(c, nullptr) << "cursor " << r.id;
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(c, &info)) << "cursor " << r.id;
    EXPECT_FALSE(info.fIcon) << "cursor " << r.id;
    EXPECT_EQ(int32_t(info.xHotspot), r.hotX) << "cursor " << r.id;
    EXPECT_EQ(int32_t(info.yHotspot), r.hotY) << "cursor " << r.id;
    EXPECT_TRUE(images.insert(MaskAndColourBits(info)).second) << "cursor " << r.id << " repeats an image";
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
  }
}

TEST(Cursors, SystemIdsComeFromTheSystem) {
  for (int32_t id : {32512, 32513, 32514, 32515, 32516, 32640, 32641, 32642, 32643, 32644, 32645,
                     32646, 32648, 32650, 32651}) {
    EXPECT_TRUE(IsSystemCursorId(id)) << id;
    EXPECT_EQ(LoadCursorById(id), LoadCursorW(nullptr, MAKEINTRESOURCEW(id))) << id;
  }
  EXPECT_FALSE(IsSystemCursorId(3270));
  EXPECT_EQ(LoadCursorById(9999), nullptr);
}

TEST(Cursors, UpdateCursorShowsTheCursorNamedByCursorId) {
  struct Case {
    int32_t id;
    HCURSOR shown;
  } cases[] = {
      {kWaitCursor, LoadCursorW(nullptr, MAKEINTRESOURCEW(32514))},
      {3270, LoadCursorById(3270)},
      {3200, LoadCursorById(3200)},
      {kArrowCursor, LoadCursorW(nullptr, MAKEINTRESOURCEW(32512))},
      {9999, LoadCursorW(nullptr, MAKEINTRESOURCEW(32512))},  // no such cursor: the arrow, not a stale one
  };
  for (const Case& c : cases) {
    SetCursor(nullptr);
    CursorId = c.id;
    UpdateCursor();
    EXPECT_EQ(GetCursor(), c.shown) << "cursor " << c.id;
    EXPECT_EQ(CursorId, c.id) << "UpdateCursor keeps the id";
  }
  CursorId = kArrowCursor;
}

}  // namespace
