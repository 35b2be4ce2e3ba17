/*
 * Checks how failure codes and exceptions turn into exception types, system error codes and
 * message texts. Host codes go through CheckHostResult and suite codes through CheckSuiteError,
 * and the thrown type, code and text are compared with tables. The report tests run one stage
 * later: they hand exceptions to the reporting functions and read back the boxes that a TBoxWatch
 * recorded. The expected texts are resource strings, so the string lookup is tested here too.
 */
#include "base/HostErrors.h"
#include "core/framework/Messages.h"
#include "base/RunTime.h"
#include "tests/support/Boxes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace {

// What CheckHostResult throws for a code, as a small tag.
std::string Thrown(int16_t code, int32_t* osCode) {
  // Just the two handlers with a code write osCode. For success and bad_alloc it keeps the
  // caller's 0, which is why those rows expect 0. An exception of another type leaves this
  // function and fails the test.
  try {
    CheckHostResult(code);
    return "nothing";
  } catch (const XCancel& e) {
    *osCode = e.Code();
    return "XCancel";
  } catch (const XPlugInError& e) {
    *osCode = e.Code();
    return "XPlugInError";
  } catch (const std::bad_alloc&) {
    return "bad_alloc";
  }
}

// The code an exception carries is the system's, not the host's: -43 comes out as 2. -999 and 1
// have no translation and keep their own number, and the 1 shows that a positive result counts as
// a failure too.
TEST(HostResults, MapThroughTheTableToTheirExceptions) {
  struct Case {
    int16_t host;
    const char* thrown;
    int32_t os;
  } cases[] = {
      {0, "nothing", 0},          {-128, "XCancel", 1223},    {-108, "bad_alloc", 0},
      {-19, "XPlugInError", 30},  {-20, "XPlugInError", 29},  {-23, "XPlugInError", 110},
      {-34, "XPlugInError", 39},  {-36, "XPlugInError", 1117}, {-43, "XPlugInError", 2},
      {-45, "XPlugInError", 6009}, {-46, "XPlugInError", 108}, {-50, "XPlugInError", 87},
      {-109, "XPlugInError", 6},  {-999, "XPlugInError", -999}, {1, "XPlugInError", 1},
  };
  for (const Case& c : cases) {
    int32_t os = 0;
    EXPECT_EQ(Thrown(c.host, &os), c.thrown) << "host code " << c.host;
    EXPECT_EQ(os, c.os) << "host code " << c.host;
  }
}

TEST(HostResults, PlugInErrorMapsMemoryFullWhenBuiltDirectly) {
  // CheckHostResult answers -108 with bad_alloc, so code 8 appears just when the exception is
  // built by hand.
  EXPECT_EQ(XPlugInError(-108).Code(), 8);
  EXPECT_EQ(XPlugInError(-128).Code(), 1223);
  XPlugInError copy(XPlugInError(-50));
  EXPECT_EQ(copy.Code(), 87);
}

TEST(SuiteErrors, BecomeSuiteExceptionsWithTheirTexts) {
  EXPECT_NO_THROW(CheckSuiteError(0));
  EXPECT_THROW(CheckSuiteError(-148), suites::bad_alloc);
  EXPECT_THROW(CheckSuiteError(-148), std::bad_alloc);  // an allocation handler catches it too
  // Both spellings end as the same exception carrying 'stop', so a handler needs to compare with
  // one value.
  for (int32_t stop : {int32_t('stop'), int32_t('STOP')}) {
    try {
      CheckSuiteError(stop);
      ADD_FAILURE() << "no exception";
    } catch (const suites::user_canceled& e) {
      EXPECT_STREQ(e.what(), "User canceled");
      EXPECT_EQ(e.Code(), int32_t('stop'));
    }
  }
  struct Case {
    int32_t code;
    // An unlisted code such as 12345 gets the fallback text but keeps its number in Code().
    const char* text;
  } cases[] = {{'!IMP', "Suite is unimplemented"}, {'BkRg', "Block size out of range"},
               {'Parm', "Bad parameter"},          {'fbar', "Logic error"},
               {'intr', "Operation interrupted"},  {12345, "Unknown suite error"}};
  for (const Case& c : cases) {
    try {
      CheckSuiteError(c.code);
      ADD_FAILURE() << "no exception for " << c.code;
    } catch (const suites::generic_exception& e) {
      EXPECT_STREQ(e.what(), c.text);
      EXPECT_EQ(e.Code(), c.code);
    }
  }
}

TEST(Reports, AllocationFailuresShowTheOutOfMemoryTextByTypeOrText) {
  TBoxWatch boxes;
  const std::string oom = LoadResString(15003, 0);
  // Were the row missing, oom would be empty and the comparisons below could match boxes without
  // text.
  ASSERT_FALSE(oom.empty());
  ReportException(std::bad_alloc(), kMessageWarning);
  ReportException(suites::bad_alloc(), kMessageWarning);
  ReportException(std::runtime_error("bad allocation"), kMessageWarning);
  ReportException(std::runtime_error("std::bad_alloc"), kMessageWarning);
  ReportException(std::runtime_error("plain failure"), kMessageInformation);
  ReportUnknownException();
  std::vector<TShownBox> shown = boxes.Take();
  for (const TShownBox& b : shown) std::printf("box %d: %s\n", int(b.kind), b.text.c_str());
  // Stops the test here on a wrong count, since the indexing below needs all six entries.
  ASSERT_EQ(shown.size(), 6u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(shown[i].text, oom) << "report " << i;
    EXPECT_EQ(shown[i].kind, kMessageWarning) << "report " << i;
  }
  EXPECT_EQ(shown[4].text, "plain failure");
  EXPECT_EQ(shown[4].kind, kMessageInformation);
  // An unknown exception has no text of its own, so its box shows row 15002.
  EXPECT_EQ(shown[5].text, LoadResString(15002, 0));
  EXPECT_EQ(shown[5].kind, kMessageInformation);
  TRunTime::Stop();
}

TEST(Strings, MissingRowIsEmptyAndRowsAreCutAt255) {
  EXPECT_EQ(LoadResString(9999, 0), "");
  // A row of 300 characters (the test programs' own) comes back cut to 255.
  const std::string cut = LoadResString(30999, 0);
  // The row is made of four-character groups that name their own offset, so the last seven
  // characters, "248-252", fill positions 248 to 254 and prove that the cut falls after exactly
  // 255.
  EXPECT_EQ(cut.size(), 255u);
  EXPECT_EQ(cut.substr(0, 8), "000-004-");
  EXPECT_EQ(cut.substr(248), "248-252");
  // The two arguments are added to find the row: 1000 + 31 is row 1031.
  EXPECT_EQ(LoadResString(1000, 31), LoadResString(1031, 0));
  EXPECT_EQ(LoadResString(1031, 0), "Tessary 4.0");
  EXPECT_EQ(LoadResString(21, 0), "Tessary Workspace (*.tsw)|*.tsw||");
}

TEST(Strings, RowsReadAsTheResourceScriptSpellsThem) {
  // A doubled quote is one quote, escapes are the characters they name.
  EXPECT_NE(LoadResString(1102, 0).find("the folder \"Tessary 4.0\" in your"), std::string::npos)
      << LoadResString(1102, 0);
  EXPECT_EQ(LoadResString(1021, 0), "Workspaces\\");
  EXPECT_EQ(LoadResString(1000, 0).substr(0, 12), "Tessary 4.1\n");
}

TEST(OSErrors, TextComesFromTheSystemAndIsEmptyForUnknownCodes) {
  std::string missing = XOSError(2).what();
  // Lower case lets one search match either capitalisation. The cast matters because tolower is
  // undefined for negative char values other than EOF.
  for (char& c : missing) c = char(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_TRUE(missing.find("not found") != std::string::npos ||
              missing.find("cannot find") != std::string::npos)
      << missing;
  EXPECT_STREQ(XOSError(-50).what(), "");
  EXPECT_EQ(XCancel().Code(), 1223);
  XFileError f(5);
  // Reads the code through the base class, as a handler for XOSError would.
  XOSError& base = f;
  EXPECT_EQ(base.Code(), 5);
}

}  // namespace
