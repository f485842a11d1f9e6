// Scripts given to the kuimaru executable: each ends the run, with one clear line when it is bad.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "tests/support/flow_run.hpp"
#include "tests/support/program_run.hpp"
#include "tests/support/test_support.hpp"

namespace kuimaru {
namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;

// Where the script comes from.
enum class Source {
  File,         // a file holding the text
  Input,        // standard input holding the text
  ClosedInput,  // standard input closed
  Folder,       // a folder in the file's place
  FolderInput,  // standard input opened on a folder
  Unreadable,   // a file whose first read fails
  Zeros,        // a device without line ends
};

struct Case {
  const char* name;
  Source source;
  std::string text;
  int exit_code;
  std::string error;  // the whole of standard error, "<script>" standing for the file's name
};

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

TEST(ScriptFiles, EveryScriptEndsTheHeadlessRunAndABadOneSaysWhy) {
  const std::string long_word(5000, 'x');
  const std::string nul_name("shot a\0b.png\n", 13);
  // clang-format off
  const Case cases[] = {
      {"empty file",      Source::File,        "",                               0, ""},
      {"comments only",   Source::File,        "# nothing\n\n   # more\n",       0, ""},
      {"empty input",     Source::Input,       "",                               0, ""},
      {"closed input",    Source::ClosedInput, "",                               0, ""},
      {"byte order mark", Source::File,        "\xEF\xBB\xBFuntil MainMenuWaiting\n", 0, ""},
      {"folder",          Source::Folder,      "",                               2,
       "kuimaru: cannot read the script <script>: not a file\n"},
      {"folder as input", Source::FolderInput, "",                               2,
       "kuimaru: cannot read the script standard input: Is a directory\n"},
      {"failing read",    Source::Unreadable,  "",                               2,
       "kuimaru: cannot read the script /proc/self/mem: Input/output error\n"},
      {"no line ends",    Source::Zeros,       "",                               2,
       "kuimaru: /dev/zero: script line 1: the line is longer than 4096 bytes\n"},
      {"long line",       Source::File,        "# ok\n" + long_word + "\n",      2,
       "kuimaru: <script>: script line 2: the line is longer than 4096 bytes\n"},
      {"long command",    Source::File,        long_word.substr(0, 4000) + "\n",  2,
       "kuimaru: <script>: script line 1: unknown command \"" + std::string(60, 'x') + "…\"\n"},
      {"control bytes",   Source::Input,       "go\x01\x7f\n",                   2,
       "kuimaru: standard input: script line 1: unknown command \"go\\x01\\x7f\"\n"},
      {"byte order mark later", Source::Input, "steps 1\n\xEF\xBB\xBFsteps 1\n",   2,
       "kuimaru: standard input: script line 2: unknown command \"\xEF\xBB\xBFsteps\"\n"},
      {"no such category", Source::Input,      "until CategoryWaiting 9\n",      2,
       "kuimaru: standard input: script line 1: there is no category 9 (1 to 4)\n"},
      {"no such entry",   Source::Input,       "until EntryRunning 1 9\n",       2,
       "kuimaru: standard input: script line 1: category 1 has no entry 9 (1 to 4)\n"},
      {"entry that returns", Source::Input,    "until EntryRunning 3 1\n",       2,
       "kuimaru: standard input: script line 1: no key of category 3 runs entry 1\n"},
      {"NUL in a shot",   Source::Input,       nul_name,                         2,
       "kuimaru: standard input: script line 1: the file name has a NUL byte\n"},
      {"too many steps",  Source::Input,       "steps 1000001\n",                2,
       "kuimaru: standard input: script line 1: steps takes at most 1000000\n"},
      {"after that never comes", Source::Input, "until MainMenuWaiting\nafter \"\"\n", 2,
       "kuimaru: standard input: script line 2: after \"\": not reached in 1000000 steps\n"},
  };
  // clang-format on
  const fs::path folder = testing::fresh_folder("script-files");
  const fs::path script = folder / "script";
  for (const Case& c : cases) {
    fs::remove_all(script);
    std::string arguments = "--headless --script ";
    std::string input, environment;
    switch (c.source) {
      case Source::File:
        std::ofstream(script, std::ios::binary) << c.text;
        arguments += "'" + script.string() + "'";
        break;
      case Source::Folder:
        fs::create_directory(script);
        arguments += "'" + script.string() + "'";
        break;
      case Source::FolderInput:
        fs::create_directory(script);
        environment = "sh -c 'exec \"$0\" \"$@\" <" + script.string() + "'";
        arguments += "-";
        break;
      case Source::Unreadable:
        // Its own memory at address 0, which no process has mapped.
        arguments += "/proc/self/mem";
        break;
      case Source::Zeros:
        arguments += "/dev/zero";
        break;
      case Source::Input:
        input = c.text;
        arguments += "-";
        break;
      case Source::ClosedInput:
        // The program is started by a shell that closes its standard input first.
        environment = "sh -c 'exec \"$0\" \"$@\" <&-'";
        arguments += "-";
        break;
    }
    const auto outcome = testing::run_kuimaru(arguments, input, environment);
    EXPECT_EQ(outcome.exit_code, c.exit_code) << c.name << ": " << outcome.err;
    EXPECT_EQ(outcome.err, replaced(c.error, "<script>", script.string())) << c.name;
  }
  fs::remove_all(folder);
}

// A Windows KAZEMIRO.exe found on PATH starts through the wine found there, in its own folder;
// without wine the failed start says why in one line and the category menu goes on.
TEST(WindowsProgram, StartsThroughWineOrSaysThatWineIsMissing) {
  const fs::path folder = testing::fresh_folder("windows-program");
  const fs::path bin = folder / "bin";
  fs::create_directory(bin);
  const fs::path program = bin / "KAZEMIRO.exe";
  std::ofstream(program, std::ios::binary) << "MZ\x90\0\x03\0\0\0"sv;
  fs::permissions(program, fs::perms::owner_all);
  const std::string to_launch = "until MainMenuWaiting\n" + testing::into_category_prompted(4) +
                                "press F1\nuntil EntryRunning 4 1\n";
  const std::string environment = "env PATH='" + bin.string() + "'";

  const auto without = testing::run_kuimaru("--headless --script -",
                                            to_launch + "until CategoryWaiting 4\n", environment);
  EXPECT_EQ(without.exit_code, 0);
  EXPECT_EQ(without.err, "kuimaru: cannot start KAZEMIRO.exe: " + program.string() +
                             ": a Windows program, and wine was not found\n");

  // The fake wine comes first on PATH; the system's folders after it give it its tools. The
  // start says that wine is starting it, and the first time in a wine folder that it prepares
  // that folder first.
  const fs::path record = folder / "record";
  testing::write_executable(bin / "wine", "#!/bin/sh\n{ echo \"$# $*\"; pwd; } > '" +
                                              record.string() + ".part' && mv '" + record.string() +
                                              ".part' '" + record.string() + "'\n");
  const fs::path prefix = folder / "wine prefix";
  const std::string starting = "kuimaru: KAZEMIRO.exe is a Windows program: wine is starting it";
  // clang-format off
  const struct { const char* variables; bool made; std::string notice; } cases[] = {
      {"HOME=@",                 false, starting + " (the first time it prepares its folder @/.wine, which takes a while)\n"},
      {"WINEPREFIX='@/wine prefix'", false, starting + " (the first time it prepares its folder @/wine prefix, which takes a while)\n"},
      {"WINEPREFIX='@/wine prefix'", true,  starting + "\n"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variables);
    if (c.made) {
      fs::create_directory(prefix);
      std::ofstream(prefix / "system.reg") << "WINE REGISTRY Version 2\n";
    }
    const auto with =
        testing::run_kuimaru("--headless --script -", to_launch + "until Launched\n",
                             "env -u WINEPREFIX " + replaced(c.variables, "@", folder.string()) +
                                 " PATH='" + bin.string() + ":/usr/bin:/bin'");
    EXPECT_EQ(with.exit_code, 0) << with.err;
    EXPECT_EQ(with.err, replaced(c.notice, "@", folder.string()));
    ASSERT_TRUE(testing::wait_for_file(record));
    EXPECT_EQ(testing::file_text(record), "1 " + program.string() + "\n" + bin.string() + "\n");
    fs::remove(record);
  }
  fs::remove_all(folder);
}

// The area program the user names, by --area-program or KUIMARU_AREA_PROGRAM, the option
// first, starts in its own folder; a relative name is taken from where kuimaru was started.
// Neither set, or the variable empty, the search goes on as before: here it finds nothing.
TEST(AreaProgram, TheFileTheUserNamesStartsTheOptionBeforeTheVariable) {
  const fs::path folder = testing::fresh_folder("area-program");
  const std::string to_start = "until MainMenuWaiting\n" + testing::into_category_prompted(4) +
                               "press F1\nuntil EntryRunning 4 1\n";
  for (const char* name : {"option", "variable"}) {
    fs::create_directories(folder / name);
    // The note appears whole: written aside, then renamed.
    const std::string note = "../started-by-" + std::string(name);
    std::string script = "#!/bin/sh\npwd > ";
    script.append(note).append(".part && mv ").append(note).append(".part ").append(note);
    testing::write_executable(folder / name / "area program", script + "\n");
  }
  // clang-format off
  const struct { const char* arguments; const char* environment; const char* started; } cases[] = {
      {"--area-program 'option/area program'", "",                                         "option"},
      {"--area-program=option/'area program'", "KUIMARU_AREA_PROGRAM='variable/area program'", "option"},
      {"",                                     "KUIMARU_AREA_PROGRAM='variable/area program'", "variable"},
      {"",                                     "KUIMARU_AREA_PROGRAM=",                       nullptr},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.arguments) + " " + c.environment);
    const auto outcome = testing::run_kuimaru(
        std::string("--headless --script - ") + c.arguments,
        to_start + (c.started ? "until Launched\n" : "until CategoryWaiting 4\n"),
        "cd '" + folder.string() + "' && env -u KUIMARU_AREA_PROGRAM " + c.environment +
            " PATH=/usr/bin:/bin");
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    if (!c.started) {
      EXPECT_TRUE(
          outcome.err.starts_with("kuimaru: cannot start KAZEMIRO.exe: \"KAZEMIRO.exe\" "
                                  "was not found in "))
          << outcome.err;
      continue;
    }
    EXPECT_EQ(outcome.err, "");
    const fs::path note = folder / ("started-by-" + std::string(c.started));
    ASSERT_TRUE(testing::wait_for_file(note));
    EXPECT_EQ(testing::file_text(note), (folder / c.started).string() + "\n");
    fs::remove(note);
  }
  fs::remove_all(folder);
}

// A named file that is not there, or cannot be run, is the failed start's reason, by its
// absolute name; the category menu goes on as for any failed start.
TEST(AreaProgram, ANamedFileThatCannotStartIsTheReason) {
  const fs::path folder = testing::fresh_folder("area-program-bad");
  std::ofstream(folder / "plain") << "text\n";
  const std::string to_fail = "until MainMenuWaiting\n" + testing::into_category_prompted(4) +
                              "press F1\nuntil EntryRunning 4 1\nuntil CategoryWaiting 4\n";
  // clang-format off
  const struct { const char* named; std::string reason; } cases[] = {
      {"missing", (folder / "missing").string() + ": no such file"},
      {".",       folder.string() + "/.: not a program file"},
      {"plain",   (folder / "plain").string() + ": not executable"},
  };
  // clang-format on
  for (const auto& c : cases) {
    const auto outcome =
        testing::run_kuimaru(std::string("--headless --script - --area-program ") + c.named,
                             to_fail, "cd '" + folder.string() + "' &&");
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "kuimaru: cannot start KAZEMIRO.exe: " + c.reason + "\n");
  }
  const auto empty = testing::run_kuimaru("--headless --area-program=");
  EXPECT_EQ(empty.exit_code, 2);
  EXPECT_EQ(empty.err,
            "kuimaru: option --area-program needs a file, not an empty name (kuimaru --help lists "
            "the options)\n");
  fs::remove_all(folder);
}

}  // namespace
}  // namespace kuimaru
