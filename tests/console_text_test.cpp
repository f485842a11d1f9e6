/*
 * Checks the text side of the console: the width of captions, what a row holds after one print
 * lands on another, which texts are refused, which pixels are reported as changed, and the table
 * of characters. Most tests print into a new TextLayer, then read it back through row_text, cell
 * or take_damage. The tables hold the inputs and expected results, and the loops below them only
 * replay them. A double-byte character fills a Lead and a Trail cell, and many cases turn on the
 * rule that neither half may remain alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "console/glyphs.hpp"
#include "console/text_layer.hpp"

namespace kuimaru::console {
namespace {

constexpr Rgb green{0x00, 0xAA, 0x00};
constexpr Rgb grey{150, 150, 150};

// The widths of the system's captions, each as long as its cells on the screen. Where the
// screen's layout does not give a caption's width, it is counted by hand: one column for ASCII
// and half-width katakana, two for everything else.
struct CaptionWidth {
  const char* text;
  int columns;
};

// clang-format off
constexpr CaptionWidth caption_widths[] = {
    // Opening: welcome captions, title banner, entrance badge.
    {"杭丸体験版 ", 11},
    {"杭丸が登場します拍手でお迎え下さい", 34},
    {"体　験　版", 10},
    {"測量計算ｿﾌﾄ　  　　Ver2.1", 25},
    {"【杭丸】", 8},
    {" 杭丸登場！", 11},
    // Menu board: key labels 6, category captions 9 or 10, entry captions 8 or 10.
    {" Ｆ１ ", 6}, {" Ｆ２ ", 6}, {" Ｆ３ ", 6}, {" Ｆ４ ", 6},
    {"ﾄﾗﾊﾞ-ｽ計算", 10}, {" 交点計算", 9}, {" 逆 計 算 ", 10}, {" 各種計算 ", 10},
    {" 結　合 ", 8}, {" 閉　合 ", 8}, {" 連　続 ", 8}, {" 放　射 ", 8},
    {" 2点2方向 ", 10}, {" 3点1方向 ", 10}, {" ４点交点 ", 10}, {" ３点垂線 ", 10},
    {" 連続逆算 ", 10}, {" 放射逆算 ", 10}, {" 座標面積 ", 10}, {" 隅切計算 ", 10},
    // Main key bar, notice and prompt.
    {"F1 ﾄﾗﾊﾞ- ", 9}, {"F2 交 点", 8}, {"F3 逆計算", 9}, {"F4 各 種", 8},
    {"ご注意！", 8},
    {"体験版では放射トラバ-ス　 ", 26},
    {"３点垂線、座標面積のみです", 26},
    {"    キ－ボ－ドの", 16},
    {"【Ｆ１、Ｆ２，Ｆ４キ－のいずれかを押して下さい。】          ", 60},
    // Category menus: labels, key-bar captions, prompts.
    {"Ｆ１", 4},
    {"F1 結 合 ", 9}, {"F2 閉 合", 8}, {"F3 連 続", 8}, {"F4 放 射", 8},
    {"F1 2点2方", 9}, {"F2 3点1方", 9}, {"F3 4点交点", 10}, {"F4 3点垂線", 10},
    {"F1 連  続", 9}, {"F2 放　射", 9}, {"F3 未使用", 9}, {"F4 未使用", 9},
    {"F1 座  標", 9}, {"F2 隅  切", 9},
    {"F5初期画面", 10},
    {"【Ｆ４かＦ５キ－のみを押して下さい。】          ", 48},
    {"【Ｆ４かＦ５キ－を押して下さい。】              ", 48},
    {"【お使いになれませんＦ５キ－を押して下さい。】          ", 56},
    {"【Ｆ１かＦ５キ－を押して下さい。】          ", 44},
    // Closing screen.
    {"こんな感じです", 14},
    {"計算を体験してみたい方は直接アイコンをクリックして下さい。", 58},
    {"さあ、今日も元気で頑張りましょう！", 34},
};
// clang-format on

TEST(CaptionTest, EveryCaptionTakesItsColumns) {
  for (const auto& [text, columns] : caption_widths) {
    SCOPED_TRACE(text);
    EXPECT_EQ(text_columns_of(text), columns);
    TextLayer layer;
    // print returns the column after the text, which equals the width only because the text starts
    // at column 0.
    EXPECT_EQ(layer.print(0, 0, text, black, 0), columns);
    // Both bounds of row_text are inclusive, hence the - 1. Reading the same text back also shows
    // that each double-byte character is given once, not once per cell.
    EXPECT_EQ(layer.row_text(0, 0, columns - 1), text);
  }
}

TEST(CaptionTest, BannerVersionLineHasItsColumnRanges) {
  TextLayer layer;
  // From column 16 the four wide characters take 16 to 23 and the three half-width ones 24 to 26.
  // The mixed blanks take 2 + 1 + 1 + 2 + 2 = 8 columns, 27 to 34, and the version takes 35 to 40.
  layer.print(16, 3, "測量計算ｿﾌﾄ　  　　Ver2.1", grey, 0);
  EXPECT_EQ(layer.row_text(3, 16, 23), "測量計算");
  EXPECT_EQ(layer.row_text(3, 24, 26), "ｿﾌﾄ");
  EXPECT_EQ(layer.row_text(3, 27, 34), "　  　　");
  EXPECT_EQ(layer.row_text(3, 35, 40), "Ver2.1");
  EXPECT_EQ(layer.row_text(3, 41, 41), " ");
}

// Captions printed over captions, as the screens do it.
struct Print {
  int column, row;
  std::string text;
};
struct Overprint {
  const char* name;
  std::vector<Print> prints;
  // The row to read back and its first and last column, both inclusive.
  int row, first, last;
  std::string shown;
};

// These strings must stay above the table: namespace-scope objects in one source file are
// initialized in the order of their definition, and the table copies their text.
const std::string blanks_10(10, ' ');
const std::string main_prompt = "【Ｆ１、Ｆ２，Ｆ４キ－のいずれかを押して下さい。】" + blanks_10;

// The shown texts follow from counting columns. The main prompt starts at 7 and is 60 wide, so its
// 】 sits at 55 and 56. The traverse prompt is 48 wide and ends at 54, leaving that 】 standing. The
// inverse prompt is 56 wide, ends at 62 and covers it. The miscellaneous prompt is 44 wide, ends
// at 50 and leaves three characters.
const Overprint overprints[] = {
    {"product name in the banner's blanks",
     {{16, 3, "測量計算ｿﾌﾄ　  　　Ver2.1"}, {27, 3, "【杭丸】"}},
     3,
     16,
     40,
     "測量計算ｿﾌﾄ【杭丸】Ver2.1"},
    {"traverse label over the board's label: the digit's other half is blanked",
     {{15, 6, " Ｆ１ "}, {15, 6, "Ｆ１"}},
     6,
     15,
     20,
     "Ｆ１  "},
    {"traverse prompt over the main prompt: its last character stays",
     {{7, 22, main_prompt}, {7, 22, "【Ｆ４かＦ５キ－のみを押して下さい。】" + blanks_10}},
     22,
     7,
     66,
     "【Ｆ４かＦ５キ－のみを押して下さい。】" + blanks_10 + "】" + blanks_10},
    {"inverse prompt over the main prompt: nothing of it stays",
     {{7, 22, main_prompt}, {7, 22, "【お使いになれませんＦ５キ－を押して下さい。】" + blanks_10}},
     22,
     7,
     66,
     "【お使いになれませんＦ５キ－を押して下さい。】" + blanks_10 + "    "},
    {"miscellaneous prompt over the main prompt: its last three characters stay",
     {{7, 22, main_prompt}, {7, 22, "【Ｆ１かＦ５キ－を押して下さい。】" + blanks_10}},
     22,
     7,
     66,
     "【Ｆ１かＦ５キ－を押して下さい。】" + blanks_10 + "い。】" + blanks_10},
    {"main key bar's blanks over the F5 caption: half of its fifth character goes",
     {{46, 23, "F5初期画面"}, {0, 23, std::string(53, ' ')}},
     23,
     46,
     55,
     std::string(8, ' ') + "面"},
    {"main prompt's last blank on the badge's leading blank",
     {{66, 22, " 杭丸登場！"}, {7, 22, main_prompt}},
     22,
     55,
     76,
     "】" + blanks_10 + "杭丸登場！"},
};

TEST(TextLayerTest, CaptionsPrintedOverCaptions) {
  for (const auto& [name, prints, row, first, last, shown] : overprints) {
    SCOPED_TRACE(name);
    TextLayer layer;
    // The prints are applied in the order of the table, since a later print wins over an earlier
    // one.
    for (const auto& [column, print_row, text] : prints)
      layer.print(column, print_row, text, grey, 0);
    EXPECT_EQ(layer.row_text(row, first, last), shown);
  }
}

// Printing over one half of a double-byte character blanks its other half.
struct HalfOverwrite {
  const char* name;
  int first_column;
  const char* first;
  int second_column;
  const char* second;
  const char* shown;  // columns 10 to 15
  // The expected parts of the cells from column 10 on; there may be fewer of them than shown
  // columns.
  std::vector<CellPart> parts;
};

// In the fourth case 漢 takes columns 10 and 11 and 字 takes 12 and 13. Printing 仮 at 11 covers 11
// and 12, so the orphaned halves at 10 and 13 both become single blanks.
const HalfOverwrite half_overwrites[] = {
    {"single over a lead",
     10,
     "漢",
     10,
     "a",
     "a     ",
     {CellPart::Single, CellPart::Single, CellPart::Single}},
    {"single over a trail",
     10,
     "漢",
     11,
     "a",
     " a    ",
     {CellPart::Single, CellPart::Single, CellPart::Single}},
    {"double over a trail",
     10,
     "漢",
     11,
     "字",
     " 字   ",
     {CellPart::Single, CellPart::Lead, CellPart::Trail, CellPart::Single}},
    {"double over a trail and the next lead",
     10,
     "漢字",
     11,
     "仮",
     " 仮   ",
     {CellPart::Single, CellPart::Lead, CellPart::Trail, CellPart::Single}},
    {"double over a single and a lead",
     10,
     "a漢",
     10,
     "仮",
     "仮    ",
     {CellPart::Lead, CellPart::Trail, CellPart::Single}},
};

TEST(TextLayerTest, PrintingOverHalfACharacterBlanksItsOtherHalf) {
  for (const auto& test : half_overwrites) {
    SCOPED_TRACE(test.name);
    TextLayer layer;
    layer.print(test.first_column, 0, test.first, green, 4);
    layer.print(test.second_column, 0, test.second, grey, 0);
    EXPECT_EQ(layer.row_text(0, 10, 15), test.shown);
    // The text alone cannot tell a proper blank from a stray half, so the kind of each cell is
    // checked too.
    for (std::size_t i = 0; i < test.parts.size(); ++i) {
      EXPECT_EQ(layer.cell(10 + static_cast<int>(i), 0).part, test.parts[i]) << "column " << 10 + i;
    }
  }
}

TEST(TextLayerTest, BlanksReplaceTheCellsTheyCover) {
  TextLayer layer;
  layer.print(0, 5, "F1 ﾄﾗﾊﾞ- ", green, 4);
  EXPECT_EQ(layer.print(0, 5, "     ", grey, 0), 5);
  EXPECT_EQ(layer.row_text(5, 0, 8), "     ﾊﾞ- ");
  // A printed space is a character like others: it takes the colour and mode of its own print and
  // does not let the old cell through.
  for (int column = 0; column < 5; ++column) {
    EXPECT_EQ(layer.cell(column, 5).character(), U' ');
    EXPECT_EQ(layer.cell(column, 5).colour, grey);
    EXPECT_EQ(layer.cell(column, 5).text_mode, 0);
  }
  // Column 5 holds ﾊ, the first cell past the five blanks, and keeps what the first print gave it.
  EXPECT_EQ(layer.cell(5, 5).colour, green);
  EXPECT_EQ(layer.cell(5, 5).text_mode, 4);
}

// Text past column 79 is cut; nothing wraps to the next row.
struct Cut {
  int column;
  const char* text;
  // What print returns: the column after the last character placed, so 79 when a double-byte
  // character no longer fits and 80 when the row is filled.
  int next_column;
  const char* shown;  // columns 76 to 79
};

// With "ab漢c" at 77, a and b take 77 and 78, and 漢 would need 79 and 80. Printing stops there, so
// c is not moved up into column 79 although it would fit.
const Cut cuts[] = {
    {77, "abc", 80, " abc"},   {78, "abc", 80, "  ab"},
    {77, "ab漢", 79, " ab "},   // a double-byte character cannot start at column 79
    {77, "ab漢c", 79, " ab "},  // nor anything after it
    {78, "漢a", 80, "  漢"},   {79, "漢", 79, "    "},
};

TEST(TextLayerTest, TextPastTheLastColumnIsCut) {
  for (const auto& [column, text, next_column, shown] : cuts) {
    SCOPED_TRACE(text);
    TextLayer layer;
    EXPECT_EQ(layer.print(column, 10, text, black, 0), next_column);
    EXPECT_EQ(layer.row_text(10, 76, 79), shown);
    // The following row must stay blank over its full width, which shows that the cut text did not
    // wrap.
    EXPECT_EQ(layer.row_text(11), std::string(80, ' '));
  }
}

using Snapshot = std::vector<std::tuple<const Glyph*, CellPart, std::uint8_t, int>>;

// Copies the state of the cells, row by row, so that two moments of a layer can be compared.
Snapshot snapshot(const TextLayer& layer) {
  Snapshot cells;
  for (int row = 0; row < text_rows; ++row) {
    for (int column = 0; column < text_columns; ++column) {
      const Cell& cell = layer.cell(column, row);
      // Red alone stands for the colour. That is enough here, because the green of the first print
      // has red 0 and the grey of the refused one has 150.
      cells.emplace_back(cell.glyph, cell.part, cell.colour.red, cell.text_mode);
    }
  }
  return cells;
}

struct BadText {
  const char* name;
  std::string text;
  std::string message;
};

// Offsets count bytes, not characters: 漢 is 3 bytes long, so the bad byte after it is at offset 3.
// The byte named is the one that begins the bad sequence, even if a later byte breaks it. A
// control character is named by its number only, without being quoted.
const BadText bad_texts[] = {
    {"accented letter", "caf\u00e9", "character U+00E9 \"\u00e9\" is not in CP932"},
    {"character beyond the basic plane", "a\U0001F600",
     "character U+1F600 \"\U0001F600\" is not in CP932"},
    {"user-defined area, no glyph", "\ue000", "character U+E000 \"\ue000\" is not in CP932"},
    {"control character", "a\nb", "character U+000A is not in CP932"},
    {"stray continuation byte", "ab\x80", "invalid UTF-8 after \"ab\": byte 0x80 at offset 2"},
    {"lead byte without its continuation", "漢\xC3(",
     "invalid UTF-8 after \"漢\": byte 0xC3 at offset 3"},
    {"sequence cut short", "a\xE6\x9D", "invalid UTF-8 after \"a\": byte 0xE6 at offset 1"},
    {"overlong form", "\xC0\xAF", "invalid UTF-8 after \"\": byte 0xC0 at offset 0"},
    {"surrogate", "\xED\xA0\x80", "invalid UTF-8 after \"\": byte 0xED at offset 0"},
    {"past U+10FFFF", "\xF4\x90\x80\x80", "invalid UTF-8 after \"\": byte 0xF4 at offset 0"},
};

TEST(TextLayerTest, BadTextIsNamedAndChangesNothing) {
  for (const auto& [name, text, message] : bad_texts) {
    SCOPED_TRACE(name);
    TextLayer layer;
    layer.print(0, 4, "杭丸体験版 ", green, 4);
    // Empties the damage of the first print, so that anything found after the refused print comes
    // from that print.
    layer.take_damage();
    const Snapshot before = snapshot(layer);
    try {
      layer.print(0, 4, text, grey, 0);
      ADD_FAILURE() << "no TextError";
    } catch (const TextError& error) {
      EXPECT_EQ(error.what(), message);
    }
    // Several of the texts begin with good characters, such as "caf", so the whole text has to be
    // checked before the first cell is written.
    EXPECT_EQ(snapshot(layer), before);
    EXPECT_TRUE(layer.take_damage().empty());
    EXPECT_THROW(text_columns_of(text), TextError);
  }
}

TEST(TextLayerTest, CellsOutsideTheLayerAreRefused) {
  TextLayer layer;
  // A start outside the layer throws, unlike text that starts inside and runs over the edge, which
  // is cut. Columns end at 79 and rows at 23.
  EXPECT_THROW(layer.print(80, 0, "a", black, 0), std::invalid_argument);
  EXPECT_THROW(layer.print(0, 24, "a", black, 0), std::invalid_argument);
  EXPECT_THROW(layer.print(-1, 0, "a", black, 0), std::invalid_argument);
}

TEST(TextLayerTest, DamageCoversTheCellsChanged) {
  TextLayer layer;
  EXPECT_TRUE(layer.take_damage().empty());
  layer.print(3, 2, "漢a", black, 0);
  // Damage is in pixels with exclusive right and lower bounds. Columns 3 to 5 at 8 pixels each
  // give 24 to 48, and row 2 at 18 pixels gives 36 to 54.
  EXPECT_EQ(layer.take_damage(), (PixelRect{24, 36, 48, 54}));
  // Taking the damage also resets it, so a second call finds nothing.
  EXPECT_TRUE(layer.take_damage().empty());
  // The blanked lead at column 3 is damage too.
  layer.print(4, 2, "b", black, 0);
  EXPECT_EQ(layer.take_damage(), (PixelRect{24, 36, 40, 54}));
  layer.print(70, 20, "x", black, 0);
  layer.clear();
  // One rectangle spans both the new x and everything cleared. It starts at column 4, 4 * 8 = 32,
  // because column 3 was already blank, and ends after column 70, 71 * 8 = 568. Rows 2 to 20 give
  // 2 * 18 = 36 to 21 * 18 = 378.
  EXPECT_EQ(layer.take_damage(), (PixelRect{32, 36, 568, 378}));
  EXPECT_EQ(layer.row_text(2), std::string(80, ' '));
  EXPECT_EQ(layer.row_text(20), std::string(80, ' '));
}

// CP932 codes of the table's characters. Where several codes give one character, the table
// keeps the code that the character converts back to.
struct Code {
  char32_t code_point;
  std::uint16_t code;
};

constexpr Code codes[] = {
    {U'A', 0x41},    {U'ｱ', 0xB1},   {U'杭', 0x8D59},
    {U'Ｆ', 0x8265}, {U'─', 0x849F}, {U'－', 0x817C},  // full-width hyphen-minus of the prompts
    {U'￢', 0x81CA},                                   // also 0xEEF9 and 0xFA54
    {U'∵', 0x81E6},                                    // also 0x879A and 0xFA5B
    {U'Ⅰ', 0x8754},                                    // also 0xFA4A
    {U'≒', 0x81E0},                                    // also 0x8790
};

TEST(GlyphTableTest, CharactersHaveTheirCodes) {
  for (const auto& [code_point, code] : codes) {
    SCOPED_TRACE(::testing::Message() << "U+" << std::hex << static_cast<unsigned>(code_point));
    const Glyph* glyph = find_glyph(code_point);
    // Ends the test if the character is absent, because the next line reads through the pointer.
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->sjis, code);
  }
}

TEST(GlyphTableTest, TableIsOrderedAndHoldsOnlyPrintableCharacters) {
  const auto glyphs = all_glyphs();
  ASSERT_FALSE(glyphs.empty());
  for (std::size_t i = 1; i < glyphs.size(); ++i) {
    // Strictly less, so a code point listed twice fails as well as one out of order.
    EXPECT_LT(glyphs[i - 1].code_point, glyphs[i].code_point);
  }
  for (const Glyph& glyph : glyphs) {
    EXPECT_FALSE(glyph.code_point < 0x20 || (glyph.code_point >= 0x7F && glyph.code_point < 0xA0));
    // The width follows from the code: one byte means one column, two bytes mean two.
    EXPECT_EQ(glyph.columns, glyph.sjis <= 0xFF ? 1 : 2);
    // Compares addresses, so all_glyphs has to give a view of the very table that find_glyph
    // searches, not a copy. Snapshots that compare glyph pointers rely on one entry per character.
    EXPECT_EQ(find_glyph(glyph.code_point), &glyph);
  }
  for (char32_t c = 0x20; c <= 0x7E; ++c) EXPECT_NE(find_glyph(c), nullptr);
  // The half-width katakana block, whose characters take one column each.
  for (char32_t c = 0xFF61; c <= 0xFF9F; ++c) EXPECT_EQ(find_glyph(c)->columns, 1);
  // Characters that must be absent: two control characters, a letter outside the code page, one
  // from the private use area and one beyond the basic plane.
  for (const char32_t outside : {U'\t', U'\x7F', U'é', U'\uE000', U'\U0001F600'}) {
    EXPECT_EQ(find_glyph(outside), nullptr);
  }
  const Glyph* blank = find_glyph(U' ');
  // The space has an entry like other characters, but none of its pixels may be set.
  for (int y = 0; y < glyph_height; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_FALSE(blank->bit(x, y));
  }
}

}  // namespace
}  // namespace kuimaru::console
