// The arrows between the layers point down only: app may use ui, tasks and
// platform; ui may use tasks and platform; tasks uses platform alone;
// nothing in platform knows the program; only platform/win32 and the
// entry point in winmain/ see Windows. This reads every #include of the
// tree and fails on one that points the wrong way.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = fs::path(__FILE__).parent_path().parent_path().parent_path();

// The includes of one file, as written between the quotes or brackets.
std::vector<std::string> IncludesOf(const fs::path& file) {
  static const std::regex include(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
  std::vector<std::string> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, include)) out.push_back(m[1]);
  }
  return out;
}

bool IsWindowsHeader(const std::string& header) {
  static const char* const kHeaders[] = {"windows.h", "windowsx.h", "commctrl.h",
                                         "shellapi.h", "tlhelp32.h", "psapi.h"};
  for (const char* h : kHeaders)
    if (header == h) return true;
  return false;
}

// What a folder's files may not include: folder prefixes of the tree, and
// whether the Windows headers are out of bounds.
struct Rule {
  const char* folder;
  std::vector<std::string> forbidden;
  bool portable;  // no Windows header, nothing of platform/win32
};

const Rule kRules[] = {
    {"tasks", {"ui/", "app/", "winmain/", "tests/"}, true},
    {"ui", {"app/", "winmain/", "tests/"}, true},
    {"app", {"winmain/", "tests/"}, true},
    {"platform", {"app/", "ui/", "tasks/", "winmain/", "tests/"}, false},
    {"tests/fakes", {"app/", "ui/", "tasks/", "winmain/", "tests/unit/"}, true},
};

// Every include against the rules in the tree at `root`.
std::vector<std::string> Violations(const fs::path& root) {
  std::vector<std::string> out;
  for (const Rule& rule : kRules) {
    const fs::path folder = root / rule.folder;
    if (!fs::exists(folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      const fs::path& file = entry.path();
      if (file.extension() != ".h" && file.extension() != ".cpp") continue;
      const std::string relative = fs::relative(file, root).generic_string();
      // platform/win32 is where Windows is seen; the rest of platform is portable.
      const bool portable = rule.portable || !relative.starts_with("platform/win32/");
      for (const std::string& header : IncludesOf(file)) {
        bool bad = portable && (IsWindowsHeader(header) || header.starts_with("platform/win32/"));
        for (const std::string& prefix : rule.forbidden) bad = bad || header.starts_with(prefix);
        if (bad) out.push_back(relative + " includes " + header);
      }
    }
  }
  return out;
}

TEST(Layering, EveryIncludePointsDown) {
  ASSERT_TRUE(fs::exists(kRoot / "platform" / "forms.h")) << "source tree at " << kRoot;
  EXPECT_EQ(Violations(kRoot), std::vector<std::string>{});
}

// The check itself sees a wrong arrow: in a small tree of its own, a file in
// tasks/ that includes the main window and Windows, and one in platform/
// that includes the program; the Win32 side may include Windows.
TEST(Layering, FindsAnIncludeAgainstTheArrows) {
  const fs::path root = fs::temp_directory_path() / ("vx_layering_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(root);
  fs::create_directories(root / "tasks");
  fs::create_directories(root / "platform" / "win32");
  std::ofstream(root / "tasks" / "probe.h") << "#include \"ui/form1.h\"\n#include <windows.h>\n";
  std::ofstream(root / "platform" / "probe.cpp") << "#include \"app/mod_startup.h\"\n";
  std::ofstream(root / "platform" / "win32" / "probe.cpp") << "#include <windows.h>\n";
  const std::vector<std::string> found = Violations(root);
  fs::remove_all(root);
  EXPECT_EQ(found, (std::vector<std::string>{"tasks/probe.h includes ui/form1.h",
                                             "tasks/probe.h includes windows.h",
                                             "platform/probe.cpp includes app/mod_startup.h"}));
}

}  // namespace
