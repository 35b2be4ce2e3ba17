// The module's property lists as the resource generator writes them, read
// back the way a host reads them.
#include "minihost/PropertyList.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

// A file that cannot be opened gives an empty vector, the same as an empty file, so callers test
// the size before they parse.
std::vector<uint8_t> ReadFile(const std::string& name) {
  std::string path = std::string(TESSARY_GEN_DIR) + "/" + name;
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  // An int, because fgetc returns EOF outside the range of a byte; in a char, a data byte of 0xFF
  // could be taken for the end.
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
    const char* scope;
    bool duotone;
    bool enableRule;
  } cases[] = {
      {"pipl_filter.bin", "8BFM", "Tessary 4.1...", "TESSARYFILTER", 16000, "Tessary 4.1 Filter",
       true, true},
      {"pipl_select.bin", "8BSM", "Tessary 4.1 Select...", "TESSARYSELECTION", 16001,
       "Tessary 4.1 Select", false, false},
      {"pipl_workpath.bin", "8BSM", "Tessary 4.1 Make Work Path...", "MAKEWORKPATHSELECTION", 16002,
       "Tessary 4.1 Make Work Path", false, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = ReadFile(c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    minihost::TPlugInInfo info;
    std::string error;
    ASSERT_TRUE(minihost::ParsePropertyList(bytes.data(), bytes.size(), info, error)) << error;
    // The first letter goes into the top byte, so "8BFM" becomes 0x3842464D. Each char passes
    // through uint8_t first, or a negative one would spread its sign over the higher bytes.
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
    EXPECT_EQ(info.scope, c.scope);
    for (int m : {1, 3, 4, 9, 10, 11, 12, 13}) EXPECT_TRUE(info.SupportsMode(m)) << c.file << m;
    for (int m : {0, 2, 5, 6, 7}) EXPECT_FALSE(info.SupportsMode(m)) << c.file << m;
    // Mode 8 is the one mode whose answer differs between the lists: the filter takes it, the two
    // selection modules do not.
    EXPECT_EQ(info.SupportsMode(8), c.duotone) << c.file;
    if (c.enableRule) {
      EXPECT_EQ(info.enableRule, "PSHOP_ImageDepth == 16 ||PSHOP_ImageDepth == 8");
      // Seven cases of four bytes each.
      EXPECT_EQ(info.filterCaseInfo.size(), 28u);
      // Every case: the data as it stands both ways, and the host copies the
      // source into the destination, since the result goes through the ports.
      ASSERT_EQ(info.filterCases.size(), 7u);
      for (const minihost::TFilterCase& fc : info.filterCases) {
        EXPECT_EQ(fc.inputHandling, 1);
        EXPECT_EQ(fc.outputHandling, 1);
        EXPECT_TRUE(fc.copiesSource);
        EXPECT_EQ(fc.otherFlags, 0);
      }
    } else {
      EXPECT_TRUE(info.enableRule.empty());
    }
  }
}

// A list as another module would write it: each length the data's own, the
// data padded to 4, and a terminology record in the published layout.
struct TListBytes {
  // The 10-byte header. The count of properties sits in byte 6, starts at 0 and is raised by each
  // call of Property, so the header agrees with the contents at any moment.
  std::vector<uint8_t> b{1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  void Le32(uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  }
  // Writes 16 bytes before the data: signature, key, a zero and the length. The length leaves the
  // padding out, so a reader has to round up by itself to find the next property.
  void Property(uint32_t key, const std::vector<uint8_t>& data) {
    Le32('8BIM');
    Le32(key);
    Le32(0);
    Le32(uint32_t(data.size()));
    // Entries start at offset 10, and 10 % 4 is 2, so that remainder marks a boundary. In the list
    // below, 'kind' ends at 30; 'wx86' adds 16 + 5 and reaches 51, and three zeros bring it to 54.
    b.insert(b.end(), data.begin(), data.end());
    while (b.size() % 4 != 2) b.push_back(0);  // the header is 10 bytes
    ++b[6];
  }
};

TEST(PropertyLists, HandMadeListReadsThroughPaddingAndTheTerminologyLayout) {
  TListBytes list;
  list.Property('kind', {'M', 'F', 'B', '8'});
  list.Property('wx86', {'E', 'N', 'T', 0, 0});  // 5 bytes, 3 of padding
  // After the leading 1 come the class and the event, each stored low byte first: '0', '4', 'q',
  // 'v' reads as 'vq40'. The scope follows the id and ends at its zero byte.
  std::vector<uint8_t> hstm = {1, 0, 0, 0, '0', '4', 'q', 'v', 'P', 'I', 'Q', 'X',
                               0x85, 0x3E};  // id 16005, 16 bits
  for (char ch : std::string("Scope")) hstm.push_back(uint8_t(ch));
  hstm.push_back(0);
  list.Property('hstm', hstm);  // 20 bytes, no padding
  // The text starts with its length, 3, and has no closing zero.
  list.Property('catg', {3, 'Q', 'r', 'v'});
  // Three cases of four bytes: input handling, output handling, flags and an unused-here fourth
  // byte. A clear lowest flag bit means the source is copied, so 0 and 0x0A copy and 1 does not;
  // 0x0A also comes back as the other flags.
  list.Property('fici', {1, 1, 0, 0, 2, 3, 1, 0, 1, 1, 0x0A, 0});
  minihost::TPlugInInfo info;
  std::string error;
  ASSERT_TRUE(minihost::ParsePropertyList(list.b.data(), list.b.size(), info, error)) << error;
  EXPECT_EQ(info.kind, uint32_t('8BFM'));
  EXPECT_EQ(info.entryPoint, "ENT");
  EXPECT_EQ(info.terminologyClass, uint32_t('vq40'));
  EXPECT_EQ(info.terminologyEvent, uint32_t('XQIP'));
  EXPECT_EQ(info.terminologyId, 16005);
  EXPECT_EQ(info.scope, "Scope");
  EXPECT_EQ(info.category, "Qrv");
  ASSERT_EQ(info.filterCases.size(), 3u);
  EXPECT_TRUE(info.filterCases[0].copiesSource);
  EXPECT_EQ(info.filterCases[1].inputHandling, 2);
  EXPECT_EQ(info.filterCases[1].outputHandling, 3);
  EXPECT_FALSE(info.filterCases[1].copiesSource);
  EXPECT_TRUE(info.filterCases[2].copiesSource);
  EXPECT_EQ(info.filterCases[2].otherFlags, 0x0A);

  // Padding the list does not have is a damaged list, not a shorter one.
  TListBytes cut;
  cut.Property('kind', {'M', 'F', 'B', '8'});
  cut.Property('wx86', {'E', 'N', 'T', 0, 0});
  // Drops one of the three padding zeros. All five data bytes are still there, so only the check
  // of the padding can refuse this list.
  cut.b.resize(cut.b.size() - 1);
  EXPECT_FALSE(minihost::ParsePropertyList(cut.b.data(), cut.b.size(), info, error));
  EXPECT_EQ(error, "property padding cut short");
}

TEST(PropertyLists, DamagedListsAreRefusedWithAReason) {
  std::vector<uint8_t> good = ReadFile("pipl_filter.bin");
  // Keeps every cut and every patched byte below inside the data; the furthest fixed offset is 25.
  ASSERT_GT(good.size(), 40u);
  minihost::TPlugInInfo info;
  std::string error;
  // Nothing at all, one byte short of the header, a stop inside the first property's own 16 bytes
  // (10 to 25), and the loss of the very last byte.
  for (size_t cut : {size_t(0), size_t(9), size_t(20), good.size() - 1}) {
    std::vector<uint8_t> b(good.begin(), good.begin() + long(cut));
    EXPECT_FALSE(minihost::ParsePropertyList(b.data(), b.size(), info, error)) << "cut " << cut;
    EXPECT_FALSE(error.empty());
  }
  std::vector<uint8_t> bad = good;
  bad[0] = 2;
  EXPECT_FALSE(minihost::ParsePropertyList(bad.data(), bad.size(), info, error));
  bad = good;
  // The length is at offset 12 of the property, low byte first. Setting its top byte to 0x7F makes
  // it huge yet still positive as a signed number, so a test for negative lengths would not catch
  // it, and adding it to an offset could overflow 32 bits.
  bad[10 + 12] = 0xFF;  // first property's length far past the end
  bad[10 + 15] = 0x7F;
  EXPECT_FALSE(minihost::ParsePropertyList(bad.data(), bad.size(), info, error));
}

}  // namespace
