// The kuimaru executable: its options, its exit codes and its messages.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/screen.hpp"
#include "tests/support/program_run.hpp"
#include "tests/support/test_support.hpp"

namespace kuimaru {
namespace {

using testing::run_kuimaru;

// Counts newline characters, so a last line without one is not counted. An expected count of 1
// therefore also asks that the message ends its line.
int lines_in(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// `text` with every "@" replaced by `folder`.
std::string in_folder(std::string text, const std::filesystem::path& folder) {
  // The search resumes at `at`, which the loop body has already moved past the inserted text. With
  // the folder "/t/x", "@/a @/b" is replaced at 0, the search goes on from 4, and the second "@"
  // is found at 7.
  for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
    text.replace(at, 1, folder.string());
    // Skipping the inserted path matters when the path itself holds an "@": searched again, it
    // would be replaced inside itself without end.
    at += folder.string().size();
  }
  return text;
}

// The leading blank belongs to the hint, so a test can append it straight to a message and compare
// the whole line.
const std::string hint = " (kuimaru --help lists the options)";

// The two long options run once, and their outcomes are kept as the reference that the short forms
// are compared with further down.
TEST(CommandLine, HelpAndVersion) {
  const auto help = run_kuimaru("--help");
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: kuimaru [OPTION]...\n")) << help.out;
  const auto version = run_kuimaru("--version");
  EXPECT_EQ(version.exit_code, 0);
  std::istringstream lines(version.out);
  std::vector<std::string> version_lines;
  for (std::string line; std::getline(lines, line);) version_lines.push_back(line);
  ASSERT_GE(version_lines.size(), 4u) << version.out;
  EXPECT_EQ(version_lines[0], "kuimaru 1.0.0");
  EXPECT_EQ(version_lines[1], "Copyright (C) 2026 the kuimaru developers");
  // The licences are paragraphs of their own.
  EXPECT_EQ(version_lines[2], "");
  EXPECT_TRUE(version_lines[3].starts_with("License MIT")) << version_lines[3];
  // The two newlines in front and the one behind make the match a line that follows a blank one,
  // not words somewhere inside a paragraph.
  EXPECT_NE(version.out.find("\n\nGNU Unifont glyphs: GNU GPL v2 or later\n"), std::string::npos);
  // The first element is spelled out as a pair to give the list its type; the bare braces of the
  // second could not be deduced alone. The pointers refer to the outcomes above, so the long forms
  // are not run again.
  for (const auto& [short_form, long_form] : {std::pair{"-h", &help}, {"-V", &version}}) {
    const auto outcome = run_kuimaru(short_form);
    EXPECT_EQ(outcome.exit_code, 0) << short_form;
    EXPECT_EQ(outcome.out, long_form->out) << short_form;
    EXPECT_EQ(outcome.err, "") << short_form;
  }
}

// An option's value after "=" is the same as the value in the next word.
TEST(CommandLine, AValueMayFollowItsOptionAfterAnEqualsSign) {
  const auto folder = testing::fresh_folder("cli-equals");
  // One script serves both runs, each reading it from standard input, so the two traces can differ
  // only through the way the options are written.
  const std::string script = "until MainMenuWaiting\npress F3\nuntil CategoryWaiting 3\n";
  const auto apart = run_kuimaru("--headless --script - --trace - --pause-unit-ms 5", script);
  // This run sends its trace to a file and adds times to it, while the one before prints a plain
  // trace on standard output. The two are brought to the same form before they are compared.
  const auto joined = run_kuimaru(
      in_folder("--headless --script=- --trace=@/trace --pause-unit-ms=5 --trace-time", folder),
      script);
  EXPECT_EQ(apart.exit_code, 0) << apart.err;
  EXPECT_EQ(joined.exit_code, 0) << joined.err;
  const std::string timed = testing::file_text(folder / "trace");
  EXPECT_TRUE(apart.out.ends_with("state CategoryWaiting 3\n")) << apart.out;
  // Taking the "[digits] " mark off every line, so that "[120] state X" becomes "state X", must
  // leave exactly the untimed trace.
  EXPECT_EQ(std::regex_replace(timed, std::regex(R"(\[\d+\] )"), ""), apart.out);
  // Without this check the comparison above would also pass if --trace-time did nothing, since
  // there would be no marks to take off.
  EXPECT_NE(timed, apart.out);
  std::filesystem::remove_all(folder);
}

// Each bad start: its one line on standard error and its exit code. "@" stands for a folder of
// the test's own holding a FIFO, a plain file and a folder. A usage error carries the hint to
// --help; a file that cannot be read or written says only that.
TEST(CommandLine, EveryBadStartGivesOneLineAndItsExitCode) {
  // `arguments`, `input` and `message` may hold "@" and go through in_folder; `output` is handed
  // over as it stands.
  struct Case {
    const char* arguments;
    const char* input;
    const char* output;  // a redirection of standard output; "": a file
    const char* message;
    int exit_code;
    bool usage;  // the message ends with the hint to --help
  };
  // The numbers probe both sides of each range: 0 and 17 around 1 to 16, -5 and 60001 around 0 to
  // 60000. 2147483648 is one more than a 32-bit int holds, and 1e-400 and 1e400 lie outside what a
  // double can represent; these must be reported as out of range, not as "not a number". Writes to
  // /dev/full fail for lack of space, and ">&-" starts the program with standard output closed,
  // which gives the two causes expected in the output cases.
  const Case cases[] = {
      {"--bogus", "", "", "unknown option \"--bogus\"", 2, true},
      {"--bogus=1", "", "", "unknown option \"--bogus\"", 2, true},
      {"-x", "", "", "unknown option \"-x\"", 2, true},
      {"--headless --script", "", "", "option --script needs a value", 2, true},
      {"--headless=yes", "", "", "option --headless takes no value", 2, true},
      {"--record @/frames", "", "", "option --record needs --headless", 2, true},
      {"--scale 0", "", "", "option --scale: \"0\" is out of range (1 to 16)", 2, true},
      {"--scale=17", "", "", "option --scale: \"17\" is out of range (1 to 16)", 2, true},
      {"--scale -1", "", "", "option --scale: \"-1\" is out of range (1 to 16)", 2, true},
      {"--scale 2147483648", "", "", "option --scale: \"2147483648\" is out of range (1 to 16)", 2,
       true},
      {"--scale 99999999999", "", "", "option --scale: \"99999999999\" is out of range (1 to 16)",
       2, true},
      {"--scale two", "", "", "option --scale: \"two\" is not a number", 2, true},
      {"--scale 2x", "", "", "option --scale: \"2x\" is not a number", 2, true},
      {"--scale=", "", "", "option --scale: \"\" is not a number", 2, true},
      {"--fullscreen-fit blurry", "", "",
       "option --fullscreen-fit: \"blurry\" is neither sharp nor whole", 2, true},
      {"--fullscreen-fit", "", "", "option --fullscreen-fit needs a value", 2, true},
      {"--pause-unit-ms -5", "", "",
       "option --pause-unit-ms: \"-5\" is out of range (0 to 60000 milliseconds)", 2, true},
      {"--pause-unit-ms 60001", "", "",
       "option --pause-unit-ms: \"60001\" is out of range (0 to 60000 milliseconds)", 2, true},
      {"--pause-unit-ms 1e-400", "", "",
       "option --pause-unit-ms: \"1e-400\" is out of range (0 to 60000 milliseconds)", 2, true},
      {"--pause-unit-ms=1e400", "", "",
       "option --pause-unit-ms: \"1e400\" is out of range (0 to 60000 milliseconds)", 2, true},
      {"--pause-unit-ms inf", "", "",
       "option --pause-unit-ms: \"inf\" is out of range (0 to 60000 milliseconds)", 2, true},
      {"--pause-unit-ms nan", "", "", "option --pause-unit-ms: \"nan\" is not a number", 2, true},
      {"--headless --script @/missing", "", "",
       "cannot read the script @/missing: No such file or directory", 2, false},
      {"--headless --trace @/missing/trace", "", "",
       "cannot write the trace @/missing/trace: No such file or directory", 2, false},
      {"--headless --record @/plain/frames", "", "",
       "cannot make the frame folder @/plain/frames: Not a directory", 2, false},
      {"--headless --script -", "until MainMenuWaiting\nshot @/fifo\n", "",
       "standard input: script line 2: cannot write @/fifo: a FIFO, not a regular file", 2, false},
      {"--headless --script -", "until MainMenuWaiting\nshot @/folder\n", "",
       "standard input: script line 2: cannot write @/folder: a folder, not a regular file", 2,
       false},
      {"--help", "", ">/dev/full", "cannot write standard output: No space left on device", 1,
       false},
      {"-h", "", ">&-", "cannot write standard output: Bad file descriptor", 1, false},
      {"--version", "", ">/dev/full", "cannot write standard output: No space left on device", 1,
       false},
      {"-V", "", ">&-", "cannot write standard output: Bad file descriptor", 1, false},
      // A trace longer than any buffer fails during the run, a short one at its end.
      {"--headless --trace /dev/full", "", "",
       "cannot write the trace /dev/full: No space left on device", 1, false},
      {"--headless --script - --trace=/dev/full", "steps 1\n", "",
       "cannot write the trace /dev/full: No space left on device", 1, false},
      {"--headless --trace -", "", ">/dev/full",
       "cannot write the trace on standard output: No space left on device", 1, false},
      {"--headless --script - --trace -", "steps 1\n", ">/dev/full",
       "cannot write the trace on standard output: No space left on device", 1, false},
      {"--headless --trace -", "", ">&-",
       "cannot write the trace on standard output: Bad file descriptor", 1, false},
  };
  const auto folder = testing::fresh_folder("cli-bad-start");
  // The shot case that names this FIFO must be refused by the kind of file it is: opening a FIFO
  // for writing normally waits for a reader, and here there is none.
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  // The stream is a temporary, closed at the end of the statement, so the text is on disk before
  // the program starts.
  std::ofstream(folder / "plain") << "plain";
  std::filesystem::create_directory(folder / "folder");
  for (const auto& c : cases) {
    const std::string arguments = in_folder(c.arguments, folder);
    // The redirection is part of the trace message because two cases share the arguments
    // "--headless --trace -" and differ only in where standard output goes.
    SCOPED_TRACE(arguments + " " + c.output);
    const auto outcome = run_kuimaru(arguments, in_folder(c.input, folder), "", c.output);
    EXPECT_EQ(outcome.exit_code, c.exit_code);
    // Comparing the whole of standard error also rules out any second line. For "--scale 0" it
    // must be the prefix "kuimaru: ", the message, the hint and one newline.
    EXPECT_EQ(outcome.err,
              "kuimaru: " + in_folder(c.message, folder) + (c.usage ? hint : "") + "\n");
  }
  // Checked once after all cases, since they share the folder: the FIFO was not replaced by a
  // picture, the plain file kept its text, and nothing was left in the folder, not even a
  // temporary.
  EXPECT_TRUE(std::filesystem::is_fifo(folder / "fifo"));
  EXPECT_EQ(testing::file_text(folder / "plain"), "plain");
  EXPECT_TRUE(std::filesystem::is_empty(folder / "folder"));
  std::filesystem::remove_all(folder);
}

// A start that fails, however late, leaves a trace file from an earlier run as it was.
TEST(CommandLine, AFailedStartLeavesAnOldTraceAsItWas) {
  // `environment` is a command put in front of the program, such as env with variables to remove.
  struct Case {
    const char* arguments;
    const char* input;
    const char* environment;
    int exit_code;
  };
  // The starts fail at different points: at the frame folder, at a bad second script line, at a
  // script that is missing and, with exit code 1, at opening the window. Each of them names the
  // old trace, so opening it for writing too early would empty it.
  const Case cases[] = {
      {"--headless --trace @/old.trace --record @/plain", "", "", 2},
      {"--headless --trace @/old.trace --record @/fifo", "", "", 2},
      {"--headless --trace @/old.trace --script -", "until MainMenuWaiting\nbogus\n", "", 2},
      {"--headless --trace @/old.trace --script @/missing", "", "", 2},
      {"--trace @/old.trace", "", "env -u DISPLAY -u WAYLAND_DISPLAY", 1},
  };
  const auto folder = testing::fresh_folder("cli-old-trace");
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  std::ofstream(folder / "plain") << "plain";
  const std::string old_trace = "state Opening\nstate MainMenuWaiting\n";
  for (const auto& c : cases) {
    const std::string arguments = in_folder(c.arguments, folder);
    SCOPED_TRACE(arguments);
    // Written anew for each case, so that damage done by one start cannot show up as the failure
    // of the next.
    std::ofstream(folder / "old.trace") << old_trace;
    const auto outcome = run_kuimaru(arguments, c.input, c.environment);
    EXPECT_EQ(outcome.exit_code, c.exit_code) << outcome.err;
    EXPECT_EQ(lines_in(outcome.err), 1) << outcome.err;
    // The full text is compared, which catches a file that was emptied as well as one that was
    // added to.
    EXPECT_EQ(testing::file_text(folder / "old.trace"), old_trace);
  }
  std::filesystem::remove_all(folder);
}

// The first script line is valid and could run by itself. The empty standard output, where the
// trace would go, shows that the whole script is checked before the first state is entered.
TEST(CommandLine, ABadScriptLineIsNamedAndNothingRuns) {
  const auto outcome =
      run_kuimaru("--headless --script - --trace -", "until MainMenuWaiting\npress F9\n");
  EXPECT_EQ(outcome.exit_code, 2);
  EXPECT_EQ(outcome.err, "kuimaru: standard input: script line 2: press takes one of F1 to F5\n");
  EXPECT_EQ(outcome.out, "");
}

TEST(CommandLine, HeadlessWithoutAScriptRunsToTheMainMenu) {
  const auto outcome = run_kuimaru("--headless --trace - --trace-time");
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.err, "");
  std::istringstream lines(outcome.out);
  std::string line, last;
  // regex_match has to cover the entire line, so a line with anything before its time, or with
  // nothing after it, fails.
  const std::regex timed(R"(\[\d+\] .+)");
  while (std::getline(lines, line)) {
    EXPECT_TRUE(std::regex_match(line, timed)) << line;
    last = line;
  }
  // `last` stays empty if the program printed no line at all, so this check also fails for an
  // empty trace, which the loop alone would let through.
  EXPECT_TRUE(last.ends_with("] state MainMenuWaiting")) << last;
}

// Headless there is no window: its options do nothing, which one line says; the run goes on.
TEST(CommandLine, HeadlessSaysThatTheWindowsOptionsDoNothing) {
  // clang-format off
  const struct { const char* arguments; const char* line; } cases[] = {
      {"--headless",                                           ""},
      {"--headless --scale 2",                                 "--scale does nothing"},
      {"--fullscreen --headless",                              "--fullscreen does nothing"},
      {"--headless --scale 3 --fullscreen-fit=whole",          "--scale and --fullscreen-fit do nothing"},
      {"--headless --fullscreen-fit sharp --fullscreen --scale 1",
       "--scale, --fullscreen and --fullscreen-fit do nothing"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    // The trace is requested only to show that the run went on to the main menu after the line on
    // standard error.
    const auto outcome = run_kuimaru(std::string(c.arguments) + " --trace -");
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_TRUE(outcome.out.ends_with("state MainMenuWaiting\n")) << outcome.out;
    // An empty `line` stands for a run that must say nothing. Otherwise the options are named in a
    // fixed order, whatever the order on the command line: the last case gives --fullscreen-fit
    // first, yet the message starts with --scale.
    EXPECT_EQ(outcome.err,
              *c.line ? "kuimaru: " + std::string(c.line) + " with --headless: there is no window\n"
                      : "");
  }
  // The environment serves the window's menu entry: headless it says nothing.
  EXPECT_EQ(run_kuimaru("--headless", "", "env KUIMARU_FULLSCREEN=1").err, "");
}

TEST(CommandLine, WithoutADisplayTheWindowCannotOpen) {
  // Both variables are removed, so the test behaves the same on a desktop, where X11 or Wayland
  // would otherwise be found.
  const auto outcome = run_kuimaru("", "", "env -u DISPLAY -u WAYLAND_DISPLAY");
  EXPECT_EQ(outcome.exit_code, 1);
  // Only the start is compared, because the cause that follows is not fixed by this test. The
  // message must still mention --headless and stay on one line.
  EXPECT_TRUE(outcome.err.starts_with("kuimaru: cannot open a window: ")) << outcome.err;
  EXPECT_NE(outcome.err.find("--headless"), std::string::npos);
  EXPECT_EQ(lines_in(outcome.err), 1);
}

TEST(CommandLine, AScriptUsedUpEndsTheHeadlessRun) {
  const auto folder = testing::fresh_folder("cli-shot");
  const auto shot = folder / "menu.png";
  // The script says nothing about ending; the run has to stop by itself, with exit code 0, once
  // the shot on its last line is taken.
  const auto outcome =
      run_kuimaru("--headless --script -", "until MainMenuWaiting\nshot " + shot.string() + "\n");
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  // Reading the picture back shows that the file was finished by the time the program ended, not
  // merely created.
  EXPECT_EQ(console::read_png(shot).width, 640);
  std::filesystem::remove_all(folder);
}

// Frames recorded onto a disk that fills up: the run ends with the frame's name and the cause,
// and exit 2 as for a shot, and every file left is a whole frame, with no temporary beside
// them.
TEST(CommandLine, RecordingOntoAFullDiskEndsWithTheCauseAndLeavesOnlyWholeFrames) {
  const auto folder = testing::fresh_folder("cli-full-disk");
  const auto disk = folder / "disk";
  std::filesystem::create_directory(disk);
  // A tmpfs limited to 8 KiB fills up after very few frames without touching the real disk.
  // Mounting needs privileges that a test run often lacks, so a refusal skips the test, after its
  // folder is removed.
  if (::mount("kuimaru-test", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=8k") != 0) {
    std::filesystem::remove_all(folder);
    GTEST_SKIP() << "no tmpfs of the test's own: " << std::strerror(errno);
  }
  const auto outcome = run_kuimaru("--headless --record '" + (disk / "frames").string() + "'");
  int frames = 0;
  bool all_whole = true;
  // Names that do not look like a frame's, such as a temporary left behind, are collected rather
  // than counted, so that a failure prints them.
  std::vector<std::string> others;
  for (const auto& entry : std::filesystem::directory_iterator(disk / "frames")) {
    const std::string name = entry.path().filename().string();
    // Six digits, a dash and eight digits, as in 000001-00000000.png.
    if (!std::regex_match(name, std::regex(R"(\d{6}-\d{8}\.png)"))) {
      others.push_back(name);
      continue;
    }
    ++frames;
    // A file that cannot be read as a picture is noted as not whole instead of ending the test
    // here, so the code below still gets to unmount the disk.
    try {
      all_whole = all_whole && console::read_png(entry.path()).width == 640;
    } catch (const std::runtime_error&) {
      all_whole = false;
    }
  }
  ::umount(disk.c_str());
  // The frames vanish with the mount, so all that the checks need was gathered before it. The
  // folder can be removed only after unmounting, as a mount point in use cannot be deleted.
  std::filesystem::remove_all(folder);
  EXPECT_EQ(outcome.exit_code, 2);
  // Which frame finds the disk full is not fixed, so its name is matched by pattern while the
  // folder and the cause are spelled out.
  EXPECT_TRUE(std::regex_match(outcome.err,
                               std::regex("kuimaru: cannot write " + (disk / "frames").string() +
                                          R"(/\d{6}-\d{8}\.png: No space left on device\n)")))
      << outcome.err;
  // At least one frame must have fitted; with none, `all_whole` would still be true and prove
  // nothing.
  EXPECT_GT(frames, 0);
  EXPECT_TRUE(all_whole);
  EXPECT_EQ(others, std::vector<std::string>{});
}

// Neither a shot nor a recorded frame is written over the trace's own file, by any name: the
// trace would go on into a file that no name leads to. "@" is the test's folder.
TEST(CommandLine, NoShotOrFrameReplacesTheTrace) {
  // An empty `trace` marks the cases refused so early that no trace file may exist afterwards.
  struct Case {
    const char* arguments;
    const char* input;
    const char* message;
    const char* trace;  // the file that holds the trace
  };
  const std::string to_menu = "until MainMenuWaiting\n";
  // The trace is reached by its own name, through a symbolic link, as the name of the first frame,
  // and as the frame folder itself, once spelled differently with "/./" and a final slash. In the
  // third case nothing here creates @/frames, so the program has to make the frame folder before
  // it opens the trace inside it.
  const Case cases[] = {
      {"--script - --trace @/trace", "until MainMenuWaiting\nshot @/trace\n",
       "standard input: script line 2: cannot write @/trace: the trace's own file", "@/trace"},
      {"--script - --trace @/trace", "until MainMenuWaiting\nshot @/link.png\n",
       "standard input: script line 2: cannot write @/link.png: the trace's own file", "@/trace"},
      {"--trace @/frames/000001-00000000.png --record @/frames", "",
       "cannot write @/frames/000001-00000000.png: the trace's own file",
       "@/frames/000001-00000000.png"},
      {"--trace @/same --record @/same", "", "the frame folder @/same is the trace's own file", ""},
      {"--trace @/same --record @/./same/", "",
       "the frame folder @/./same/ is the trace's own file", ""},
  };
  for (const auto& c : cases) {
    // Each case gets a new folder, because a trace or frame folder left by the one before would
    // change what the next one meets.
    const auto folder = testing::fresh_folder("cli-trace-kept");
    // The target is relative and so resolves beside the link. It points at nothing until the
    // program creates its trace there.
    std::filesystem::create_symlink("trace", folder / "link.png");
    const std::string arguments = "--headless " + in_folder(c.arguments, folder);
    SCOPED_TRACE(arguments);
    const auto outcome = run_kuimaru(arguments, in_folder(c.input, folder));
    EXPECT_EQ(outcome.exit_code, 2);
    EXPECT_EQ(outcome.err, "kuimaru: " + in_folder(c.message, folder) + "\n");
    if (*c.trace != '\0') {
      // The trace must still be found under its name with its first state in it, which a picture
      // written over it would have destroyed.
      EXPECT_TRUE(testing::file_text(in_folder(c.trace, folder)).starts_with("state Opening\n"));
    } else {
      // Neither a trace file nor a frame folder may have been created under the shared name.
      EXPECT_FALSE(std::filesystem::exists(folder / "same"));
    }
    std::filesystem::remove_all(folder);
  }
}

// Frames go only into a folder of the program's own, and only as files of their own: a folder
// of another user, or a link at a frame's name, is refused before anything is written there.
// Making files of other users needs root.
TEST(CommandLine, FramesGoOnlyIntoAFolderOfTheProgramsOwn) {
  if (::geteuid() != 0) GTEST_SKIP() << "files of other users need root";
  const auto folder = testing::fresh_folder("cli-frame-folder");
  std::ofstream(folder / "victim") << "precious";
  std::filesystem::create_directory(folder / "theirs");
  // Any owner other than root would do, since the program runs as root here. If the change failed,
  // the folder would be the program's own and the case would test nothing, hence the ASSERT.
  ASSERT_EQ(::chown((folder / "theirs").c_str(), 65534, 65534), 0);
  std::filesystem::create_directory(folder / "linked");
  // The link bears the name of the first frame, so the very first write meets it. Its folder stays
  // root's own and passes the check on the owner, which leaves the link as the only reason to
  // refuse.
  std::filesystem::create_symlink(folder / "victim", folder / "linked" / "000001-00000000.png");
  struct Case {
    const char* frames;
    const char* locale;
    const char* message;
  };
  const Case cases[] = {
      {"@/theirs", "C", "cannot make the frame folder @/theirs: a folder of another user"},
      {"@/theirs", "ja_JP.UTF-8",
       "画面を記録するフォルダー @/theirs を作成できません: ほかのユーザーのフォルダーです"},
      {"@/linked", "C",
       "cannot write @/linked/000001-00000000.png: a symbolic link, not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.frames) + " " + c.locale);
    // LC_ALL overrides the other locale variables, so the language of the message depends on the
    // case and not on the machine's settings.
    const auto outcome = run_kuimaru("--headless --record " + in_folder(c.frames, folder), "",
                                     std::string("env LC_ALL=") + c.locale);
    EXPECT_EQ(outcome.exit_code, 2);
    EXPECT_EQ(outcome.err, "kuimaru: " + in_folder(c.message, folder) + "\n");
  }
  // Empty means that not even a temporary was put into the other user's folder, and the unchanged
  // "victim" shows that nothing was written through the link.
  EXPECT_TRUE(std::filesystem::is_empty(folder / "theirs"));
  EXPECT_EQ(testing::file_text(folder / "victim"), "precious");
  std::filesystem::remove_all(folder);
}

// As root, a shot through a link that another user planted in a sticky folder that everyone
// may write to (such as /tmp, here one of the test's own) is refused: the link's target stays.
TEST(CommandLine, AShotThroughAnotherUsersLinkInASharedFolderIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "files of other users need root";
  const auto folder = testing::fresh_folder("cli-planted-link");
  const auto shared = folder / "shared";
  std::filesystem::create_directory(shared);
  // The mode is set by chmod, which the umask does not affect, unlike the mode at creation. The
  // leading 1 is the sticky bit, and 777 lets everyone write.
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  std::ofstream(folder / "important") << "precious";
  std::filesystem::create_symlink(folder / "important", shared / "x.png");
  // lchown changes the link itself; chown would follow it and give away "important" instead. The
  // folder and the program both belong to root, so the link's owner is now neither the writer nor
  // the folder's owner, which is the condition for the refusal.
  ASSERT_EQ(::lchown((shared / "x.png").c_str(), 65534, 65534), 0);
  const std::string script = "until MainMenuWaiting\nshot " + (shared / "x.png").string() + "\n";
  const auto outcome = run_kuimaru("--headless --script -", script, "env LC_ALL=C");
  EXPECT_EQ(outcome.exit_code, 2);
  EXPECT_EQ(outcome.err, "kuimaru: standard input: script line 2: cannot write " +
                             (shared / "x.png").string() +
                             ": a symbolic link in a sticky folder that everyone may write to, "
                             "owned by neither the writer nor the folder's owner\n");
  // The second run meets the same link, so the first must have left it in place. Only the language
  // of the message may differ.
  const auto japanese = run_kuimaru("--headless --script -", script, "env LC_ALL=ja_JP.UTF-8");
  EXPECT_EQ(japanese.exit_code, 2);
  EXPECT_EQ(japanese.err, "kuimaru: 標準入力: スクリプトの 2 行目: " + (shared / "x.png").string() +
                              " を書き込めません: 誰もが書き込めるスティッキーなフォルダーにある"
                              "シンボリックリンクで、書き込む本人のものでもフォルダーの所有者の"
                              "ものでもありません\n");
  // Read after both runs, so it covers the two refusals together.
  EXPECT_EQ(testing::file_text(folder / "important"), "precious");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kuimaru
