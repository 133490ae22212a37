// The tool's input layer: lines of files read by length (a NUL, an
// overlong line, an endless one, no final newline), the address arguments
// of rewrite, and the error codes of the corbaloc: parser.
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/text-escape.h"
#include "input/address-args.h"
#include "input/corbaloc.h"
#include "input/input-stream.h"
#include "input/text-octets.h"

using namespace std::string_literals;

namespace {

// What one call of next() gave: a reference's text, or an error's code and
// message; the label in both cases.
struct Item {
  InputStream::Result result;
  std::string label;  // without the file name: "3" for "FILE:3"
  std::string text;   // the reference, or the error message
  int code = 0;       // IOR_INPUT_ERROR code of an error
};

std::vector<Item> read_all(const char *path, const std::string &name) {
  InputStream in(path);
  std::vector<Item> items;
  for (;;) {
    std::string text, label;
    GError *error = nullptr;
    InputStream::Result r = in.next(&text, &label, &error);
    if (r == InputStream::kEnd) break;
    if (label.rfind(name + ":", 0) == 0) label = label.substr(name.size() + 1);
    if (r == InputStream::kError) {
      EXPECT_EQ(error->domain, IOR_INPUT_ERROR) << error->message;
      items.push_back({r, label, error->message, error->code});
      g_error_free(error);
    } else {
      items.push_back({r, label, text});
    }
    if (items.size() > 100) break;  // a stream that never ends
  }
  return items;
}

std::string show(const std::vector<Item> &items) {
  std::string s;
  for (const Item &i : items)
    s += (i.result == InputStream::kError ? "error " + std::to_string(i.code) + " at " : "ref at ") + i.label + ": " +
         i.text.substr(0, 60) + "\n";
  return s;
}

class TempFile {
 public:
  explicit TempFile(const std::string &contents) {
    GError *error = nullptr;
    int fd = g_file_open_tmp("ior-input-XXXXXX", &path_, &error);
    EXPECT_GE(fd, 0);
    close(fd);
    EXPECT_TRUE(g_file_set_contents(path_, contents.data(), gssize(contents.size()), &error));
  }
  ~TempFile() {
    g_unlink(path_);
    g_free(path_);
  }
  const char *path() const { return path_; }

 private:
  char *path_ = nullptr;
};

Item ref(const char *line, const std::string &text) { return {InputStream::kReference, line, text}; }
Item err(const char *line, int code, const std::string &message) { return {InputStream::kError, line, message, code}; }

const std::string kTooLong = "line longer than 1048576 characters";
const std::string kEndless = "no end of line within 16777216 characters: the rest of the input is not read";

struct LinesCase {
  const char *name;
  std::string contents;
  std::vector<Item> want;
};

const std::string kRef = "IOR:000000000000000100000000";

const LinesCase kLinesCases[] = {
    {"plain_lines", "# c\n\n" + kRef + "\n  \n" + kRef + "x\n", {ref("3", kRef), ref("5", kRef + "x")}},
    {"no_final_newline", "# c\n" + kRef, {ref("2", kRef)}},
    // The NUL ended the line for a C-string reader: the rest of line 1 and
    // all of line 2 were one line, and the reference on it lost.
    {"nul_mid_line", "IOR:01\0garbage\n"s + kRef + "\nIOR:0\n",
     {err("1:7", IOR_INPUT_ERROR_NUL, "a NUL character"), ref("2", kRef), ref("3", "IOR:0")}},
    {"nul_first_and_last", "\0\n"s + kRef + "\0"s, {err("1:1", IOR_INPUT_ERROR_NUL, "a NUL character"),
                                                     err("2:29", IOR_INPUT_ERROR_NUL, "a NUL character")}},
    {"nul_in_a_comment", "# a\0b\n"s + kRef + "\n", {err("1:4", IOR_INPUT_ERROR_NUL, "a NUL character"),
                                                     ref("2", kRef)}},
    // Past the first 64 KiB read: the column counts every block of the line.
    {"nul_in_a_later_block", std::string(100000, 'a') + "\0\n"s + kRef,
     {err("1:100001", IOR_INPUT_ERROR_NUL, "a NUL character"), ref("2", kRef)}},
    {"longest_line", std::string(kMaxLine, 'a') + "\n" + kRef, {ref("1", std::string(kMaxLine, 'a')), ref("2", kRef)}},
    {"longest_last_line", std::string(kMaxLine, 'a'), {ref("1", std::string(kMaxLine, 'a'))}},
    {"overlong_line", std::string(kMaxLine + 1, 'a') + "\n" + kRef + "\n",
     {err("1:1048577", IOR_INPUT_ERROR_LINE_TOO_LONG, kTooLong), ref("2", kRef)}},
    {"overlong_last_line", kRef + "\n" + std::string(kMaxLine + 1, 'a'),
     {ref("1", kRef), err("2:1048577", IOR_INPUT_ERROR_LINE_TOO_LONG, kTooLong)}},
    // The first fault of a line is the one reported.
    {"nul_past_the_limit", std::string(kMaxLine, 'a') + "\0\n"s + kRef,
     {err("1:1048577", IOR_INPUT_ERROR_LINE_TOO_LONG, kTooLong), ref("2", kRef)}},
    {"nul_before_the_limit", std::string(kMaxLine - 1, 'a') + "\0"s + std::string(10, 'a') + "\n" + kRef,
     {err("1:1048576", IOR_INPUT_ERROR_NUL, "a NUL character"), ref("2", kRef)}},
    {"long_bad_line_skipped", std::string(kMaxSkip, 'a') + "\n" + kRef,
     {err("1:1048577", IOR_INPUT_ERROR_LINE_TOO_LONG, kTooLong), ref("2", kRef)}},
    {"endless_bad_line", std::string(kMaxSkip + 1, 'a') + "\n" + kRef,
     {err("1:1048577", IOR_INPUT_ERROR_LINE_TOO_LONG, kTooLong), err("1", IOR_INPUT_ERROR_LINE_TOO_LONG, kEndless)}},
};

void PrintTo(const LinesCase &c, std::ostream *os) { *os << c.name; }

class Lines : public testing::TestWithParam<LinesCase> {};

TEST_P(Lines, ReadByLength) {
  const LinesCase &c = GetParam();
  TempFile f(c.contents);
  std::vector<Item> got = read_all(f.path(), f.path());
  EXPECT_EQ(show(got), show(c.want));
  // The whole text, which show() cuts; a megabyte line is not printed.
  for (gsize i = 0; i < MIN(got.size(), c.want.size()); i++)
    EXPECT_TRUE(got[i].text == c.want[i].text) << "item " << i << ", " << got[i].text.size() << " octets";
}

INSTANTIATE_TEST_SUITE_P(Input, Lines, testing::ValuesIn(kLinesCases),
                         [](const auto &i) { return std::string(i.param.name); });

// /dev/zero is one endless line of NULs: a C-string reader spun on it for
// ever; now it ends after kMaxSkip octets.
TEST(Lines, DevZeroEnds) {
  std::vector<Item> got = read_all("/dev/zero", "/dev/zero");
  EXPECT_EQ(show(got), show({err("1:1", IOR_INPUT_ERROR_NUL, "a NUL character"),
                             err("1", IOR_INPUT_ERROR_LINE_TOO_LONG, kEndless)}));
}

TEST(Lines, OpenErrorsHaveCodes) {
  char *dir = g_dir_make_tmp("ior-input-XXXXXX", nullptr);
  std::string missing = std::string(dir) + "/missing";
  EXPECT_EQ(show(read_all(missing.c_str(), missing)),
            show({err(missing.c_str(), IOR_INPUT_ERROR_NOT_A_REFERENCE,
                      "neither a reference (no \"IOR:\" or \"corbaloc:\" prefix) nor a file (No such file or directory)")}));
  EXPECT_EQ(show(read_all(dir, dir)), show({err(dir, IOR_INPUT_ERROR_UNREADABLE, "cannot read: Is a directory")}));
  g_rmdir(dir);
  g_free(dir);
}

// The text of a reference: each fault at the column of its first wrong
// character (white space around the text counted, as it stands in the line).
struct TextCase {
  const char *name;
  std::string text;
  gsize column;  // 0: the text passes
  int code;
  const char *message;
};

const TextCase kTextCases[] = {
    {"reference", "IOR:0000", 0, 0, nullptr},
    {"lower_case_and_spaces", "  ior:00ff  ", 0, 0, nullptr},
    {"corbaloc", "corbaloc:iiop:h/k", 0, 0, nullptr},
    {"corbaloc_fault_at_its_column", "  corbaloc:iiop:h:2809,:h:x/k", 27, IOR_INPUT_ERROR_SYNTAX,
     "a port that is not a number from 0 to 65535"},
    {"empty", "", 1, IOR_INPUT_ERROR_EMPTY, "empty input"},
    {"blank", " \t ", 1, IOR_INPUT_ERROR_EMPTY, "empty input"},
    {"no_prefix", "  hello", 3, IOR_INPUT_ERROR_NOT_A_REFERENCE,
     "not a stringified reference (no \"IOR:\" or \"corbaloc:\" prefix)"},
    {"prefix_without_colon", "IOR0000", 4, IOR_INPUT_ERROR_SYNTAX, "\"IOR\" without its colon"},
    {"prefix_with_semicolon", " IOR;00", 5, IOR_INPUT_ERROR_SYNTAX, "\"IOR\" without its colon"},
    {"prefix_alone", "IOR:", 5, IOR_INPUT_ERROR_SYNTAX, "nothing behind \"IOR:\""},
    {"prefix_alone_then_space", "IOR:  ", 5, IOR_INPUT_ERROR_SYNTAX, "nothing behind \"IOR:\""},
    {"wrong_prefix", "IXR:00", 2, IOR_INPUT_ERROR_SYNTAX,
     "\"IXR:\" is not a prefix of a reference (\"IOR:\" or \"corbaloc:\")"},
    {"other_scheme", "corbaname::h#x", 6, IOR_INPUT_ERROR_SYNTAX,
     "\"corbaname:\" is not a prefix of a reference (\"IOR:\" or \"corbaloc:\")"},
    {"odd_digits", "IOR:000", 7, IOR_INPUT_ERROR_SYNTAX, "odd number of hex digits (3)"},
    {"not_hex", "IOR:01g0", 7, IOR_INPUT_ERROR_SYNTAX, "'g' is not a hex digit"},
    {"control_char", "IOR:01\x01" "0", 7, IOR_INPUT_ERROR_SYNTAX, "character 0x01 is not a hex digit"},
    {"not_hex_before_odd", "IOR:0g0", 6, IOR_INPUT_ERROR_SYNTAX, "'g' is not a hex digit"},
    {"space_inside", "IOR:00 00", 7, IOR_INPUT_ERROR_SYNTAX,
     "' ' is not a hex digit (a reference is one word: join its parts)"},
    {"double_quotes", "\"IOR:00\"", 1, IOR_INPUT_ERROR_SYNTAX, "a reference in quotes: give it without them"},
    {"single_quotes", " 'IOR:00'", 2, IOR_INPUT_ERROR_SYNTAX, "a reference in quotes: give it without them"},
    {"byte_order_mark", "\xef\xbb\xbfIOR:00", 1, IOR_INPUT_ERROR_SYNTAX,
     "a byte-order mark (U+FEFF) before the reference: remove it"},
    {"byte_order_mark_alone", " \xef\xbb\xbf", 2, IOR_INPUT_ERROR_SYNTAX,
     "a byte-order mark (U+FEFF) before the reference: remove it"},
    {"typographic_quotes", "\u201cIOR:00\u201d", 1, IOR_INPUT_ERROR_SYNTAX, "a reference in quotes: give it without them"},
    {"folded_line", "0000000100000000", 1, IOR_INPUT_ERROR_SYNTAX,
     "hex digits without \"IOR:\" in front: a reference folded over lines must be joined into one"},
};

void PrintTo(const TextCase &c, std::ostream *os) { *os << c.name; }

class Text : public testing::TestWithParam<TextCase> {};

TEST_P(Text, NamesTheFirstWrongColumn) {
  const TextCase &c = GetParam();
  gsize column = 0;
  GError *error = nullptr;
  EXPECT_EQ(ior_text_check(c.text, &column, &error), c.column == 0);
  if (c.column) {
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code, c.code);
    EXPECT_STREQ(error->message, c.message);
    EXPECT_EQ(column, c.column);
    g_error_free(error);
  }
}

INSTANTIATE_TEST_SUITE_P(Input, Text, testing::ValuesIn(kTextCases),
                         [](const auto &i) { return std::string(i.param.name); });

// The stream puts the column in the label: FILE:LINE:COLUMN, line 1 for an
// argument; an input without one octet is empty at 1:1.
TEST(Text, StreamLabelsThePlace) {
  TempFile f("# c\nIOR:00\n  IOR:0z\n");
  InputStream in(f.path());
  std::string label;
  GBytes *octets;
  GError *error = nullptr;
  ASSERT_EQ(in.next_octets(&octets, &label, &error), InputStream::kReference);
  EXPECT_EQ(label, std::string(f.path()) + ":2");
  g_bytes_unref(octets);
  ASSERT_EQ(in.next_octets(&octets, &label, &error), InputStream::kError);
  EXPECT_EQ(label, std::string(f.path()) + ":3:8");
  EXPECT_STREQ(error->message, "'z' is not a hex digit");
  g_clear_error(&error);
  InputStream literal("IOR:0");
  ASSERT_EQ(literal.next_octets(&octets, &label, &error), InputStream::kError);
  EXPECT_EQ(label, "IOR:0:1:5");
  g_clear_error(&error);
  InputStream empty("");
  ASSERT_EQ(empty.next_octets(&octets, &label, &error), InputStream::kError);
  EXPECT_EQ(label, "(empty argument):1:1");
  g_clear_error(&error);
}

// A reference folded over lines is refused at its first line too, when
// the next line goes on in hex digits, wherever the 64 KiB blocks of the
// read fall; a line after it that is no continuation leaves it alone.
TEST(Text, FoldedReferenceRefusedAtItsHead) {
  const std::string kFold = "fold", kHead = "IOR:" + std::string(40, '0');
  // The head line of n characters, newline included.
  auto head_of = [](gsize n) { return "IOR:" + std::string(n - 5, '0') + "\n"; };
  const struct {
    const char *name;
    std::string contents;
    std::vector<std::string> want;  // per item: "ref", "fold" or another error's label
  } cases[] = {
      {"continued", kHead + "\n0011223344556677\n", {kFold, "2:1"}},
      {"continued_short_last_line", kHead + "\n00112233", {kFold, "2:1"}},
      {"continued_indented", kHead + "\n  \t0011223344556677\n", {kFold, "2:4"}},
      {"odd_head", kHead + "0\n0011223344556677\n", {kFold, "2:1"}},
      {"too_few_digits_next", kHead + "\nabcd\n", {"ref", "2:1"}},
      {"reference_next", kHead + "\n" + kHead + "\n", {"ref", "ref"}},
      {"comment_next", kHead + "\n# 0011223344556677\n", {"ref"}},
      {"word_next", kHead + "\n00112233zz\n", {"ref", "2:1"}},
      {"head_ends_the_block", head_of(65536) + "0011223344556677\n", {kFold, "2:1"}},
      {"next_line_across_blocks", head_of(65530) + "0011223344556677\n", {kFold, "2:1"}},
  };
  for (const auto &c : cases) {
    TempFile f(c.contents);
    InputStream in(f.path());
    std::vector<std::string> got;
    std::string label;
    GBytes *octets;
    GError *error = nullptr;
    for (InputStream::Result r; (r = in.next_octets(&octets, &label, &error)) != InputStream::kEnd;) {
      if (r == InputStream::kReference) {
        got.push_back("ref");
        g_bytes_unref(octets);
        continue;
      }
      bool fold = g_str_has_prefix(error->message, "the next line goes on in hex digits");
      got.push_back(fold ? kFold : label.substr(strlen(f.path()) + 1));
      if (fold) {
        EXPECT_EQ(label, std::string(f.path()) + ":1") << c.name;
      }
      g_clear_error(&error);
    }
    EXPECT_EQ(got, c.want) << c.name;
  }
  // An argument has no next line.
  InputStream literal(kHead.c_str());
  GBytes *octets;
  std::string label;
  ASSERT_EQ(literal.next_octets(&octets, &label, nullptr), InputStream::kReference);
  g_bytes_unref(octets);
}

// The one-pass reader of "IOR:" and hex gives what the module's reader
// gives, whatever the case and length (through the blocks it takes at once
// and the digits after them), and leaves every text with a fault, wherever
// the fault is, to the checks that name it.
TEST(Text, HexInOnePassAsTheModuleReadsIt) {
  std::string digits = "0123456789abcdefABCDEF00ffFf7e80";
  for (gsize n = 2; n <= 2 * digits.size(); n += 2) {
    std::string text = " IOR:" + (digits + digits + digits).substr(n % 7, n) + "\t";
    GBytes *fast = ior_hex_octets(text);
    GBytes *slow = ior_text_octets(text.c_str(), nullptr);
    ASSERT_NE(fast, nullptr) << text;
    EXPECT_TRUE(g_bytes_equal(fast, slow)) << text;
    g_bytes_unref(fast);
    g_bytes_unref(slow);
  }
  const std::string good = "IOR:" + digits + digits;
  for (gsize i = 4; i < good.size(); i++)
    for (char bad : {'g', 'G', '/', ':', '@', '`', ' ', '\x80', '\xb0', '\x10'}) {
      std::string text = good;
      text[i] = bad;
      EXPECT_EQ(ior_hex_octets(text), nullptr) << i << " " << int(bad);
    }
  for (const char *text : {"IOR:", "IOR:0", "IOR:000", "\"IOR:00\"", "corbaloc::h/k", "00ff", ""})
    EXPECT_EQ(ior_hex_octets(text), nullptr) << text;
}

struct HostCase {
  const char *name;
  const char *arg;
  const char *want;  // the host, or the error message
  bool ok;
};

const HostCase kHostCases[] = {
    {"name", "orb.example", "orb.example", true},
    {"root_dot", "orb.example.", "orb.example.", true},
    {"ipv4", "192.0.2.1", "192.0.2.1", true},
    {"ipv6", "::1", "::1", true},
    {"ipv6_bracketed", "[2001:db8::1]", "2001:db8::1", true},
    {"empty", "", "the host is empty", false},
    {"empty_brackets", "[]", "the host is empty", false},
    // Echoed raw, the newline split the one-line error in two.
    {"newline", "evil\nior: forged", "'evil\\nior: forged' is not a host name, an IPv4 or an IPv6 address: character 5 ('\\n') is not "
     "allowed: a host name holds letters, digits, hyphens and dots only", false},
    {"controls", "a\x1b[31m\t\x7f", "'a\\x1b[31m\\t\\x7f' is not a host name, an IPv4 or an IPv6 address: character 2 ('\\x1b') is not "
     "allowed: a host name holds letters, digits, hyphens and dots only", false},
    {"bidi_override", "h\u202e.example", "'h\\u{202e}.example' is not a host name, an IPv4 or an IPv6 address: character 2 ('\\u{202e}') "
     "is not allowed: a host name holds letters, digits, hyphens and dots only", false},
    {"bad_ipv4", "192.0.2.256", "'192.0.2.256' is not a host name, an IPv4 or an IPv6 address: digits and dots that are no IPv4 address", false},
    {"unclosed_bracket", "[::1", "'[::1' is not a host name, an IPv4 or an IPv6 address: a '[' without its closing ']'", false},
    {"hyphen_label", "-orb.example", "'-orb.example' is not a host name, an IPv4 or an IPv6 address: a label begins with '-' at character 1", false},
    {"bad_ipv6", "::g1", "'::g1' is not a host name, an IPv4 or an IPv6 address: character 1 (':') is not allowed: a "
     "host name holds letters, digits, hyphens and dots only", false},
    {"ipv6_too_long", "1:2:3:4:5:6:7:8:9", "'1:2:3:4:5:6:7:8:9' is not a host name, an IPv4 or an IPv6 address: hex "
     "digits, ':' and dots that are no IPv6 address", false},
    {"hyphen_inside", "a-b.c", "a-b.c", true},
    {"unqualified", "box", "box", true},
    {"empty_label", "a..b", "'a..b' is not a host name, an IPv4 or an IPv6 address: an empty label at character 3 (a host name has "
     "no '..' and no leading dot)", false},
    {"space", "a b", "'a b' is not a host name, an IPv4 or an IPv6 address: character 2 (' ') is not allowed: a host name "
     "holds letters, digits, hyphens and dots only", false},
    {"hyphen_last", "a-.b", "'a-.b' is not a host name, an IPv4 or an IPv6 address: a label ends with '-' at character 2",
     false},
    {"label_of_64", "a.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
     "'a.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb' is not a host name, an IPv4 or an IPv6 "
     "address: a label is longer than 63 octets at character 66",
     false},
    {"leading_dot", ".a", "'.a' is not a host name, an IPv4 or an IPv6 address: an empty label at character 1 (a host "
     "name has no '..' and no leading dot)", false},
    {"home_pc", "home_pc", "'home_pc' is not a host name, an IPv4 or an IPv6 address: character 5 ('_') is not "
     "allowed: a host name holds letters, digits, hyphens and dots only", false},
    {"underscore", "a_b.c", "'a_b.c' is not a host name, an IPv4 or an IPv6 address: character 2 ('_') is not allowed: a host "
     "name holds letters, digits, hyphens and dots only", false},
};

void PrintTo(const HostCase &c, std::ostream *os) { *os << c.name; }

class HostArg : public testing::TestWithParam<HostCase> {};

TEST_P(HostArg, ParsesOrNamesItEscaped) {
  const HostCase &c = GetParam();
  std::string host = "unchanged";
  GError *error = nullptr;
  EXPECT_EQ(bool(parse_host_arg(c.arg, &host, &error)), c.ok);
  if (c.ok) {
    EXPECT_EQ(host, c.want);
  } else {
    ASSERT_TRUE(g_error_matches(error, IOR_INPUT_ERROR, IOR_INPUT_ERROR_SYNTAX));
    EXPECT_STREQ(error->message, c.want);
    EXPECT_EQ(host, "unchanged");
    g_error_free(error);
  }
}

INSTANTIATE_TEST_SUITE_P(Input, HostArg, testing::ValuesIn(kHostCases),
                         [](const auto &i) { return std::string(i.param.name); });

struct PortCase {
  const char *name;
  const char *arg;
  int port;  // 0: refused
};

const PortCase kPortCases[] = {
    {"one", "1", 1},          {"giop", "2809", 2809},     {"highest", "65535", 65535}, {"zero", "0", 0},
    {"too_high", "65536", 0}, {"wraps", "18446744073709551617", 0},                     {"negative", "-1", 0},
    {"letters", "abc", 0},    {"trailing", "2809x", 0},   {"empty", "", 0},            {"leading_space", " 1", 0},
    {"plus", "+1", 0},        {"newline", "1\n2", 0},
};

void PrintTo(const PortCase &c, std::ostream *os) { *os << c.name; }

class PortArg : public testing::TestWithParam<PortCase> {};

TEST_P(PortArg, ParsesOrRefuses) {
  const PortCase &c = GetParam();
  int port = -7;
  GError *error = nullptr;
  EXPECT_EQ(bool(parse_port_arg(c.arg, &port, &error)), c.port != 0);
  if (c.port) {
    EXPECT_EQ(port, c.port);
  } else {
    ASSERT_TRUE(g_error_matches(error, IOR_INPUT_ERROR, IOR_INPUT_ERROR_SYNTAX));
    EXPECT_EQ(error->message, "port '" + text_escape(c.arg) + "' is not a number in 1..65535");
    EXPECT_EQ(port, -7);
    g_error_free(error);
  }
}

INSTANTIATE_TEST_SUITE_P(Input, PortArg, testing::ValuesIn(kPortCases),
                         [](const auto &i) { return std::string(i.param.name); });

TEST(PortArg, NewlineShownEscaped) {
  GError *error = nullptr;
  int port = -7;
  EXPECT_FALSE(parse_port_arg("1\n2", &port, &error));
  EXPECT_STREQ(error->message, "port '1\\n2' is not a number in 1..65535");
  g_error_free(error);
}

struct CorbalocCase {
  const char *url;
  int code;  // 0: parses
  gsize column;
  const char *message;
};

// Every error of the parser carries a code of its own (NOT_CORBALOC was
// 0), and the column of the character where the URL goes wrong, from 1.
TEST(Corbaloc, ErrorsHaveCodesAndColumns) {
  const CorbalocCase cases[] = {
      {"corbaloc:iiop:1.2@h:2809/k", 0, 0, nullptr},
      {"http://h/k", IOR_CORBALOC_ERROR_NOT_CORBALOC, 1, "not a corbaloc URL (no \"corbaloc:\" prefix)"},
      {"corbaloc:rir:/k", IOR_CORBALOC_ERROR_PROTOCOL, 10,
       "unsupported protocol \"rir:\" (only iiop: addresses name an endpoint)"},
      {"corbaloc:iiop:2.0@h/k", IOR_CORBALOC_ERROR_VERSION, 15, "unsupported IIOP version (1.0, 1.1 or 1.2)"},
      {"corbaloc::/k", IOR_CORBALOC_ERROR_HOST, 11, "an empty host"},
      {"corbaloc:iiop:h,:/k", IOR_CORBALOC_ERROR_HOST, 18, "an empty host"},
      {"corbaloc:iiop:h:70000/k", IOR_CORBALOC_ERROR_PORT, 17, "a port that is not a number from 0 to 65535"},
      {"corbaloc:iiop:[::1/k", IOR_CORBALOC_ERROR_HOST, 15, "an IPv6 address without its closing ']'"},
      {"corbaloc:iiop:h x/k", IOR_CORBALOC_ERROR_HOST, 16, "a character that has no place in a host name"},
      {"corbaloc:iiop:h/a%4", IOR_CORBALOC_ERROR_ESCAPE, 18, "'%' not followed by two hex digits"},
  };
  for (const CorbalocCase &c : cases) {
    CorbalocAddrs addrs{};
    GError *error = nullptr;
    gsize column = 0;
    gboolean ok = ior_corbaloc_parse_at(c.url, &addrs, &column, &error);
    EXPECT_EQ(bool(ok), c.code == 0) << c.url;
    if (ok) {
      ior_corbaloc_clear(&addrs);
    } else {
      EXPECT_NE(error->code, 0) << c.url;
      EXPECT_TRUE(g_error_matches(error, IOR_CORBALOC_ERROR, c.code)) << c.url;
      EXPECT_STREQ(error->message, c.message);
      EXPECT_EQ(column, c.column) << c.url;
      g_error_free(error);
    }
  }
}

}  // namespace
