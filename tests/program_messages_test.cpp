// The kuimaru executable's messages in the user's language: the locale chooses English or
// Japanese, and every message that a run can give reads as it should in each.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/flow_run.hpp"
#include "tests/support/process.hpp"
#include "tests/support/program_run.hpp"
#include "tests/support/test_support.hpp"

namespace kuimaru {
namespace {

namespace fs = std::filesystem;

// The shell words that run kuimaru in the C locale, and in a Japanese one as a desktop session
// sets it: LANG alone.
const std::string c_locale = "/usr/bin/env LC_ALL=C";
// Clearing LC_ALL and LC_MESSAGES matters because either one, inherited from the shell that runs
// the tests, would outrank LANG. The full path to env matters too: several tests put a PATH in
// front that holds no env, so a bare name would not be found.
const std::string japanese_locale = "/usr/bin/env -u LC_ALL -u LC_MESSAGES LANG=ja_JP.UTF-8";

// `text` with "{folder}" and "{own}" replaced by the test's folder and kuimaru's own.
std::string placed(std::string text, const fs::path& folder) {
  // The pairs are applied in order, one full pass over the text for each. A "{sdl}" mark is not in
  // the list and passes through untouched, for ReadsInEnglishAndInJapanese to handle.
  const std::pair<std::string, std::string> names[] = {
      {"{folder}", folder.string()},
      {"{own}", testing::kuimaru_executable().parent_path().string()}};
  for (const auto& [name, value] : names) {
    for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at)) {
      text.replace(at, name.size(), value);
      // Continues after the inserted value, so that a path that happened to contain the name
      // itself would not be replaced again without end.
      at += value.size();
    }
  }
  return text;
}

// The run that says which language the program speaks: a bad option.
const std::string english_line =
    "kuimaru: unknown option \"--bogus\" (kuimaru --help lists the options)\n";
const std::string japanese_line =
    "kuimaru: \"--bogus\" というオプションはありません (オプションの一覧は kuimaru --help "
    "で表示されます)\n";

// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty chooses, as POSIX orders
// them; it is Japanese where it names ja, in any form.
TEST(Messages, TheLocaleChoosesTheLanguage) {
  // Each environment is a list of words for env: "-u NAME" clears a variable that the test's own
  // environment may hold, and "NAME=" sets it empty. A variable that a higher one outranks need
  // not be cleared, so "LC_ALL=C" stands alone. jam_JM guards against a bare match on the first
  // two letters, and the last row shows that LANGUAGE has no say.
  const struct {
    const char* environment;
    bool japanese;
  } cases[] = {
      {"-u LC_ALL -u LC_MESSAGES -u LANG", false},
      {"LC_ALL=C", false},
      {"LC_ALL=POSIX", false},
      {"LC_ALL=C.UTF-8", false},
      {"-u LC_ALL -u LC_MESSAGES LANG=ja_JP.UTF-8", true},
      {"-u LC_ALL -u LC_MESSAGES LANG=ja_JP.eucJP", true},
      {"-u LC_ALL -u LC_MESSAGES LANG=ja_JP", true},
      {"-u LC_ALL -u LC_MESSAGES LANG=ja", true},
      {"-u LC_ALL -u LC_MESSAGES LANG=ja@cjknarrow", true},
      {"-u LC_ALL -u LC_MESSAGES LANG=jam_JM", false},
      {"-u LC_ALL -u LC_MESSAGES LANG=en_US.UTF-8", false},
      {"-u LC_ALL -u LC_MESSAGES LANG=de_DE.UTF-8", false},
      {"LC_ALL= LC_MESSAGES= LANG=ja_JP.UTF-8", true},
      {"LC_ALL=C LANG=ja_JP.UTF-8", false},
      {"LC_ALL=ja_JP.UTF-8 LANG=C", true},
      {"-u LC_ALL LC_MESSAGES=ja_JP.UTF-8 LANG=C", true},
      {"-u LC_ALL LC_MESSAGES=C LANG=ja_JP.UTF-8", false},
      {"LC_ALL=ja_JP.UTF-8 LC_MESSAGES=C", true},
      {"-u LC_ALL -u LC_MESSAGES LANGUAGE=ja LANG=C", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.environment);
    // A bad option ends the run before any script or window matters, and with code 2 in both
    // languages, so the text on standard error is what tells the languages apart.
    const auto outcome = testing::run_kuimaru("--bogus", "", std::string("env ") + c.environment);
    EXPECT_EQ(outcome.exit_code, 2);
    EXPECT_EQ(outcome.err, c.japanese ? japanese_line : english_line);
  }
}

// The trace is an interface, not a message: a Japanese run traces what an English one does,
// the reason of a failed start in English, while its line on standard error is Japanese.
TEST(Messages, TheTraceStaysEnglish) {
  // The folder stays empty and becomes the whole PATH, so the search for KAZEMIRO.exe has to fail,
  // and with a reason the test can spell out.
  const fs::path folder = testing::fresh_folder("messages-trace");
  // F1 in category 4 runs entry 1, which tries to start the program. The failed start leads back
  // to CategoryWaiting 4, where the script ends.
  const std::string script = "until MainMenuWaiting\n" + testing::into_category_prompted(4) +
                             "press F1\nuntil EntryRunning 4 1\nuntil CategoryWaiting 4\n";
  // The first env is still found through the shell's own PATH. It then starts the locale's env,
  // which has a full path and so does not depend on the new one.
  const std::string before = "env PATH=" + folder.string() + " ";
  const auto english =
      testing::run_kuimaru("--headless --trace - --script -", script, before + c_locale);
  const auto japanese =
      testing::run_kuimaru("--headless --trace - --script -", script, before + japanese_locale);
  // The reason lists the searched places in order: kuimaru's own folder first, then the entries of
  // PATH, here the one empty folder.
  const std::string reason = "\"KAZEMIRO.exe\" was not found in " +
                             testing::kuimaru_executable().parent_path().string() + ", " +
                             folder.string();
  // The newlines on both sides make this match a whole trace line, so extra words before or after
  // the reason would fail.
  EXPECT_NE(english.out.find("\nrun failed: " + reason + "\n"), std::string::npos) << english.out;
  // Compares the whole traces, so a translated word anywhere in the Japanese run's trace fails,
  // not just one in the failure's line.
  EXPECT_EQ(japanese.out, english.out);
  EXPECT_EQ(english.err, "kuimaru: cannot start KAZEMIRO.exe: " + reason + "\n");
  // Only the opening is compared here; the full Japanese wording of this failure is checked by the
  // first row of start_cases.
  EXPECT_TRUE(japanese.err.starts_with("kuimaru: KAZEMIRO.exe を起動できません: ")) << japanese.err;
  fs::remove_all(folder);
}

// The help and the version's licences are the catalogue's in Japanese; the program's name and
// version stay the first line, as the manual page reads them.
TEST(Messages, TheHelpAndTheVersionSpeakTheLanguage) {
  // The locale words go in front of the program, so the shell runs env, and env runs kuimaru with
  // the changed variables.
  const auto english_help = testing::run_kuimaru("--help", "", c_locale);
  const auto japanese_help = testing::run_kuimaru("--help", "", japanese_locale);
  EXPECT_TRUE(english_help.out.starts_with("Usage: kuimaru [OPTION]...\n")) << english_help.out;
  EXPECT_TRUE(
      japanese_help.out.starts_with("使用法: kuimaru [オプション]...\n\n"
                                    "測量計算パッケージ体験版のスタートアップメニューを、\n"))
      << japanese_help.out;
  const auto japanese_version = testing::run_kuimaru("--version", "", japanese_locale);
  EXPECT_EQ(japanese_version.exit_code, 0);
  // The whole text is compared, so a new version number or licence line has to be changed here as
  // well.
  EXPECT_EQ(japanese_version.out,
            "kuimaru 1.0.0\n"
            "Copyright (C) 2026 kuimaru の開発者\n"
            "\n"
            "ライセンス: MIT <https://opensource.org/license/mit>\n"
            "\n"
            "これはフリーソフトウェアです。自由に変更し、再配布できます。\n"
            "法律で認められる限り、保証は一切ありません。\n"
            "\n"
            "GNU Unifont のグリフ: GNU GPL バージョン 2 以降\n");
}

// A run, and the line it ends with in each language. "{folder}" is a folder of the test's own
// with a FIFO, a socket, a folder, a plain file, links and stand-ins for the area program and
// wine; "{own}" is kuimaru's own folder.
struct Case {
  // Shell words, not a list of arguments: they go into a command line after "{folder}" and "{own}"
  // are replaced. The same replacement is made in input, before and both expected lines, but not
  // in output.
  std::string arguments;
  std::string input;
  std::string before;  // shell words before the program: a folder to start in, a variable
  std::string output;  // a redirection of standard output; "": a file
  // One code for both languages, since the locale may change the words but not the result.
  int exit_code;
  // Both texts leave out the "kuimaru: " in front and the newline at the end, which the test adds.
  std::string english;
  std::string japanese;
};

// Command-line errors found while reading the options end with this hint; failures met later, such
// as an unreadable script, do not.
const std::string hint = " (kuimaru --help lists the options)";
const std::string japanese_hint = " (オプションの一覧は kuimaru --help で表示されます)";
const std::string to_the_area_entry = "until MainMenuWaiting\n" +
                                      testing::into_category_prompted(4) +
                                      "press F1\nuntil EntryRunning 4 1\n";
// For starts that fail: the flow returns to the category's prompt, so the script reaches its end
// and the run still exits with 0.
const std::string to_a_failed_start = to_the_area_entry + "until CategoryWaiting 4\n";

// The lists are functions rather than constants, so a list is built when its test runs and can use
// the strings above.
std::vector<Case> command_line_cases() {
  // Rows with exit code 0 are notes: the run carries on and succeeds. Numbers are tried at the
  // edge of their range, 0 for a scale of 1 to 16 and 60001 for a pause of at most 60000.
  // Redirecting with ">&-" closes standard output, so writing to it gives "Bad file descriptor".
  // The system's own reasons stay in English in the Japanese lines too.
  return {
      {"--bogus", "", "", "", 2, "unknown option \"--bogus\"" + hint,
       "\"--bogus\" というオプションはありません" + japanese_hint},
      {"--headless --script", "", "", "", 2, "option --script needs a value" + hint,
       "オプション --script には値が必要です" + japanese_hint},
      {"--headless=yes", "", "", "", 2, "option --headless takes no value" + hint,
       "オプション --headless は値をとりません" + japanese_hint},
      {"--record {folder}/frames", "", "", "", 2, "option --record needs --headless" + hint,
       "オプション --record には --headless が必要です" + japanese_hint},
      {"--scale 0", "", "", "", 2, "option --scale: \"0\" is out of range (1 to 16)" + hint,
       "オプション --scale: \"0\" は範囲外です (1～16)" + japanese_hint},
      {"--pause-unit-ms 60001", "", "", "", 2,
       "option --pause-unit-ms: \"60001\" is out of range (0 to 60000 milliseconds)" + hint,
       "オプション --pause-unit-ms: \"60001\" は範囲外です (0～60000 ミリ秒)" + japanese_hint},
      {"--scale two", "", "", "", 2, "option --scale: \"two\" is not a number" + hint,
       "オプション --scale: \"two\" は数値ではありません" + japanese_hint},
      {"--fullscreen-fit blurry", "", "", "", 2,
       "option --fullscreen-fit: \"blurry\" is neither sharp nor whole" + hint,
       "オプション --fullscreen-fit: \"blurry\" は sharp でも whole でもありません" +
           japanese_hint},
      {"--area-program=", "", "", "", 2,
       "option --area-program needs a file, not an empty name" + hint,
       "オプション --area-program には、空の名前ではなくファイルが必要です" + japanese_hint},
      {"--headless --scale 2", "", "", "", 0,
       "--scale does nothing with --headless: there is no window",
       "--headless ではウィンドウがないので、--scale は何もしません"},
      {"--headless --scale 2 --fullscreen", "", "", "", 0,
       "--scale and --fullscreen do nothing with --headless: there is no window",
       "--headless ではウィンドウがないので、--scale と --fullscreen は何もしません"},
      {"--headless --scale 2 --fullscreen --fullscreen-fit whole", "", "", "", 0,
       "--scale, --fullscreen and --fullscreen-fit do nothing with --headless: there is no window",
       "--headless ではウィンドウがないので、--scale、--fullscreen と --fullscreen-fit "
       "は何もしません"},
      {"--headless --script {folder}/missing", "", "", "", 2,
       "cannot read the script {folder}/missing: No such file or directory",
       "スクリプト {folder}/missing を読み込めません: No such file or directory"},
      {"--headless --script {folder}/folder", "", "", "", 2,
       "cannot read the script {folder}/folder: not a file",
       "スクリプト {folder}/folder を読み込めません: ファイルではありません"},
      {"--headless --trace {folder}/missing/trace", "", "", "", 2,
       "cannot write the trace {folder}/missing/trace: No such file or directory",
       "トレース {folder}/missing/trace を書き込めません: No such file or directory"},
      // 512 bytes at most: the trace's first hand-on fails.
      {"--headless --trace {folder}/trace", "", "ulimit -f 1 &&", "", 1,
       "cannot write the trace {folder}/trace: File too large",
       "トレース {folder}/trace を書き込めません: File too large"},
      {"--headless --trace -", "", "", ">&-", 1,
       "cannot write the trace on standard output: Bad file descriptor",
       "標準出力へのトレースを書き込めません: Bad file descriptor"},
      {"--version", "", "", ">&-", 1, "cannot write standard output: Bad file descriptor",
       "標準出力に書き込めません: Bad file descriptor"},
      {"--headless --record {folder}/plain/frames", "", "", "", 2,
       "cannot make the frame folder {folder}/plain/frames: Not a directory",
       "画面を記録するフォルダー {folder}/plain/frames を作成できません: Not a directory"},
      {"--headless --trace {folder}/trace --record {folder}/trace", "", "", "", 2,
       "the frame folder {folder}/trace is the trace's own file",
       "画面を記録するフォルダー {folder}/trace は、トレースのファイルそのものです"},
      // The folder kuimaru starts in is gone: a relative name has nowhere to be taken from.
      {"--headless --area-program x", "",
       "mkdir {folder}/gone && cd {folder}/gone && rmdir {folder}/gone &&", "", 2,
       "cannot find the area program x: No such file or directory",
       "面積計算のプログラム x の場所がわかりません: No such file or directory"},
      // "{sdl}": the reasons that SDL gives for its drivers, in its own words.
      {"", "", "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR", "", 1,
       "cannot open a window: DISPLAY is not set: {sdl} (kuimaru --headless runs without one)",
       "ウィンドウを開けません: DISPLAY が設定されていません: {sdl} (kuimaru --headless "
       "ならウィンドウなしで動きます)"},
      {"", "", "env -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR DISPLAY=:9999", "", 1,
       "cannot open a window: display \":9999\": {sdl} (kuimaru --headless runs without one)",
       "ウィンドウを開けません: ディスプレイ \":9999\": {sdl} (kuimaru --headless "
       "ならウィンドウなしで動きます)"},
  };
}

std::vector<Case> script_cases() {
  const std::string halted =
      "until MainMenuWaiting\npress F1\nuntil CategoryWaiting 1\n"
      "press F4\nuntil Halted\n";
  const std::string line = "standard input: script line ";
  const std::string japanese_line = "標準入力: スクリプトの ";
  // Builds a row for a script read from standard input that fails with code 2. The caller gives
  // the line number and the bare reason; the words around the number differ in their order between
  // the languages, so each gets its own prefix.
  const auto error = [&](const std::string& input, int number, const std::string& english,
                         const std::string& japanese) {
    const std::string n = std::to_string(number);
    return Case{"--headless --script -",
                input,
                "",
                "",
                2,
                line + n + ": " + english,
                japanese_line + n + " 行目: " + japanese};
  };
  return {
      error("bogus\n", 1, "unknown command \"bogus\"", "\"bogus\" というコマンドはありません"),
      error("until Bogus\n", 1, "no state \"Bogus\"", "状態 \"Bogus\" はありません"),
      error("until CategoryWaiting x\n", 1, "\"x\" is not a category or entry number",
            "\"x\" は分類や項目の番号ではありません"),
      error("until Opening 1\n", 1, "Opening takes 0 number(s)", "Opening に付ける番号は 0 個です"),
      error("until CategoryWaiting 9\n", 1, "there is no category 9 (1 to 4)",
            "分類 9 はありません (1～4)"),
      error("until EntryRunning 1 9\n", 1, "category 1 has no entry 9 (1 to 4)",
            "分類 1 に項目 9 はありません (1～4)"),
      error("until EntryRunning 3\n", 1, "no key of category 3 runs an entry",
            "分類 3 には、項目を実行するキーがありません"),
      error("until EntryRunning 1 1\n", 1, "no key of category 1 runs entry 1",
            "分類 1 には、項目 1 を実行するキーがありません"),
      error("steps x\n", 1, "steps takes one whole number", "steps には整数を一つ付けます"),
      error("steps 1000001\n", 1, "steps takes at most 1000000",
            "steps に付けられるのは 1000000 までです"),
      error("after wait\n", 1, "after takes a quoted trace line",
            "after には、引用符で囲んだトレースの行を付けます"),
      error("after \"wait 10\" x\n", 1, "text after the quoted trace line",
            "引用符で囲んだトレースの行の後に、文字があります"),
      error("press F6\n", 1, "press takes one of F1 to F5", "press には F1～F5 のどれかを付けます"),
      error("shot\n", 1, "shot takes a file name", "shot にはファイル名を付けます"),
      error(std::string("shot a\0b\n", 9), 1, "the file name has a NUL byte",
            "ファイル名に NUL バイトがあります"),
      error("\n" + std::string(4097, '#') + "\n", 2, "the line is longer than 4096 bytes",
            "行が 4096 バイトを超えています"),
      error(std::string(1024 * 1024 + 1, '\n'), 1048577, "the script is longer than 1048576 bytes",
            "スクリプトが 1048576 バイトを超えています"),
      error("until Halted\n", 1, "until Halted: not reached in 1000000 steps",
            "until Halted: 1000000 ステップ以内に達しませんでした"),
      error("until MainMenuWaiting\n" + testing::into_category(1) + "until Halted\n", 4,
            "until Halted: the flow waits for a key", "until Halted: フローがキーを待っています"),
      error(halted + "steps 1\n", 6, "steps 1: the program has halted",
            "steps 1: プログラムは停止しています"),
      error(halted + "until MainMenuWaiting\n", 6,
            "until MainMenuWaiting: the program halted first",
            "until MainMenuWaiting: その前にプログラムが停止しました"),
      {"--headless --area-program {folder}/started --script -",
       to_the_area_entry + "until Halted\n", "", "", 2,
       line + "7: until Halted: the program ended first",
       japanese_line + "7 行目: until Halted: その前にプログラムが終わりました"},
  };
}

// Shots and recorded frames over what is no regular file.
std::vector<Case> file_cases() {
  const auto shot = [](const std::string& name, const std::string& english,
                       const std::string& japanese) {
    return Case{
        "--headless --script -",
        "until MainMenuWaiting\nshot {folder}/" + name + "\n",
        "",
        "",
        2,
        "standard input: script line 2: cannot write {folder}/" + name + ": " + english,
        "標準入力: スクリプトの 2 行目: {folder}/" + name + " を書き込めません: " + japanese};
  };
  // The names are those that SetUp makes. The last row needs the link in "linked" to bear the
  // exact name of the first frame, 000001-00000000.png; under another name the recording would not
  // run into it.
  return {
      shot("fifo", "a FIFO, not a regular file", "通常のファイルではなく、FIFO です"),
      shot("folder", "a folder, not a regular file", "通常のファイルではなく、フォルダーです"),
      shot("socket", "a socket, not a regular file", "通常のファイルではなく、ソケットです"),
      shot("dangling", "a symbolic link to nothing", "リンク先のないシンボリックリンクです"),
      shot("loop", "a loop of symbolic links", "シンボリックリンクが循環しています"),
      {"--headless --trace {folder}/trace --script -",
       "until MainMenuWaiting\nshot {folder}/trace\n", "", "", 2,
       "standard input: script line 2: cannot write {folder}/trace: the trace's own file",
       "標準入力: スクリプトの 2 行目: {folder}/trace を書き込めません: "
       "トレースのファイルそのものです"},
      {"--headless --record {folder}/linked", "", "", "", 2,
       "cannot write {folder}/linked/000001-00000000.png: a symbolic link, not a regular file",
       "{folder}/linked/000001-00000000.png を書き込めません: "
       "通常のファイルではなく、シンボリックリンクです"},
  };
}

// Each reason a start of KAZEMIRO.exe fails, and what a start through wine says first.
std::vector<Case> start_cases() {
  // A failed start is reported but does not end the run, so the expected code is 0 although the
  // message speaks of a failure.
  const auto failed = [](const std::string& arguments, const std::string& before,
                         const std::string& english, const std::string& japanese) {
    return Case{"--headless --script - " + arguments,
                to_a_failed_start,
                before,
                "",
                0,
                "cannot start KAZEMIRO.exe: " + english,
                "KAZEMIRO.exe を起動できません: " + japanese};
  };
  // For starts that work: the script ends at Launched, so the line under test is the note about
  // wine and not an error.
  const std::string started = to_the_area_entry + "until Launched\n";
  // PATH decides which wine is found: none in "empty", one that cannot run in "lost-wine", one
  // that works in "wine". WINEPREFIX decides between the two notes: "new-prefix" does not exist,
  // so the long one is due, while "prefix" holds a system.reg and gets the short one. The carriage
  // return of the CR LF script is expected as the two visible characters \r.
  return {
      failed("", "env PATH={folder}/empty",
             "\"KAZEMIRO.exe\" was not found in {own}, {folder}/empty",
             "\"KAZEMIRO.exe\" が見つかりません (探した場所: {own}, {folder}/empty)"),
      failed("--area-program {folder}/missing", "", "{folder}/missing: no such file",
             "{folder}/missing: ファイルがありません"),
      failed("--area-program {folder}/folder", "", "{folder}/folder: not a program file",
             "{folder}/folder: プログラムのファイルではありません"),
      failed("--area-program {folder}/plain", "", "{folder}/plain: not executable",
             "{folder}/plain: 実行が許可されていません"),
      failed("--area-program {folder}/lost-interpreter", "",
             "{folder}/lost-interpreter: its interpreter \"/nonexistent/sh\" was not found",
             "{folder}/lost-interpreter: インタープリター \"/nonexistent/sh\" が見つかりません"),
      failed("--area-program {folder}/crlf", "",
             "{folder}/crlf: its interpreter \"/bin/sh\\r\" was not found (its lines end in CR LF)",
             "{folder}/crlf: インタープリター \"/bin/sh\\r\" が見つかりません (行末が CR LF "
             "になっています)"),
      failed("--area-program {folder}/windows.exe", "env PATH={folder}/empty",
             "{folder}/windows.exe: a Windows program, and wine was not found",
             "{folder}/windows.exe: Windows のプログラムですが、wine が見つかりません"),
      failed("--area-program {folder}/windows.exe", "env PATH={folder}/lost-wine",
             "{folder}/windows.exe: a Windows program, and wine {folder}/lost-wine/wine: its "
             "interpreter \"/nonexistent/sh\" was not found",
             "{folder}/windows.exe: Windows のプログラムですが、wine を起動できません: "
             "{folder}/lost-wine/wine: インタープリター \"/nonexistent/sh\" が見つかりません"),
      {"--headless --script - --area-program {folder}/windows.exe", started,
       "env PATH={folder}/wine WINEPREFIX={folder}/new-prefix", "", 0,
       "KAZEMIRO.exe is a Windows program: wine is starting it (the first time it prepares its "
       "folder {folder}/new-prefix, which takes a while)",
       "KAZEMIRO.exe は Windows のプログラムなので、wine で起動します (初回は wine がフォルダー "
       "{folder}/new-prefix を準備するため、しばらくかかります)"},
      {"--headless --script - --area-program {folder}/windows.exe", started,
       "env PATH={folder}/wine WINEPREFIX={folder}/prefix", "", 0,
       "KAZEMIRO.exe is a Windows program: wine is starting it",
       "KAZEMIRO.exe は Windows のプログラムなので、wine で起動します"},
  };
}

// The parameter is a pointer to one of the four list functions, so there is one test for each
// list, and all rows of a list share one folder. What a run leaves there, such as a trace, is
// still there for the next.
class EveryMessage : public ::testing::TestWithParam<std::vector<Case> (*)()> {
 protected:
  void SetUp() override {
    // The two ASSERTs stop the test before its body if the FIFO or the socket cannot be made;
    // otherwise the rows about them would fail with misleading messages.
    ASSERT_EQ(::mkfifo((folder_ / "fifo").c_str(), 0600), 0);
    ASSERT_TRUE(testing::make_socket(folder_ / "socket"));
    for (const char* name : {"folder", "empty", "linked", "prefix", "lost-wine", "wine"})
      fs::create_directory(folder_ / name);
    // Serves two rows: written without execute permission it is "not executable" as an area
    // program, and as a parent in plain/frames it gives "Not a directory". The stream is a
    // temporary, so the file is written and closed by the end of the statement.
    std::ofstream(folder_ / "plain") << "plain";
    // This file is what sets "prefix" apart from a folder that wine has yet to prepare.
    std::ofstream(folder_ / "prefix" / "system.reg") << "WINE REGISTRY Version 2\n";
    // The leading "MZ" is how Windows programs begin, and is enough for the file to be treated as
    // one.
    std::ofstream(folder_ / "windows.exe") << "MZ a Windows program";
    fs::create_symlink(folder_ / "nowhere", folder_ / "dangling");
    // The link points at itself, so following it can never arrive at a file.
    fs::create_symlink(folder_ / "loop", folder_ / "loop");
    // The link's target is an ordinary file, so what is refused is the link itself and not what it
    // leads to.
    fs::create_symlink(folder_ / "plain", folder_ / "linked" / "000001-00000000.png");
    testing::write_executable(folder_ / "lost-interpreter", "#!/nonexistent/sh\n");
    // The system reads the interpreter's name up to the newline, so the carriage return becomes
    // part of it and "/bin/sh\r" is looked for.
    testing::write_executable(folder_ / "crlf", "#!/bin/sh\r\nexit 0\r\n");
    // Starts and ends at once, which gives the script row where the program ended before Halted
    // was reached.
    testing::write_executable(folder_ / "started", "#!/bin/sh\nexit 0\n");
    testing::write_executable(folder_ / "lost-wine" / "wine", "#!/nonexistent/sh\n");
    // Succeeds without doing anything, so "new-prefix" is not created and the second language's
    // run gets the first-time note as well.
    testing::write_executable(folder_ / "wine" / "wine", "#!/bin/sh\nexit 0\n");
  }
  void TearDown() override { fs::remove_all(folder_); }

  const fs::path folder_ = testing::fresh_folder("messages");
};

std::string kind_of(const ::testing::TestParamInfo<EveryMessage::ParamType>& info) {
  // The names follow the order of the functions in INSTANTIATE_TEST_SUITE_P, as the index is the
  // position there. A list added or moved there needs the same change here.
  constexpr const char* kinds[] = {"CommandLine", "Script", "Files", "Start"};
  return kinds[info.index];
}

// kind_of gives the tests readable names, ending for example in /Script instead of /1.
INSTANTIATE_TEST_SUITE_P(OfEveryKind, EveryMessage,
                         ::testing::Values(command_line_cases, script_cases, file_cases,
                                           start_cases),
                         kind_of);

// Each run gives its one line in English in the C locale and in Japanese in a Japanese one,
// with the same exit code.
TEST_P(EveryMessage, ReadsInEnglishAndInJapanese) {
  // The first call gets the function and the second builds its list, which lives until the loop
  // ends, so the references to its rows stay valid.
  for (const Case& c : GetParam()()) {
    const std::string arguments = placed(c.arguments, folder_);
    SCOPED_TRACE(arguments + " " + placed(c.before, folder_) + " " + c.output);
    for (const auto& [locale, expected] :
         {std::pair{c_locale, c.english}, std::pair{japanese_locale, c.japanese}}) {
      // The row's own words come before the locale's, so a cd, ulimit or PATH is in force when env
      // starts kuimaru. They run anew for each language, which is why the row that removes its
      // starting folder also makes it.
      const auto outcome = testing::run_kuimaru(arguments, placed(c.input, folder_),
                                                placed(c.before, folder_) + " " + locale, c.output);
      EXPECT_EQ(outcome.exit_code, c.exit_code) << outcome.err;
      const std::string line = "kuimaru: " + placed(expected, folder_) + "\n";
      // SDL's words are not known here, so the line is compared in two parts, before and after the
      // mark of 5 characters. For an unset DISPLAY the first part ends in "DISPLAY is not set: "
      // and the second begins with " (kuimaru --headless".
      if (const auto sdl = line.find("{sdl}"); sdl != std::string::npos) {
        EXPECT_TRUE(outcome.err.starts_with(line.substr(0, sdl))) << outcome.err;
        EXPECT_TRUE(outcome.err.ends_with(line.substr(sdl + 5))) << outcome.err;
        // The two comparisons leave the middle open, so the count of newlines makes sure that
        // SDL's reasons do not spread over several lines.
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
      } else {
        // Equality over all of standard error also rules out a second message beside the expected
        // one.
        EXPECT_EQ(outcome.err, line);
      }
    }
  }
}

}  // namespace
}  // namespace kuimaru
