// The user's guide that the Windows editions ship as README.txt: the Japanese guide and the
// English one after it have the same sections in the same order, and each section says what a
// user looks it up for.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kuimaru {
namespace {

struct Section {
  std::string heading;
  std::string text;  // its lines joined as they read, the indentation left out
};

struct Guide {
  std::vector<Section> japanese;
  std::vector<Section> english;
};

constexpr std::string_view english_title = "Kuimaru trial edition: the guide";

Guide read_guide() {
  std::ifstream file(std::filesystem::path(KUIMARU_SOURCE_DIR) / "packaging" / "guide.txt");
  Guide guide;
  std::vector<Section>* sections = &guide.japanese;
  for (std::string line; std::getline(file, line);) {
    if (line == english_title) sections = &guide.english;
    const bool japanese = sections == &guide.japanese;
    const std::string_view marker = japanese ? "■ " : "* ";
    if (line.starts_with(marker)) {
      sections->push_back({line.substr(marker.size()), ""});
    } else if (!sections->empty() && !line.empty()) {
      // Japanese runs on from one line to the next; English words end at a line's end.
      sections->back().text += line.substr(line.find_first_not_of(' ')) + (japanese ? "" : " ");
    }
  }
  return guide;
}

// What each section names, in either language: keys, files, values and commands, which the two
// guides write alike.
struct Topic {
  const char* english_heading;
  std::vector<std::string> named;
};

const std::vector<Topic> topics{
    {"Starting it", {"kuimaru.exe", "(全画面)"}},
    {"The keys", {"F1", "F2", "F3", "F4", "F5", "F11", "Alt+Enter", "Fn"}},
    {"Clicking the key caps", {"F1", "F5"}},
    {"Where KAZEMIRO.exe goes",
     {"kuimaru.exe", "%LOCALAPPDATA%\\Programs\\kuimaru", "PATH", "KUIMARU_AREA_PROGRAM",
      "【KAZEMIRO.exeを起動できません。Ｆ５キ－を押して下さい。】"}},
    {"Why it did not start (the log)", {"%LOCALAPPDATA%\\kuimaru\\kuimaru.log", "100"}},
    {"Reporting a fault",
     {"HKEY_CURRENT_USER\\Software\\kuimaru", "reg query HKCU\\Software\\kuimaru", "XMODL", "XLINE",
      "XMODE", "XRTL", "XADDR", "XCODE", "--version"}},
    {"Fullscreen", {"F11", "Alt+Enter", "--fullscreen-fit whole"}},
    {"Quitting", {"Alt+F4", "Esc", "こんな感じです"}},
    {"Uninstalling", {"KAZEMIRO.exe"}},
    {"Licences", {"MIT", "LICENSE.txt", "GNU Unifont", "LICENSE-unifont.txt"}},
};

TEST(UserGuide, BothLanguagesHaveEverySectionInTheSameOrderAndEachNamesWhatItIsFor) {
  const Guide guide = read_guide();
  ASSERT_EQ(guide.english.size(), topics.size());
  ASSERT_EQ(guide.japanese.size(), topics.size());
  for (std::size_t i = 0; i < topics.size(); ++i) {
    EXPECT_EQ(guide.english[i].heading, topics[i].english_heading);
    for (const Section* section : {&guide.japanese[i], &guide.english[i]}) {
      for (const std::string& named : topics[i].named) {
        EXPECT_NE(section->text.find(named), std::string::npos)
            << section->heading << " does not name " << named << ": " << section->text;
      }
    }
  }
}

}  // namespace
}  // namespace kuimaru
