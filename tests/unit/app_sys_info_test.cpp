// The System Information launcher and its registry reader, through the fake
// registry and the fake run time.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/sys_info.h"
#include "platform/windows_api.h"
#include "tests/fakes/fake_forms.h"
#include "tests/fakes/fake_windows.h"

namespace {

constexpr int32_t kHklm = platform::kHkeyLocalMachine;
constexpr const char kMsinfo[] = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
constexpr const char kLocation[] = "SOFTWARE\\Microsoft\\Shared Tools Location";
constexpr int32_t kRegBinary = 3;
constexpr int32_t kRegExpandSz = 2;
constexpr int32_t kKeySetValue = 2;
constexpr int32_t kKeyQueryValue = 1;

using Bytes = std::vector<unsigned char>;

TEST(DecodeKeyValue, Table) {
  struct Case {
    const char* what;
    int32_t type;
    Bytes data;
    std::string keyVal;  // on entry
    std::string expected;
  };
  const Case cases[] = {
      {"string with its NUL", platform::kRegSz, {'a', 'b', 'c', 0}, "", "abc"},
      {"string without a NUL", platform::kRegSz, {'a', 'b', 'c'}, "", "abc"},
      {"two trailing NULs keep one", platform::kRegSz, {'a', 'b', 0, 0}, "", std::string("ab\0", 3)},
      {"only a NUL", platform::kRegSz, {0}, "", ""},
      {"no data", platform::kRegSz, {}, "old", ""},
      {"a NUL inside stays", platform::kRegSz, {'a', 0, 'b'}, "", std::string("a\0b", 3)},
      {"string replaces the entry value", platform::kRegSz, {'x', 0}, "old", "x"},
      {"high bytes pass as they are", platform::kRegSz, {0xE9, 0}, "", "\xE9"},
      {"dword 10", platform::kRegDword, {0x0A, 0, 0, 0}, "", "10"},
      {"dword highest byte first", platform::kRegDword, {0x78, 0x56, 0x34, 0x12}, "", "305419896"},
      {"dword -1", platform::kRegDword, {0xFF, 0xFF, 0xFF, 0xFF}, "", "-1"},
      {"dword 0", platform::kRegDword, {0, 0, 0, 0}, "", "0"},
      {"dword digits follow the entry value", platform::kRegDword, {0x02}, "1", "258"},
      {"dword with no data", platform::kRegDword, {}, "", "&h"},
      {"dword too long for a number", platform::kRegDword, {1, 2, 3, 4, 5}, "", "&h0504030201"},
      {"binary keeps the entry value", kRegBinary, {1, 2, 3}, "kept", "kept"},
      {"expandable string keeps the entry value", kRegExpandSz, {'%', 'x', '%', 0}, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app::DecodeKeyValue(c.type, c.data.data(), static_cast<int32_t>(c.data.size()), c.keyVal),
              c.expected)
        << c.what;
  }
}

class GetKeyValueTest : public ::testing::Test {
 protected:
  bool Read(const std::string& key, const std::string& value) {
    return app::GetKeyValue(windows, kHklm, key, value, keyVal);
  }
  fakes::FakeWindows windows;
  std::string keyVal = "junk";
};

TEST_F(GetKeyValueTest, ReadsAStringAndClosesTheKey) {
  windows.SetString(kHklm, kMsinfo, "PATH", "C:\\Tools\\msinfo32.exe");
  EXPECT_TRUE(Read(kMsinfo, "PATH"));
  EXPECT_EQ(keyVal, "C:\\Tools\\msinfo32.exe");
  EXPECT_EQ(windows.KeyLog(), (std::vector<std::string>{std::string("open ") + kMsinfo,
                                                         std::string("close ") + kMsinfo}));
  EXPECT_EQ(windows.RegAccessMasks(), std::vector<int32_t>{platform::kKeyRead});
  auto queries = windows.CallsTo("RegQueryValueExA");
  ASSERT_EQ(queries.size(), 1u);
  EXPECT_EQ(queries[0].args[1], 1024) << "size on entry";
  EXPECT_EQ(queries[0].text, "PATH");
}

TEST_F(GetKeyValueTest, MissingKeyClosesNothing) {
  EXPECT_FALSE(Read(kMsinfo, "PATH"));
  EXPECT_EQ(keyVal, "");
  EXPECT_EQ(windows.CallCount("RegCloseKey"), 0);
  EXPECT_EQ(windows.CallCount("RegQueryValueExA"), 0);
}

TEST_F(GetKeyValueTest, MissingValueClosesTheKey) {
  windows.AddKey(kHklm, kMsinfo);
  EXPECT_FALSE(Read(kMsinfo, "PATH"));
  EXPECT_EQ(keyVal, "");
  EXPECT_EQ(windows.OpenKeys(), std::vector<std::string>{});
  EXPECT_EQ(windows.CallCount("RegCloseKey"), 1);
  EXPECT_EQ(windows.BadCloses(), 0);
}

TEST_F(GetKeyValueTest, DataLongerThanTheBufferIsAMissingValue) {
  windows.SetString(kHklm, kMsinfo, "PATH", std::string(1024, 'x'), true);  // 1025 bytes
  EXPECT_FALSE(Read(kMsinfo, "PATH"));
  EXPECT_EQ(keyVal, "");
  EXPECT_EQ(windows.OpenKeys(), std::vector<std::string>{});

  windows.SetString(kHklm, kMsinfo, "PATH", std::string(1024, 'y'), false);  // exactly fits
  EXPECT_TRUE(Read(kMsinfo, "PATH"));
  EXPECT_EQ(keyVal, std::string(1024, 'y'));
}

TEST_F(GetKeyValueTest, EmptyDataAndOtherTypesCountAsFound) {
  windows.SetValue(kHklm, kMsinfo, "PATH", platform::kRegSz, {});
  EXPECT_TRUE(Read(kMsinfo, "PATH"));
  EXPECT_EQ(keyVal, "");
  keyVal = "as it was";
  windows.SetValue(kHklm, kMsinfo, "PATH", kRegBinary, {1, 2});
  EXPECT_TRUE(Read(kMsinfo, "PATH"));
  EXPECT_EQ(keyVal, "as it was");
  windows.SetValue(kHklm, kMsinfo, "PATH", platform::kRegDword, {0x2A, 0, 0, 0});
  keyVal.clear();
  EXPECT_TRUE(Read(kMsinfo, "PATH"));
  EXPECT_EQ(keyVal, "42");
  EXPECT_EQ(windows.OpenKeys(), std::vector<std::string>{});
}

// The reader asks only to read: a key that refuses write rights still opens.
TEST_F(GetKeyValueTest, AsksForReadRightsOnly) {
  windows.SetString(kHklm, kMsinfo, "PATH", "C:\\m.exe");
  windows.RefuseKeyAccess(kHklm, kMsinfo, kKeySetValue | 0x4 | 0x20);
  EXPECT_TRUE(Read(kMsinfo, "PATH"));
  EXPECT_EQ(keyVal, "C:\\m.exe");
  windows.RefuseKeyAccess(kHklm, kMsinfo, kKeyQueryValue);
  EXPECT_FALSE(Read(kMsinfo, "PATH"));
  EXPECT_EQ(windows.OpenKeys(), std::vector<std::string>{});
}

// ---------------------------------------------------------------- StartSysInfo

class StartSysInfoTest : public ::testing::Test {
 protected:
  void Run() { app::StartSysInfo(runtime, windows); }
  std::vector<std::string> ShellPaths() {
    std::vector<std::string> out;
    for (const auto& s : runtime.ShellCalls()) out.push_back(s.path);
    return out;
  }
  fakes::CallLog log;
  fakes::FakeRuntime runtime{&log};
  fakes::FakeWindows windows{&log};
};

TEST_F(StartSysInfoTest, FailureTable) {
  const std::string withBlank = "C:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo\\msinfo32.exe";
  struct Case {
    const char* what;
    std::function<void(fakes::FakeWindows&, fakes::FakeRuntime&)> setUp;
    std::vector<std::string> started;  // Shell paths, in order
    bool message;
    bool secondRead;  // the second key was asked for
    std::vector<std::string> dirs;
  };
  const Case cases[] = {
      {"first entry: its path starts, whole",
       [&](auto& w, auto&) { w.SetString(kHklm, kMsinfo, "PATH", withBlank); },
       {withBlank}, false, false, {}},
      {"first entry refusing write rights still starts",
       [&](auto& w, auto&) {
         w.SetString(kHklm, kMsinfo, "PATH", withBlank);
         w.RefuseKeyAccess(kHklm, kMsinfo, kKeySetValue);
       },
       {withBlank}, false, false, {}},
      {"only the second entry, file there",
       [](auto& w, auto& r) {
         w.SetString(kHklm, kLocation, "MSINFO", "C:\\Shared\\MSInfo");
         r.AddExistingFile("C:\\Shared\\MSInfo\\MSINFO32.EXE");
       },
       {"C:\\Shared\\MSInfo\\MSINFO32.EXE"}, false, true, {"C:\\Shared\\MSInfo\\MSINFO32.EXE"}},
      {"first key without PATH: the second is tried",
       [](auto& w, auto& r) {
         w.AddKey(kHklm, kMsinfo);
         w.SetString(kHklm, kLocation, "MSINFO", "D:\\M");
         r.AddExistingFile("D:\\M\\MSINFO32.EXE");
       },
       {"D:\\M\\MSINFO32.EXE"}, false, true, {"D:\\M\\MSINFO32.EXE"}},
      {"first key refusing reads: the second is tried",
       [](auto& w, auto& r) {
         w.SetString(kHklm, kMsinfo, "PATH", "C:\\first.exe");
         w.RefuseKeyAccess(kHklm, kMsinfo, kKeyQueryValue);
         w.SetString(kHklm, kLocation, "MSINFO", "D:\\M");
         r.AddExistingFile("D:\\M\\MSINFO32.EXE");
       },
       {"D:\\M\\MSINFO32.EXE"}, false, true, {"D:\\M\\MSINFO32.EXE"}},
      {"first value too long: the second is tried",
       [](auto& w, auto&) {
         w.SetString(kHklm, kMsinfo, "PATH", std::string(1100, 'p'));
         w.SetString(kHklm, kLocation, "MSINFO", "D:\\M");
       },
       {}, true, true, {"D:\\M\\MSINFO32.EXE"}},
      {"first entry cannot start: message, second not tried",
       [](auto& w, auto& r) {
         w.SetString(kHklm, kMsinfo, "PATH", "C:\\gone.exe");
         r.FailShell("C:\\gone.exe");
         w.SetString(kHklm, kLocation, "MSINFO", "D:\\M");
         r.AddExistingFile("D:\\M\\MSINFO32.EXE");
       },
       {"C:\\gone.exe"}, true, false, {}},
      {"first entry empty",
       [](auto& w, auto&) { w.SetString(kHklm, kMsinfo, "PATH", ""); }, {""}, true, false, {}},
      {"first entry of another type: empty path",
       [](auto& w, auto&) { w.SetValue(kHklm, kMsinfo, "PATH", kRegBinary, {'C', ':'}); },
       {""}, true, false, {}},
      {"neither entry", [](auto&, auto&) {}, {}, true, true, {}},
      {"second key without MSINFO",
       [](auto& w, auto&) { w.AddKey(kHklm, kLocation); }, {}, true, true, {}},
      {"folder without the file",
       [](auto& w, auto&) { w.SetString(kHklm, kLocation, "MSINFO", "D:\\Empty"); },
       {}, true, true, {"D:\\Empty\\MSINFO32.EXE"}},
      {"folder ending in a backslash doubles it",
       [](auto& w, auto& r) {
         w.SetString(kHklm, kLocation, "MSINFO", "D:\\M\\");
         r.AddExistingFile("D:\\M\\\\MSINFO32.EXE");
       },
       {"D:\\M\\\\MSINFO32.EXE"}, false, true, {"D:\\M\\\\MSINFO32.EXE"}},
      {"empty folder tests the root",
       [](auto& w, auto& r) {
         w.SetString(kHklm, kLocation, "MSINFO", "");
         r.AddExistingFile("\\MSINFO32.EXE");
       },
       {"\\MSINFO32.EXE"}, false, true, {"\\MSINFO32.EXE"}},
      {"file test raises an error",
       [](auto& w, auto& r) {
         w.SetString(kHklm, kLocation, "MSINFO", "D:\\Bad");
         r.FailDir("D:\\Bad\\MSINFO32.EXE");
       },
       {}, true, true, {"D:\\Bad\\MSINFO32.EXE"}},
      // The ANSI file functions read a text up to its first NUL: a text
      // with one names another file than the whole text does.
      {"second entry with two trailing NULs names no file",
       [](auto& w, auto& r) {
         const std::string folder = "C:\\Tools\\x.exe";
         std::vector<unsigned char> bytes(folder.begin(), folder.end());
         bytes.insert(bytes.end(), {0, 0});
         w.SetValue(kHklm, kLocation, "MSINFO", platform::kRegSz, bytes);
         r.AddExistingFile(folder);
       },
       {}, true, true, {}},
      {"first entry with a NUL inside names no file",
       [](auto& w, auto& r) {
         const std::string path = std::string("C:\\Tools\\x.exe") + '\0' + "y";
         w.SetString(kHklm, kMsinfo, "PATH", path);
         r.AddExistingFile("C:\\Tools\\x.exe");
       },
       {}, true, false, {}},
      {"second entry's file cannot start",
       [](auto& w, auto& r) {
         w.SetString(kHklm, kLocation, "MSINFO", "D:\\M");
         r.AddExistingFile("D:\\M\\MSINFO32.EXE");
         r.FailShell("D:\\M\\MSINFO32.EXE");
       },
       {"D:\\M\\MSINFO32.EXE"}, true, true, {"D:\\M\\MSINFO32.EXE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::CallLog caseLog;
    fakes::FakeRuntime r(&caseLog);
    fakes::FakeWindows w(&caseLog);
    c.setUp(w, r);
    app::StartSysInfo(r, w);
    std::vector<std::string> started;
    for (const auto& s : r.ShellCalls()) {
      started.push_back(s.path);
      EXPECT_EQ(s.windowStyle, 1);
    }
    EXPECT_EQ(started, c.started);
    if (c.message) {
      ASSERT_EQ(r.MsgBoxes().size(), 1u);
      EXPECT_EQ(r.MsgBoxes()[0].text, "System Information Is Unavailable At This Time");
      EXPECT_EQ(r.MsgBoxes()[0].style, 0);
    } else {
      EXPECT_TRUE(r.MsgBoxes().empty());
    }
    bool secondRead = false;
    for (const auto& call : w.CallsTo("RegOpenKeyExA")) secondRead |= call.text == kLocation;
    EXPECT_EQ(secondRead, c.secondRead);
    EXPECT_EQ(r.DirCalls(), c.dirs);
    EXPECT_EQ(w.OpenKeys(), std::vector<std::string>{}) << "every key closed";
    EXPECT_EQ(w.BadCloses(), 0);
    for (int32_t mask : w.RegAccessMasks()) EXPECT_EQ(mask, platform::kKeyRead);
    EXPECT_EQ(r.BeepCount(), 0);
  }
}

TEST_F(StartSysInfoTest, EachPressSearchesAgain) {
  windows.SetString(kHklm, kLocation, "MSINFO", "D:\\M");
  Run();
  EXPECT_EQ(runtime.MsgBoxes().size(), 1u);
  runtime.AddExistingFile("D:\\M\\MSINFO32.EXE");
  Run();
  EXPECT_EQ(ShellPaths(), std::vector<std::string>{"D:\\M\\MSINFO32.EXE"});
  EXPECT_EQ(windows.CallCount("RegOpenKeyExA"), 4) << "both entries read on both presses";
  EXPECT_EQ(runtime.MsgBoxes().size(), 1u);
}

// Only errors of the run time become the message; anything else (the end
// of the program among them) goes on to the caller.
class ThrowingShellRuntime : public fakes::FakeRuntime {
 public:
  std::function<void()> onShell;
  void Shell(const std::string&, int32_t) override { onShell(); }
};

TEST(StartSysInfoErrors, StandardErrorsBecomeTheMessageOthersPass) {
  fakes::FakeWindows windows;
  windows.SetString(kHklm, kMsinfo, "PATH", "C:\\m.exe");
  ThrowingShellRuntime runtime;
  runtime.onShell = [] { throw std::logic_error("odd"); };
  app::StartSysInfo(runtime, windows);
  EXPECT_EQ(runtime.MsgBoxTexts(), std::vector<std::string>{app::kSysInfoUnavailable});
  ASSERT_EQ(runtime.Traces().size(), 1u) << "the error's own text is left for a developer";
  EXPECT_NE(runtime.Traces()[0].find("odd"), std::string::npos) << runtime.Traces()[0];
  runtime.onShell = [] { throw 42; };
  EXPECT_THROW(app::StartSysInfo(runtime, windows), int);
  EXPECT_EQ(runtime.MsgBoxes().size(), 1u);
  EXPECT_EQ(windows.OpenKeys(), std::vector<std::string>{});
}

}  // namespace
