// Text off the wire made safe to show: which characters pass and which
// are escaped, by code point.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/text-escape.h"

namespace {

std::string utf8(gunichar u) {
  char buf[8];
  return std::string(buf, g_unichar_to_utf8(u, buf));
}

struct CodePointCase {
  const char *name;
  gunichar cp;
  const char *shown;  // nullptr: shown as it is
};

const CodePointCase kCodePointCases[] = {
    {"space", 0x20, nullptr},
    {"letter", 0x41, nullptr},
    {"backslash", 0x5c, "\\\\"},
    {"newline", 0x0a, "\\n"},
    {"tab", 0x09, "\\t"},
    {"carriage_return", 0x0d, "\\r"},
    {"escape", 0x1b, "\\x1b"},
    {"nul", 0x00, "\\x00"},
    {"del", 0x7f, "\\x7f"},
    {"c1_next_line", 0x85, "\\u{0085}"},
    {"e_acute", 0xe9, nullptr},
    {"hyphen", 0x2010, nullptr},
    {"cjk", 0x4e2d, nullptr},
    {"emoji", 0x1f600, nullptr},
    // Space separators beyond ASCII passed unescaped and looked like a
    // space, or like nothing.
    {"no_break_space", 0xa0, "\\u{00a0}"},
    {"ogham_space", 0x1680, "\\u{1680}"},
    {"en_quad", 0x2000, "\\u{2000}"},
    {"hair_space", 0x200a, "\\u{200a}"},
    {"narrow_no_break_space", 0x202f, "\\u{202f}"},
    {"math_space", 0x205f, "\\u{205f}"},
    {"ideographic_space", 0x3000, "\\u{3000}"},
    {"zero_width_space", 0x200b, "\\u{200b}"},
    {"right_to_left_override", 0x202e, "\\u{202e}"},
    {"line_separator", 0x2028, "\\u{2028}"},
    {"paragraph_separator", 0x2029, "\\u{2029}"},
    {"byte_order_mark", 0xfeff, "\\u{feff}"},
    {"soft_hyphen", 0xad, "\\u{00ad}"},
    {"private_use", 0xe000, "\\u{e000}"},
    {"unassigned", 0x0378, "\\u{0378}"},
    {"language_tag", 0xe0001, "\\u{e0001}"},
    {"last_code_point", 0x10ffff, "\\u{10ffff}"},
};

void PrintTo(const CodePointCase &c, std::ostream *os) { *os << c.name; }

class Escape : public testing::TestWithParam<CodePointCase> {};

TEST_P(Escape, ShownOrEscaped) {
  const CodePointCase &c = GetParam();
  std::string in = "a" + utf8(c.cp) + "b";
  std::string want = c.shown ? "a" + std::string(c.shown) + "b" : in;
  EXPECT_EQ(text_escape(reinterpret_cast<const guint8 *>(in.data()), in.size()), want);
}

INSTANTIATE_TEST_SUITE_P(Text, Escape, testing::ValuesIn(kCodePointCases),
                         [](const auto &i) { return std::string(i.param.name); });

// Every space between U+2000 and U+200A, and the zero-width one after them.
TEST(Escape, GeneralPunctuationSpaces) {
  for (gunichar u = 0x2000; u <= 0x200b; u++) {
    char want[16];
    g_snprintf(want, sizeof want, "\\u{%04x}", guint(u));
    EXPECT_EQ(text_escape(utf8(u).c_str()), want);
  }
}

TEST(Escape, InvalidUtf8AsOctets) {
  const std::string in = "\xc3\x28 \xe2\x80 \xff";
  EXPECT_EQ(text_escape(reinterpret_cast<const guint8 *>(in.data()), in.size()), "\\xc3( \\xe2\\x80 \\xff");
}

// Between quotes a double quote is escaped, elsewhere it is shown as it
// is; a backslash is escaped everywhere, so the escaped text reads back.
TEST(Escape, DoubleQuoteBetweenQuotesOnly) {
  const std::string in = "a\"b\\c\"";
  auto *octets = reinterpret_cast<const guint8 *>(in.data());
  EXPECT_EQ(text_escape(octets, in.size()), "a\"b\\\\c\"");
  EXPECT_EQ(text_quoted(octets, in.size()), "\"a\\\"b\\\\c\\\"\"");
  // Longer than a word, so that the fast path meets the quote too.
  EXPECT_EQ(text_quoted(std::string_view("0123456789\"abcdef")), "\"0123456789\\\"abcdef\"");
}

// An object key is octets: every one that is not printable ASCII is \xNN,
// also where it would be part of valid UTF-8 (a combining mark, an e
// acute, a no-break space), and a newline is not \n.
TEST(Escape, KeyOctetsOneByOne) {
  const struct {
    std::string in, shown;
  } cases[] = {
      {"echo", "\"echo\""},
      {"\xcd\xa0", "\"\\xcd\\xa0\""},
      {"caf\xc3\xa9", "\"caf\\xc3\\xa9\""},
      {"\xc2\xa0", "\"\\xc2\\xa0\""},
      {std::string("a\0\n\t\x7f", 5), "\"a\\x00\\x0a\\x09\\x7f\""},
      {"\"\\", "\"\\\"\\\\\""},
      {"~ ", "\"~ \""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(octets_quoted(reinterpret_cast<const guint8 *>(c.in.data()), c.in.size()), c.shown) << c.shown;
}

// Hex is written eight octets at a time and the rest one by one: every
// octet value, at every place of a run a few pieces long, gets its two
// lower-case digits.
TEST(Hex, EveryOctetAtEveryPlace) {
  std::vector<guint8> octets(256);
  for (int i = 0; i < 256; i++) octets[i] = guint8(i * 7 + 3);
  std::string want;
  for (guint8 o : octets) {
    char pair[3];
    g_snprintf(pair, sizeof pair, "%02x", o);
    want += pair;
  }
  for (gsize from = 0; from < 9; from++)
    for (gsize len = 0; from + len <= 40; len++)
      EXPECT_EQ(hex_string(octets.data() + from, len), want.substr(2 * from, 2 * len)) << from << " " << len;
  EXPECT_EQ(hex_string(octets.data(), octets.size()), want);
}

}  // namespace
