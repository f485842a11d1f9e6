// The messages: looked up by their English text in the compiled-in catalogue, with their values
// put in as they are, in either order a translation takes them.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/message.hpp"
#include "console/message_catalogue.hpp"

namespace kuimaru::console {
namespace {

class Messages : public ::testing::Test {
 protected:
  void TearDown() override { set_message_language(Language::English); }
};

// A text the catalogue does not hold is itself, its values put in: "%s" the next, "%2$s" the
// second, "%%" a per cent sign; a value is put in as it stands, never read as a format itself.
TEST_F(Messages, ValuesGoWhereTheTextSays) {
  struct Case {
    const char* english;
    std::vector<std::string> values;
    std::string expected;
  };
  const Case cases[] = {
      {"a %s b", {"x"}, "a x b"},
      {"%s and %s", {"1", "2"}, "1 and 2"},
      {"%2$s, then %1$s", {"first", "second"}, "second, then first"},
      {"100%% of %s", {"it"}, "100% of it"},
      {"%s", {"%s and %2$s, 100%%"}, "%s and %2$s, 100%%"},
      {"%s stays %d", {"%s"}, "%s stays %d"},
      {"%3$s beyond the values", {"a"}, "%3$s beyond the values"},
      {"%0$s is no place", {"a"}, "%0$s is no place"},
      {"an end in %", {"a"}, "an end in %"},
      {"no values: %s and %%, as it stands", {}, "no values: %s and %%, as it stands"},
  };
  for (const auto& c : cases) {
    const Message said = [&] {
      switch (c.values.size()) {
        case 0:
          return bilingual(c.english);
        case 1:
          return bilingual(c.english, {c.values[0]});
        default:
          return bilingual(c.english, {c.values[0], c.values[1]});
      }
    }();
    EXPECT_EQ(said.english, c.expected) << c.english;
    EXPECT_EQ(said.localized, c.expected) << c.english;
  }
  EXPECT_EQ(localized("%s of %s", {7, std::size_t{16}}), "7 of 16");
}

// In Japanese a message is the catalogue's, its values where the translation puts them; the
// English side of a message stays English, nested messages too, for the trace.
TEST_F(Messages, JapaneseComesFromTheCatalogueAndEnglishStaysBeside) {
  set_message_language(Language::Japanese);
  EXPECT_EQ(localized("out of memory"), "メモリが足りません");
  EXPECT_EQ(localized("cannot start %s: %s", {"KAZEMIRO.exe", "the reason"}),
            "KAZEMIRO.exe を起動できません: the reason");
  EXPECT_EQ(localized("a text no one translated: %s", {"x"}), "a text no one translated: x");
  const Message reason = bilingual("%s: a Windows program, and wine %s",
                                   {"/a/KAZEMIRO.exe", bilingual("%s: no such file", {"/b/wine"})});
  EXPECT_EQ(reason.english, "/a/KAZEMIRO.exe: a Windows program, and wine /b/wine: no such file");
  EXPECT_EQ(reason.localized,
            "/a/KAZEMIRO.exe: Windows のプログラムですが、wine を起動できません: /b/wine: "
            "ファイルがありません");
  set_message_language(Language::English);
  EXPECT_EQ(localized("out of memory"), "out of memory");
}

// The catalogue's text as it stands, for a line made without allocating: the English text
// itself in English and where the catalogue has none.
TEST_F(Messages, TheCatalogueTextIsTheEnglishWhereThereIsNoTranslation) {
  const char* english = "out of memory";
  EXPECT_EQ(catalogue_text(english, Language::English), english);
  EXPECT_STREQ(catalogue_text(english, Language::Japanese), "メモリが足りません");
  const char* untranslated = "a text no one translated";
  EXPECT_EQ(catalogue_text(untranslated, Language::Japanese), untranslated);
}

// The look-up halves the catalogue: its English texts stand in the order of their bytes, each
// once, and every one has a translation.
TEST_F(Messages, TheCatalogueIsInTheOrderOfItsEnglishTexts) {
  ASSERT_FALSE(japanese_catalogue.empty());
  for (std::size_t i = 0; i < japanese_catalogue.size(); ++i) {
    EXPECT_NE(std::strlen(japanese_catalogue[i].translation), 0u) << japanese_catalogue[i].english;
    if (i > 0) {
      EXPECT_LT(std::strcmp(japanese_catalogue[i - 1].english, japanese_catalogue[i].english), 0)
          << japanese_catalogue[i].english;
    }
  }
}

}  // namespace
}  // namespace kuimaru::console
