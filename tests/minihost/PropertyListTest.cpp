// The module's property lists as the resource generator writes them, read
// back the way a host reads them.
#include "minihost/PropertyList.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

std::vector<uint8_t> ReadFile(const std::string& name) {
  std::string path = std::string(TESSARY_GEN_DIR) + "/" + name;
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  int c;
  while ((c = std::fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
  std::fclose(f);
  return bytes;
}

TEST(PropertyLists, DescribeTheThreePlugIns) {
  struct Case {
    const char* file;
    const char* kind;
    const char* name;
    const char* entry;
    int32_t termId;
    bool duotone;
    bool enableRule;
  } cases[] = {
      {"pipl_filter.bin", "8BFM", "Tessary 4.1...", "TESSARYFILTER", 16000, true, true},
      {"pipl_select.bin", "8BSM", "Tessary 4.1 Select...", "TESSARYSELECTION", 16001, false, false},
      {"pipl_workpath.bin", "8BSM", "Tessary 4.1 Make Work Path...", "MAKEWORKPATHSELECTION", 16002,
       false, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = ReadFile(c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    minihost::TPlugInInfo info;
    std::string error;
    ASSERT_TRUE(minihost::ParsePropertyList(bytes.data(), bytes.size(), info, error)) << error;
    uint32_t kind = (uint32_t(uint8_t(c.kind[0])) << 24) | (uint32_t(uint8_t(c.kind[1])) << 16) |
                    (uint32_t(uint8_t(c.kind[2])) << 8) | uint32_t(uint8_t(c.kind[3]));
    EXPECT_EQ(info.kind, kind) << c.file;
    EXPECT_EQ(info.name, c.name);
    EXPECT_EQ(info.category, "Quorvel");
    EXPECT_EQ(info.entryPoint, c.entry);
    EXPECT_TRUE(info.hasTerminology);
    EXPECT_EQ(info.terminologyClass, uint32_t('vq40'));
    EXPECT_EQ(info.terminologyEvent, uint32_t('vq40'));
    EXPECT_EQ(info.terminologyId, c.termId);
    for (int m : {1, 3, 4, 9, 10, 11, 12, 13}) EXPECT_TRUE(info.SupportsMode(m)) << c.file << m;
    for (int m : {0, 2, 5, 6, 7}) EXPECT_FALSE(info.SupportsMode(m)) << c.file << m;
    EXPECT_EQ(info.SupportsMode(8), c.duotone) << c.file;
    if (c.enableRule) {
      EXPECT_EQ(info.enableRule, "PSHOP_ImageDepth == 16 ||PSHOP_ImageDepth == 8");
      EXPECT_EQ(info.filterCaseInfo.size(), 28u);
    } else {
      EXPECT_TRUE(info.enableRule.empty());
    }
  }
}

TEST(PropertyLists, DamagedListsAreRefusedWithAReason) {
  std::vector<uint8_t> good = ReadFile("pipl_filter.bin");
  ASSERT_GT(good.size(), 40u);
  minihost::TPlugInInfo info;
  std::string error;
  for (size_t cut : {size_t(0), size_t(9), size_t(20), good.size() - 1}) {
    std::vector<uint8_t> b(good.begin(), good.begin() + long(cut));
    EXPECT_FALSE(minihost::ParsePropertyList(b.data(), b.size(), info, error)) << "cut " << cut;
    EXPECT_FALSE(error.empty());
  }
  std::vector<uint8_t> bad = good;
  bad[0] = 2;
  EXPECT_FALSE(minihost::ParsePropertyList(bad.data(), bad.size(), info, error));
  bad = good;
  bad[10 + 12] = 0xFF;  // first property's length far past the end
  bad[10 + 15] = 0x7F;
  EXPECT_FALSE(minihost::ParsePropertyList(bad.data(), bad.size(), info, error));
}

}  // namespace
