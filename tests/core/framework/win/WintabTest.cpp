// The tablet library binding, through the system's loader. A process loads
// the library at most once and keeps it, so each case runs in a child of this
// program with its own load order of the library; the child-only tests skip
// in the normal run.
#include "core/framework/Tablet.h"
#include "core/framework/win/Wintab.h"
#include "tests/support/Boxes.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

namespace {

const char kChildVariable[] = "TESSARY_TABLET_CHILD";

std::string Environment(const char* name) {
  char value[512];
  const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
  return n && n < sizeof value ? std::string(value, n) : std::string();
}

void SetEnvironment(const char* name, const std::string& value) {
  SetEnvironmentVariableA(name, value.empty() ? nullptr : value.c_str());
}

std::string ProgramPath() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, n);
}

std::string ProgramFolder() {
  std::string p = ProgramPath();
  return p.substr(0, p.find_last_of('\\') + 1);
}

std::string SystemLibraryPath() {
  char folder[MAX_PATH];
  const UINT n = GetSystemDirectoryA(folder, MAX_PATH);
  return std::string(folder, n) + "\\wintab32.dll";
}

// Wine's override of the tablet library for the processes started from now
// on; none when order is null. The environment form of the overrides is read
// from the Unix side when Wine starts, so a child started from here would not
// see a changed one; the registry form is read at each load.
void OverrideTabletLibrary(const char* order) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\DllOverrides", 0, nullptr, 0,
                      KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  if (order)
    RegSetValueExA(key, "wintab32", 0, REG_SZ, reinterpret_cast<const BYTE*>(order),
                   DWORD(std::strlen(order) + 1));
  else
    RegDeleteValueA(key, "wintab32");
  RegCloseKey(key);
}

// Runs the tests matching filter in a child with this load order of the
// tablet library ("" disabled, "native" ours only) and the child variable
// set to mode; the child's exit code (0: all passed).
DWORD RunChild(const std::string& filter, const char* order, const char* mode) {
  OverrideTabletLibrary(order);
  SetEnvironment(kChildVariable, mode);
  std::string command = "\"";
  command += ProgramPath();
  command += "\" --gtest_filter=";
  command += filter;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  SetEnvironment(kChildVariable, "");
  if (!started) {
    OverrideTabletLibrary(nullptr);
    return DWORD(-1);
  }
  DWORD code = DWORD(-2);
  if (WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0)
    GetExitCodeProcess(process.hProcess, &code);
  else
    TerminateProcess(process.hProcess, DWORD(-2));
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  OverrideTabletLibrary(nullptr);
  return code;
}

#define TESSARY_CHILD_ONLY(mode)                                         \
  if (Environment(kChildVariable) != mode)                               \
  GTEST_SKIP() << "runs in a child process with its own library overrides"

UINT CurrentErrorMode() {
  const UINT mode = SetErrorMode(0);
  SetErrorMode(mode);
  return mode;
}

// Every use of the library while it is missing: nothing opens, queries give
// 0, no box appears and the process's error mode is left as it was.
void ExpectNoTablet(const char* when) {
  SCOPED_TRACE(when);
  TBoxWatch boxes;
  SetErrorMode(SEM_NOGPFAULTERRORBOX);
  TTabletContextRecord request{};
  request.device = 7;
  EXPECT_EQ(WTInfo(kTabletDefaultContext, 0, &request), 0u);
  EXPECT_EQ(request.device, 7u) << "a missing library writes nothing";
  EXPECT_EQ(WTOpen(nullptr, request), nullptr);
  EXPECT_EQ(WTQueueSizeSet(nullptr), 0);
  EXPECT_EQ(WTGet(nullptr, request), 0);
  EXPECT_FALSE(BindWintabProc(WTPacketEntry));
  TTabletContext record = InitTabletContext();
  EXPECT_EQ(GetTabletPressure(record, {1, 1, 0, 0, 500}), -1);
  CloseTabletContext(record);
  EXPECT_EQ(WintabModule(), nullptr);
  EXPECT_EQ(CurrentErrorMode(), UINT(SEM_NOGPFAULTERRORBOX));
  EXPECT_TRUE(boxes.Take().empty());
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
}

TEST(WintabChild, DisabledLibraryGivesNoTabletAtEveryUse) {
  TESSARY_CHILD_ONLY("disabled");
  ExpectNoTablet("first use");
  ExpectNoTablet("second use");
}

template <class Proc>
Proc StandInControl(const char* name) {
  return reinterpret_cast<Proc>(
      reinterpret_cast<void (*)()>(GetProcAddress(WintabModule(), name)));
}

LRESULT CALLBACK PlainWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return DefWindowProcA(w, m, wp, lp);
}

TEST(WintabChild, StandInIsFoundInTheSystemFolderOnlyAndBoundByOrdinal) {
  TESSARY_CHILD_ONLY("stand-in");
  // The parent left our library in this program's folder under the system
  // library's name and none in the system folder: it must not be taken.
  ExpectNoTablet("library only beside the program");
  ASSERT_TRUE(CopyFileA((ProgramFolder() + "WintabStandIn.dll").c_str(),
                        SystemLibraryPath().c_str(), FALSE));

  // The next use loads it.
  TTabletContextRecord request{};
  ASSERT_EQ(WTInfo(kTabletDefaultContext, 0, &request), sizeof request);
  EXPECT_STREQ(request.name, "Stand-in tablet");
  char loaded[MAX_PATH] = {};
  GetModuleFileNameA(WintabModule(), loaded, MAX_PATH);
  EXPECT_EQ(CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, loaded, -1,
                           SystemLibraryPath().c_str(), -1),
            CSTR_EQUAL)
      << loaded;

  // A window opens its context as the work window does and reads a packet.
  WNDCLASSA wc{};
  wc.lpfnWndProc = PlainWindowProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "TessaryWintabTest";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                wc.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  request.packetData = kTabletPacketData;
  request.packetMode = kTabletPacketMode;
  request.options = kContextSystemCursor | kContextMessages;
  TabletContextHandle context = WTOpen(window, request);
  ASSERT_NE(context, nullptr);
  EXPECT_NE(WTQueueSizeSet(context), 0);
  EXPECT_EQ(StandInControl<int32_t(WINAPI*)()>("StandInQueueSize")(), 32);
  TTabletContextRecord granted{};
  EXPECT_NE(WTGet(context, granted), 0);
  EXPECT_EQ(granted.packetData, 0x5E0u);
  EXPECT_EQ(granted.options, 5u);
  EXPECT_NE(WTSet(context, granted), 0);
  EXPECT_NE(WTEnable(context, true), 0);
  EXPECT_NE(WTOverlap(context, true), 0);

  StandInControl<void(WINAPI*)(BOOL, int32_t, int32_t)>("StandInSetPressureAxis")(TRUE, 0, 1023);
  StandInControl<void(WINAPI*)(uint32_t, uint32_t, uint32_t, uint32_t)>("StandInSetCursor")(
      1, 0, 0, 0);
  ASSERT_TRUE(StandInControl<BOOL(WINAPI*)(uint32_t, uint32_t, int32_t, int32_t, uint32_t)>(
      "StandInPostPacket")(1, 1, 10, -20, 512));
  MSG msg{};
  ASSERT_GT(GetMessageA(&msg, window, granted.messageBase, granted.messageBase), 0);
  EXPECT_EQ(reinterpret_cast<TabletContextHandle>(msg.lParam), context);
  TTabletPacket packet{};
  ASSERT_NE(WTPacket(context, uint32_t(msg.wParam), packet), 0);
  EXPECT_EQ(packet.cursor, 1u);
  EXPECT_EQ(packet.buttons, 1u);
  EXPECT_EQ(packet.x, 10);
  EXPECT_EQ(packet.y, -20);
  EXPECT_EQ(packet.normalPressure, 512u);
  TTabletContext record = InitTabletContext();
  EXPECT_EQ(GetTabletPressure(record, packet), 50);
  CloseTabletContext(record);
  EXPECT_NE(WTClose(context), 0);
  DestroyWindow(window);

  // The names lead to decoys: every entry was bound by its ordinal.
  EXPECT_EQ(StandInControl<int32_t(WINAPI*)()>("StandInDecoyCalls")(), 0);
  for (const WintabBinding* b :
       {&WTInfoAEntry, &WTOpenAEntry, &WTCloseEntry, &WTPacketEntry, &WTEnableEntry,
        &WTOverlapEntry, &WTGetAEntry, &WTSetAEntry, &WTQueueSizeSetEntry}) {
    EXPECT_EQ(b->entry, GetProcAddress(WintabModule(), MAKEINTRESOURCEA(b->ordinal))) << b->name;
    EXPECT_NE(b->entry, GetProcAddress(WintabModule(), b->name)) << b->name;
  }
}

TEST(Wintab, DisabledSystemLibraryMeansNoTabletAndNoBox) {
  EXPECT_EQ(RunChild("WintabChild.DisabledLibraryGivesNoTabletAtEveryUse", "", "disabled"),
            0u);
}

TEST(Wintab, LibraryComesFromTheSystemFolderOnlyIsRetriedWhileMissingAndBoundByOrdinal) {
  // The system folder's library is moved aside for the child and put back.
  const std::string system = SystemLibraryPath();
  const std::string aside = system + ".tessary-aside";
  const std::string beside = ProgramFolder() + "Wintab32.dll";
  const bool hadSystem = GetFileAttributesA(system.c_str()) != INVALID_FILE_ATTRIBUTES;
  if (hadSystem) {
    ASSERT_TRUE(MoveFileExA(system.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING));
  }
  ASSERT_TRUE(CopyFileA((ProgramFolder() + "WintabStandIn.dll").c_str(), beside.c_str(), FALSE));
  const DWORD code = RunChild("WintabChild.StandInIsFoundInTheSystemFolderOnlyAndBoundByOrdinal",
                              "native", "stand-in");
  DeleteFileA(beside.c_str());
  DeleteFileA(system.c_str());
  if (hadSystem) MoveFileExA(aside.c_str(), system.c_str(), MOVEFILE_REPLACE_EXISTING);
  EXPECT_EQ(code, 0u);
}

}  // namespace
