/*
 * Checks cursor loading by id, for the module's own resources and for the system's, and then that
 * UpdateCursor shows the cursor that CursorId names. The expected ids and hot spots come from a
 * shared row list. Cursors are compared by hot spot and pixels, since two handles can differ and
 * still show the same image. CursorId is global, so the test that changes it puts it back.
 */
#include "core/framework/Cursor.h"
#include "core/framework/win/Cursors.h"
#include "module/PlugInEntry.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>
#include <vector>

namespace {

struct Row {
  int32_t id, hotX, hotY;
};
// The macro turns each line of the included list into one Row, so a cursor added there is tested
// without a change here.
const Row kRows[] = {
#define TESSARY_CURSOR(id, x, y) {id, x, y},
#include "resources/CursorRows.inc"
#undef TESSARY_CURSOR
};

std::string MaskAndColourBits(const ICONINFO& info) {
  std::string out;
  for (HBITMAP b : {info.hbmMask, info.hbmColor}) {
    // A monochrome cursor has no colour bitmap; its mask then holds both parts, one above the
    // other, so the mask's bits are enough.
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
    // insert reports false when an equal image is already in the set, which catches two ids that
    // load the same picture.
    EXPECT_TRUE(images.insert(MaskAndColourBits(info)).second) << "cursor " << r.id << " repeats an image";
    // GetIconInfo makes new bitmaps for each call and leaves them to the caller to delete.
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
  }
}

TEST(Cursors, SystemIdsComeFromTheSystem) {
  for (int32_t id : {32512, 32513, 32514, 32515, 32516, 32640, 32641, 32642, 32643, 32644, 32645,
                     32646, 32648, 32650, 32651}) {
    EXPECT_TRUE(IsSystemCursorId(id)) << id;
    // Comparing handles is enough here because system cursors are shared: each load of one id
    // gives the same handle.
    EXPECT_EQ(LoadCursorById(id), LoadCursorW(nullptr, MAKEINTRESOURCEW(id))) << id;
  }
  EXPECT_FALSE(IsSystemCursorId(3270));
  EXPECT_EQ(LoadCursorById(9999), nullptr);
}

// A cursor told by its hot spot and image, not by the code that loads it.
std::string Identity(HCURSOR c) {
  ICONINFO info{};
  // A null or unreadable cursor gets a name of its own, so it compares unequal to any real one.
  if (!c || !GetIconInfo(c, &info)) return "none";
  std::string id = std::to_string(info.xHotspot) + "," + std::to_string(info.yHotspot) + ":" +
                   MaskAndColourBits(info);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  return id;
}

// The module's cursor resource, loaded as a fresh copy through the image
// loader rather than the cursor loader under test.
std::string ModuleCursorIdentity(int32_t id) {
  // Loaded without LR_SHARED, the copy belongs to this function and has to be destroyed below.
  // LR_DEFAULTSIZE with zero sizes asks for the system's cursor size, the one LoadCursor uses.
  HANDLE h = LoadImageW(static_cast<HINSTANCE>(ModuleHandle), MAKEINTRESOURCEW(id), IMAGE_CURSOR, 0, 0,
                        LR_DEFAULTSIZE);
  std::string identity = Identity(static_cast<HCURSOR>(h));
  if (h) DestroyCursor(static_cast<HCURSOR>(h));
  return identity;
}

TEST(Cursors, UpdateCursorShowsTheCursorNamedByCursorId) {
  const std::string arrow = Identity(LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)));
  struct Case {
    int32_t id;
    std::string shown;
  } cases[] = {
      {kWaitCursor, Identity(LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)))},
      {3270, ModuleCursorIdentity(3270)},
      {3200, ModuleCursorIdentity(3200)},
      {kArrowCursor, arrow},
      {9999, arrow},  // no such cursor: the arrow, not a stale one
  };
  // Without these two checks, resources that failed to load would all read "none" and the cases
  // below could agree for the wrong reason.
  ASSERT_NE(cases[1].shown, cases[2].shown);
  ASSERT_NE(cases[1].shown, "none");
  for (const Case& c : cases) {
    // Clears the cursor first, so an UpdateCursor that did nothing would leave none and fail, even
    // where two cases in a row expect the arrow.
    SetCursor(nullptr);
    CursorId = c.id;
    UpdateCursor();
    EXPECT_EQ(Identity(GetCursor()), c.shown) << "cursor " << c.id;
    EXPECT_EQ(CursorId, c.id) << "UpdateCursor keeps the id";
  }
  // Restores the global for whatever test runs next in this process.
  CursorId = kArrowCursor;
}

}  // namespace
