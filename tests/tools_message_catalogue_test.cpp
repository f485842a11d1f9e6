// The catalogue's generator: a translation in gettext's PO form becomes the C++ table compiled
// into the program, with what msgfmt leaves out left out, and a file it cannot read refused
// with its line.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/test_support.hpp"

namespace kuimaru {
namespace {

namespace fs = std::filesystem;

const std::string header =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\n";

struct Made {
  int exit_code;
  std::string source;  // the generated table
  std::string error;
};

Made make_catalogue(const std::string& po) {
  const fs::path folder = testing::fresh_folder("message-catalogue");
  std::ofstream(folder / "ja.po", std::ios::binary) << po;
  const std::string command =
      "'" KUIMARU_MAKE_MESSAGE_CATALOGUE "' '" + (folder / "ja.po").string() + "' '" +
      (folder / "catalogue.cpp").string() + "' 2>'" + (folder / "error").string() + "'";
  const int status = std::system(command.c_str());
  Made made{WEXITSTATUS(status), testing::file_text(folder / "catalogue.cpp"),
            testing::file_text(folder / "error")};
  fs::remove_all(folder);
  return made;
}

// Each translated message once, in the order of the English texts' bytes, every byte beyond
// ASCII and every quote, backslash and line end escaped; fuzzy and untranslated ones, the
// header and obsolete messages are left out.
TEST(MessageCatalogue, HoldsTheTranslatedMessagesInTheOrderOfTheirEnglish) {
  const Made made = make_catalogue(header +
                                   "#: flow/cli/main.cpp\n"
                                   "#, c-format\n"
                                   "msgid \"zebra %s\"\n"
                                   "msgstr \"シマウマ %s\"\n"
                                   "\n"
                                   "msgid \"\"\n"
                                   "\"apple\\n\"\n"
                                   "\"\\\"pie\\\"\\n\"\n"
                                   "msgstr \"\"\n"
                                   "\"りんご\\n\"\n"
                                   "\"\\\\ \\t\\n\"\n"
                                   "\n"
                                   "#, fuzzy\n"
                                   "msgid \"fuzzy\"\n"
                                   "msgstr \"あいまい\"\n"
                                   "\n"
                                   "msgid \"untranslated\"\n"
                                   "msgstr \"\"\n"
                                   "\n"
                                   "#~ msgid \"obsolete\"\n"
                                   "#~ msgstr \"廃止\"\n");
  ASSERT_EQ(made.exit_code, 0) << made.error;
  const auto apple = made.source.find(
      "{\"apple\\n\"\n     \"\\\"pie\\\"\\n\",\n     "
      "\"\\343\\202\\212\\343\\202\\223\\343\\201\\224\\n\"\n"
      "     \"\\\\ \\011\\n\"},\n");
  const auto zebra = made.source.find(
      "{\"zebra %s\",\n     \"\\343\\202\\267\\343\\203\\236\\343\\202\\246\\343\\203\\236 "
      "%s\"},\n");
  EXPECT_NE(apple, std::string::npos) << made.source;
  EXPECT_NE(zebra, std::string::npos) << made.source;
  EXPECT_LT(apple, zebra);
  for (const char* left_out : {"fuzzy", "untranslated", "obsolete", "Content-Type"})
    EXPECT_EQ(made.source.find(left_out), std::string::npos) << left_out;
}

// What the generator cannot read stops the build with the file's line and what is wrong there.
TEST(MessageCatalogue, RefusesWhatItCannotReadNamingTheLine) {
  const struct {
    std::string po;
    std::string error;
  } cases[] = {
      {"msgid \"a\"\nmsgstr \"b\"\n", "line 2: no header entry"},
      {"msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=EUC-JP\\n\"\n",
       "line 1: the header does not say charset=UTF-8"},
      {header + "msgid \"a\"\nmsgstr \"b\"\n\nmsgid \"a\"\nmsgstr \"c\"\n",
       "line 8: the message is translated twice"},
      {header + "msgctxt \"menu\"\nmsgid \"a\"\nmsgstr \"b\"\n",
       "line 5: contexts and plural forms are not used by this catalogue"},
      {header + "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"b\"\n",
       "line 6: contexts and plural forms are not used by this catalogue"},
      {header + "msgid \"a\\q\"\nmsgstr \"b\"\n",
       "line 5: an escape other than \\n, \\t, \\\" and \\\\"},
      {header + "msgid \"a\nmsgstr \"b\"\n", "line 5: a string is not in double quotes"},
      {header + "msgstr \"b\"\n", "line 5: msgstr without its msgid"},
      {header + "whatever\n", "line 5: not a line of a PO file"},
      {header, "line 4: no message is translated"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.po);
    const Made made = make_catalogue(c.po);
    EXPECT_EQ(made.exit_code, 1);
    EXPECT_TRUE(made.error.starts_with("make_message_catalogue: ")) << made.error;
    EXPECT_TRUE(made.error.ends_with("ja.po: " + c.error + "\n")) << made.error;
  }
}

}  // namespace
}  // namespace kuimaru
