#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string_view>

#include "console/program_start.hpp"
#include "tests/support/process.hpp"
#include "tests/support/test_support.hpp"

namespace kuimaru::console {
namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;

constexpr std::string_view program = "KAZEMIRO.exe";

// This process's PATH, where wine is looked for, set for the life of the object.
class ScopedPath {
 public:
  explicit ScopedPath(const std::string& path) {
    if (const char* old = std::getenv("PATH")) previous_ = old;
    ::setenv("PATH", path.c_str(), 1);
  }
  ~ScopedPath() { ::setenv("PATH", previous_.c_str(), 1); }
  ScopedPath(const ScopedPath&) = delete;
  ScopedPath& operator=(const ScopedPath&) = delete;

 private:
  std::string previous_;
};

// The folders of one test: the program's own folder, two PATH folders, and one that is on
// neither list. Every fake program records into the test folder under its own tag.
class ProgramStart : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        testing::fresh_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    for (const char* sub : {"own", "path1", "path2", "elsewhere"})
      fs::create_directory(folder_ / sub);
    previous_directory_ = fs::current_path();
  }
  void TearDown() override {
    fs::current_path(previous_directory_);
    fs::remove_all(folder_);
  }

  fs::path sub(const std::string& name) const { return folder_ / name; }
  fs::path record_of(const std::string& tag) const { return folder_ / ("record-" + tag); }

  // A fake program that writes its argument count, its arguments, its working folder, its
  // open descriptors and the mask of the signals it ignores to its record, which
  // appears whole (written aside, then renamed) when it is done.
  fs::path fake_program(const std::string& in, const std::string& tag,
                        fs::perms mode = fs::perms::owner_all,
                        const std::string& file_name = std::string(program)) const {
    fs::path file = sub(in) / file_name;
    const std::string record = record_of(tag).string();
    testing::write_executable(
        file,
        "#!/bin/sh\n{ echo \"arguments $#\"; echo \"words $*\"; echo \"folder $(pwd)\";"
        " echo \"descriptors $(ls /proc/$$/fd | tr '\\n' ' ')\";"
        " sed -n 's/^SigIgn:[[:space:]]*/ignored /p'"
        " /proc/$$/status; } > '" +
            record + ".part' && mv '" + record + ".part' '" + record + "'\n");
    // A test that needs a program it may not run takes the right away again.
    if (mode != fs::perms::owner_all) fs::permissions(file, mode);
    return file;
  }

  // A Windows program as the kernel sees it: "MZ" and bytes no system here can execute.
  fs::path fake_windows_program(const std::string& in, fs::perms mode) const {
    fs::path file = sub(in) / program;
    std::ofstream(file, std::ios::binary) << "MZ\x90\0\x03\0\0\0\x04\0\0\0\xff\xff"sv;
    fs::permissions(file, mode);
    return file;
  }

  // Waits for the record of the program with `tag`; a wait, with a deadline generous enough
  // for any machine, not a measure of speed.
  std::map<std::string, std::string> wait_for_record(const std::string& tag) const {
    testing::wait_for_file(record_of(tag));
    std::map<std::string, std::string> fields;
    std::ifstream in(record_of(tag));
    for (std::string line; std::getline(in, line);) {
      const auto blank = line.find(' ');
      fields[line.substr(0, blank)] = blank == std::string::npos ? "" : line.substr(blank + 1);
    }
    return fields;
  }

  // The record's arguments, words and working folder, which a test knows beforehand.
  std::map<std::string, std::string> known_fields(const std::string& tag) const {
    auto record = wait_for_record(tag);
    for (const char* found_at_run_time : {"descriptors", "ignored"}) {
      record.erase(found_at_run_time);
    }
    return record;
  }
  std::vector<int> descriptors_of(const std::string& tag) const {
    std::istringstream descriptors(wait_for_record(tag)["descriptors"]);
    std::vector<int> open;
    for (int descriptor; descriptors >> descriptor;) open.push_back(descriptor);
    return open;
  }
  std::map<std::string, std::string> expected_fields(const std::string& words,
                                                     const fs::path& folder) const {
    return {
        {"arguments", words.empty() ? "0" : "1"}, {"words", words}, {"folder", folder.string()}};
  }

  std::string path_of(std::initializer_list<const char*> subs) const {
    std::string path;
    for (const char* name : subs) path += (path.empty() ? "" : ":") + sub(name).string();
    return path;
  }

  fs::path folder_;
  fs::path previous_directory_;
};

TEST_F(ProgramStart, LooksInItsOwnFolderFirstThenInPathInOrder) {
  struct Case {
    std::vector<const char*> holders;
    const char* expected;
  };
  // clang-format off
  const Case cases[] = {
      {{"own"},                    "own"},
      {{"path1"},                  "path1"},
      {{"path2"},                  "path2"},
      {{"own", "path1", "path2"},  "own"},
      {{"path1", "path2"},         "path1"},
  };
  // clang-format on
  for (const Case& c : cases) {
    for (const char* holder : c.holders) fake_program(holder, holder);
    const Found found = find_program(program, sub("own"), path_of({"path1", "path2"}));
    ASSERT_TRUE(found.file) << c.expected << ": " << found.reason.english;
    EXPECT_EQ(*found.file, sub(c.expected) / program);
    for (const char* holder : c.holders) fs::remove(sub(holder) / program);
  }
}

TEST_F(ProgramStart, AMissingProgramIsReportedWithTheName) {
  fake_program("elsewhere", "elsewhere");
  const Found found = find_program(program, sub("own"), path_of({"path1"}));
  EXPECT_FALSE(found.file);
  EXPECT_NE(found.reason.english.find("\"KAZEMIRO.exe\""), std::string::npos)
      << found.reason.english;
  EXPECT_NE(found.reason.english.find(sub("own").string()), std::string::npos)
      << found.reason.english;
  EXPECT_NE(found.reason.english.find(sub("path1").string()), std::string::npos)
      << found.reason.english;
}

// Where the user stands is no place to look: neither an empty PATH entry nor a relative one,
// nor a relative own folder, leads there.
TEST_F(ProgramStart, TheCurrentFolderIsNeverSearched) {
  fake_program("elsewhere", "elsewhere");
  fs::create_directory(sub("elsewhere") / "inner");
  fake_program("elsewhere/inner", "inner");
  fs::current_path(sub("elsewhere"));
  // clang-format off
  const std::pair<const char*, const char*> cases[] = {
      {"",    ""},
      {"",    ":"},
      {"",    "."},
      {"",    "inner"},
      {"",    "./inner::."},
      {".",   ""},
      {"inner", ""},
  };
  // clang-format on
  for (const auto& [own, path] : cases) {
    const Found found = find_program(program, own, path);
    EXPECT_FALSE(found.file) << "own \"" << own << "\", PATH \"" << path << "\"";
  }
  const Found beside =
      find_program(program, "", path_of({"path1"}) + "::." + ":" + sub("elsewhere").string());
  ASSERT_TRUE(beside.file) << beside.reason.english;
  EXPECT_EQ(*beside.file, sub("elsewhere") / program);
}

TEST_F(ProgramStart, ANameThatIsNotAPlainFileNameIsRefused) {
  fake_program("own", "own");
  fs::current_path(folder_);
  const std::string names[] = {"own/KAZEMIRO.exe", "./own/KAZEMIRO.exe",
                               (sub("own") / program).string(), ""};
  for (const std::string& name : names) {
    const Found found = find_program(name, sub("own"), path_of({"own"}));
    EXPECT_FALSE(found.file) << name;
    const char* expected = name.empty() ? "no program name given" : "it has a slash";
    EXPECT_NE(found.reason.english.find(expected), std::string::npos) << found.reason.english;
  }
}

// A candidate that cannot be run is passed over; the reason says what was seen instead.
TEST_F(ProgramStart, WhatCannotBeRunIsPassedOver) {
  fake_program("own", "own", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directory(sub("path1") / program);
  fake_program("path2", "path2");
  const Found found = find_program(program, sub("own"), path_of({"path1", "path2"}));
  ASSERT_TRUE(found.file) << found.reason.english;
  EXPECT_EQ(*found.file, sub("path2") / program);

  fs::remove(sub("path2") / program);
  fs::create_symlink(sub("elsewhere") / "nothing", sub("path2") / program);
  const Found none = find_program(program, sub("own"), path_of({"path1", "path2"}));
  EXPECT_FALSE(none.file);
  EXPECT_EQ(none.reason.english, (sub("own") / program).string() + ": not executable; " +
                                     (sub("path1") / program).string() + ": not a program file; " +
                                     (sub("path2") / program).string() + ": not a program file");
}

// Each reason is in English, as the trace gives it, and in the message language, as the line
// on standard error gives it; the files and names in it stay as they are.
TEST_F(ProgramStart, EveryReasonIsInEnglishAndInTheMessageLanguage) {
  fake_program("own", "own", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directory(sub("path1") / program);
  const std::string own = (sub("own") / program).string();
  const std::string path1 = (sub("path1") / program).string();
  struct Case {
    std::string name;
    fs::path own_directory;
    std::string path;
    std::string english;
    std::string japanese;
  };
  const Case cases[] = {
      {"", sub("own"), "", "no program name given", "プログラムの名前がありません"},
      {"own/KAZEMIRO.exe", sub("own"), "",
       "\"own/KAZEMIRO.exe\" is not a plain file name (it has a slash)",
       "\"own/KAZEMIRO.exe\" はファイル名だけの名前ではありません (スラッシュを含んでいます)"},
      {"KAZEMIRO.exe", "", "", "\"KAZEMIRO.exe\" was not found (there was nowhere to look)",
       "\"KAZEMIRO.exe\" が見つかりません (探す場所がありませんでした)"},
      {"KAZEMIRO.exe", sub("elsewhere"), path_of({"path2"}),
       "\"KAZEMIRO.exe\" was not found in " + sub("elsewhere").string() + ", " +
           sub("path2").string(),
       "\"KAZEMIRO.exe\" が見つかりません (探した場所: " + sub("elsewhere").string() + ", " +
           sub("path2").string() + ")"},
      {"KAZEMIRO.exe", sub("own"), path_of({"path1"}),
       own + ": not executable; " + path1 + ": not a program file",
       own + ": 実行が許可されていません; " + path1 + ": プログラムのファイルではありません"},
  };
  set_message_language(Language::Japanese);
  for (const auto& c : cases) {
    const Found found = find_program(c.name, c.own_directory, c.path);
    EXPECT_FALSE(found.file) << c.name;
    EXPECT_EQ(found.reason.english, c.english);
    EXPECT_EQ(found.reason.localized, c.japanese);
  }
  set_message_language(Language::English);
}

// A folder written twice in PATH, however it is spelled, is looked in and named once.
TEST_F(ProgramStart, AFolderListedTwiceIsNamedOnce) {
  const std::string own = sub("own").string();
  const std::string path1 = sub("path1").string();
  const Found found =
      find_program(program, sub("own"),
                   path1 + ":" + own + "/:" + path1 + "/:" + sub("path1/../path1").string());
  EXPECT_EQ(found.reason.english, "\"KAZEMIRO.exe\" was not found in " + own + ", " + path1);
}

// The program runs with no arguments, in the folder where it was found, with none of this
// program's descriptors but the standard ones: a file left open without close-on-exec stays
// here.
TEST_F(ProgramStart, StartsTheProgramFoundFirstWithNoArgumentsAndNoOpenFilesOfOurs) {
  fake_program("own", "own");
  fake_program("path1", "path1");
  fs::current_path(sub("elsewhere"));
  constexpr int leaked = 57;
  const int file = ::open((folder_ / "open-file").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(file, 0);
  ASSERT_EQ(::dup2(file, leaked), leaked);
  ::close(file);

  const StartOutcome outcome = start_program(program, sub("own"), path_of({"path1"}));
  ::close(leaked);
  ASSERT_TRUE(outcome.started) << outcome.reason.english;
  EXPECT_EQ(outcome.notice, "") << "a program of this system needs no word";
  EXPECT_EQ(known_fields("own"), expected_fields("", sub("own")));
  const std::vector<int> open = descriptors_of("own");
  EXPECT_FALSE(open.empty()) << "no descriptors were recorded";
  EXPECT_EQ(std::count(open.begin(), open.end(), leaked), 0);
  EXPECT_FALSE(fs::exists(record_of("path1")));
}

// What this program ignores (a write past the file-size limit) is not handed on: the program
// starts with every signal at its default.
TEST_F(ProgramStart, StartsTheProgramWithNoSignalIgnored) {
  fake_program("own", "own");
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  const StartOutcome outcome = start_program(program, sub("own"), path_of({}));
  std::signal(SIGXFSZ, previous_handler);
  ASSERT_TRUE(outcome.started) << outcome.reason.english;
  // Bit n - 1 stands for signal n. The C library's start of a program leaves the two realtime
  // signals it keeps for its threads (32 and 33) ignored, whatever is asked; a program that uses
  // them sets them itself.
  const auto ignored = std::stoull(wait_for_record("own")["ignored"], nullptr, 16);
  constexpr unsigned long long standard_signals = (1ULL << 31) - 1;
  EXPECT_EQ(ignored & standard_signals, 0U) << std::hex << ignored;
}

TEST_F(ProgramStart, StartsAProgramFoundOnPathInItsFolder) {
  fake_program("path2", "path2");
  const StartOutcome outcome = start_program(program, sub("own"), path_of({"path1", "path2"}));
  ASSERT_TRUE(outcome.started) << outcome.reason.english;
  EXPECT_EQ(known_fields("path2"), expected_fields("", sub("path2")));
}

// A program found as a symbolic link, however the link is written, starts in the folder of
// the file it leads to, where its data lies, not in the link's.
TEST_F(ProgramStart, ALinkFoundOnPathStartsInTheFolderOfTheFileItLeadsTo) {
  fs::create_directory(sub("elsewhere") / "real");
  fake_program("elsewhere/real", "real");
  const fs::path target = sub("elsewhere") / "real" / program;
  // clang-format off
  const struct { const char* name; std::vector<fs::path> chain; } cases[] = {
      {"absolute",  {target}},
      {"relative",  {fs::path("..") / "elsewhere" / "real" / program}},
      {"two links", {sub("elsewhere") / "link", target}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_symlink(c.chain.front(), sub("path1") / program);
    if (c.chain.size() == 2) fs::create_symlink(c.chain.back(), c.chain.front());
    const StartOutcome outcome = start_program(program, sub("own"), path_of({"path1"}));
    ASSERT_TRUE(outcome.started) << outcome.reason.english;
    EXPECT_EQ(known_fields("real"), expected_fields("", sub("elsewhere") / "real"));
    fs::remove(record_of("real"));
    fs::remove(sub("path1") / program);
    if (c.chain.size() == 2) fs::remove(c.chain.front());
  }
}

// A file the user named is started as it is, wherever it lies and whatever its name, in its
// own folder; nothing is looked for, neither beside this program nor on PATH.
TEST_F(ProgramStart, AFileTheUserNamedStartsWithoutASearch) {
  fake_program("own", "own");
  fake_program("path1", "path1");
  const fs::path named = fake_program("elsewhere", "named", fs::perms::owner_all, "area.sh");
  fs::create_symlink(named, sub("path2") / "link");
  const ScopedPath path(path_of({"path1"}) + ":" + std::getenv("PATH"));
  const StartOutcome outcome = start_program_file(named, program);
  ASSERT_TRUE(outcome.started) << outcome.reason.english;
  EXPECT_EQ(known_fields("named"), expected_fields("", sub("elsewhere")));
  fs::remove(record_of("named"));
  const StartOutcome through_link = start_program_file(sub("path2") / "link", program);
  ASSERT_TRUE(through_link.started) << through_link.reason.english;
  EXPECT_EQ(known_fields("named"), expected_fields("", sub("elsewhere")));
  EXPECT_FALSE(fs::exists(record_of("own")));
  EXPECT_FALSE(fs::exists(record_of("path1")));
}

TEST_F(ProgramStart, AFileTheUserNamedThatCannotStartGivesTheReason) {
  fake_program("own", "plain", fs::perms::owner_read | fs::perms::owner_write, "plain.sh");
  fs::create_symlink(sub("elsewhere") / "nothing", sub("own") / "broken");
  // clang-format off
  const struct { fs::path file; std::string reason; } cases[] = {
      {sub("own") / "missing",  ": no such file"},
      {sub("own"),              ": not a program file"},
      {sub("own") / "broken",   ": not a program file"},
      {sub("own") / "plain.sh", ": not executable"},
  };
  // clang-format on
  for (const auto& c : cases) {
    const StartOutcome outcome = start_program_file(c.file, program);
    EXPECT_FALSE(outcome.started) << c.file;
    EXPECT_EQ(outcome.reason.english, c.file.string() + c.reason);
  }
  EXPECT_FALSE(fs::exists(record_of("plain")));
}

// A PATH folder whose name a shell would read as commands, globs or words is only a name: the
// program in it starts there, and nothing else runs.
TEST_F(ProgramStart, ShellMetacharactersInAPathFolderAreOnlyAName) {
  const std::string names[] = {"a;touch ran", "$(touch ran)",   "`touch ran`",
                               "* ?[a-z]",    "a b|touch ran&", "'\"\\"};
  fs::current_path(sub("elsewhere"));
  for (std::size_t i = 0; i < std::size(names); ++i) {
    const std::string& name = names[i];
    SCOPED_TRACE(name);
    fs::create_directory(sub(name));
    const std::string tag = "folder" + std::to_string(i);
    fake_program(name, tag);
    const StartOutcome outcome = start_program(program, sub("own"), sub(name).string());
    ASSERT_TRUE(outcome.started) << outcome.reason.english;
    EXPECT_EQ(known_fields(tag), expected_fields("", sub(name)));
  }
  EXPECT_TRUE(fs::is_empty(sub("elsewhere")));
  EXPECT_FALSE(fs::exists(folder_ / "ran"));
}

// Each reason says what happened to the file that was there.
TEST_F(ProgramStart, AStartThatFailsGivesTheReason) {
  const fs::path file = sub("own") / program;
  const std::string where = file.string() + ": ";
  struct Case {
    const char* name;
    std::string content;  // none: no file at all
    std::string reason;
  };
  // clang-format off
  const Case cases[] = {
      {"missing",           "",
       "\"KAZEMIRO.exe\" was not found in " + sub("own").string() + ", " + sub("path1").string()},
      {"no interpreter",    "#!/nonexistent/interpreter -x\n",
       where + "its interpreter \"/nonexistent/interpreter\" was not found"},
      {"CR LF line end",    "#!/bin/sh\r\necho\r\n",
       where + "its interpreter \"/bin/sh\\r\" was not found (its lines end in CR LF)"},
      {"control byte",      "#!/bin/sh\x01\n",
       where + "its interpreter \"/bin/sh\\x01\" was not found"},
      {"neither script nor program", "just text\n",
       where + std::strerror(ENOEXEC)},
  };
  // clang-format on
  for (const Case& c : cases) {
    fs::remove(file);
    if (!c.content.empty()) testing::write_executable(file, c.content);
    const StartOutcome outcome = start_program(program, sub("own"), path_of({"path1"}));
    EXPECT_FALSE(outcome.started) << c.name;
    EXPECT_EQ(outcome.reason.english, c.reason) << c.name;
  }
}

// Whether the kernel itself hands Windows programs to wine here (binfmt_misc).
bool kernel_runs_windows_programs() {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/sys/fs/binfmt_misc", error)) {
    if (testing::file_text(entry.path()).find("magic 4d5a") != std::string::npos) return true;
  }
  return false;
}

// A Windows program is started through the wine found on PATH, in the program's folder,
// whether or not it is marked executable.
TEST_F(ProgramStart, AWindowsProgramStartsThroughWine) {
  fake_program("path2", "wine", fs::perms::owner_all, "wine");
  std::vector<fs::perms> modes = {fs::perms::owner_read | fs::perms::owner_write};
  if (!kernel_runs_windows_programs()) modes.push_back(fs::perms::owner_all);
  for (const fs::perms mode : modes) {
    const fs::path file = fake_windows_program("own", mode);
    // The fake wine, a shell script, finds its tools on the PATH that follows.
    const ScopedPath path(path_of({"path1", "path2"}) + ":" + std::getenv("PATH"));
    fs::current_path(sub("elsewhere"));
    const StartOutcome outcome = start_program(program, sub("own"), path_of({"path1"}));
    ASSERT_TRUE(outcome.started) << outcome.reason.english;
    EXPECT_EQ(known_fields("wine"), expected_fields(file.string(), sub("own")));
    EXPECT_TRUE(
        outcome.notice.starts_with("KAZEMIRO.exe is a Windows program: wine is starting it"))
        << outcome.notice;
    fs::remove(record_of("wine"));
  }
}

TEST_F(ProgramStart, WithoutWineAWindowsProgramCannotStart) {
  // A wine in the current folder, or reached by a relative entry, does not count.
  fake_program("elsewhere", "wine", fs::perms::owner_all, "wine");
  fs::current_path(sub("elsewhere"));
  const fs::path file = fake_windows_program("own", fs::perms::owner_all);
  const ScopedPath path(path_of({"path1"}) + ":.::" + "elsewhere");
  const StartOutcome outcome = start_program(program, sub("own"), "");
  EXPECT_FALSE(outcome.started);
  EXPECT_EQ(outcome.reason.english, file.string() + ": a Windows program, and wine was not found");
  EXPECT_FALSE(fs::exists(record_of("wine")));
}

// Wine must be a program this system runs itself: whatever stands earlier in PATH under its
// name and cannot run (a file not marked executable, be it a Windows program, or a folder) is
// passed over for the wine after it.
TEST_F(ProgramStart, AWineThatCannotRunIsPassedOver) {
  fake_program("path2", "wine", fs::perms::owner_all, "wine");
  const fs::path file = fake_windows_program("own", fs::perms::owner_read | fs::perms::owner_write);
  const fs::path planted = sub("path1") / "wine";
  const std::function<void()> plants[] = {
      [&] { testing::write_executable(planted, "#!/bin/sh\necho planted\n"); },
      [&] { std::ofstream(planted, std::ios::binary) << "MZ\x90\0\x03\0\0\0"sv; },
      [&] { fs::create_directory(planted); },
  };
  for (const auto& plant : plants) {
    plant();
    if (fs::is_regular_file(planted))
      fs::permissions(planted, fs::perms::owner_read | fs::perms::owner_write);
    const ScopedPath path(path_of({"path1", "path2"}) + ":" + std::getenv("PATH"));
    const StartOutcome outcome = start_program(program, sub("own"), "");
    ASSERT_TRUE(outcome.started) << outcome.reason.english;
    EXPECT_EQ(known_fields("wine"), expected_fields(file.string(), sub("own")));
    fs::remove(record_of("wine"));
    fs::remove_all(planted);
  }
}

// A script that may be run but not read would be started, and its interpreter fail after this
// program has ended: it is passed over, and named when nothing else is found. As root, who may
// read anything, the search runs as an unprivileged user in a child process of its own.
TEST_F(ProgramStart, AProgramThatCannotBeReadIsPassedOver) {
  const bool root = ::geteuid() == 0;
  // For root's stand-in the file is root's and only executable by others; otherwise it is the
  // user's own and only executable by the user.
  const fs::perms run_only =
      root ? fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec
           : fs::perms::owner_exec;
  fake_program("own", "own", run_only);
  const auto found_as_user = [&](const std::string& path) {
    return testing::as_user(root ? 65534 : ::geteuid(), root ? 65534 : ::getegid(), [&] {
      const Found found = find_program(program, sub("own"), path);
      return found.file ? found.file->string()
                        : found.reason.english + " | " + found.reason.localized;
    });
  };
  set_message_language(Language::Japanese);
  EXPECT_EQ(found_as_user(""), (sub("own") / program).string() + ": not readable | " +
                                   (sub("own") / program).string() +
                                   ": 読み取りが許可されていません");
  set_message_language(Language::English);
  fake_program("path1", "path1",
               fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                   fs::perms::others_read | fs::perms::others_exec);
  EXPECT_EQ(found_as_user(path_of({"path1"})), (sub("path1") / program).string());
}

TEST(OwnDirectory, IsTheFolderOfTheRunningExecutable) {
  const fs::path folder = own_directory();
  EXPECT_TRUE(folder.is_absolute()) << folder;
  EXPECT_TRUE(fs::is_regular_file(folder / "console_program_start_test")) << folder;
}

}  // namespace
}  // namespace kuimaru::console
