// The component reader, from octet arrays. Each row is a whole message body
// holding one tagged component list, in the message's byte order; a row
// either reads into the records it names or fails with nothing left behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "iop/iop-internal.h"
#include "support/log-capture.h"
#include "support/octets.h"

namespace {

// One line per record, checking on the way what every record of its kind
// must hold (ownership flags, lengths).
std::string describe(const IOP_Component_rec *c) {
  char buf[64];
  switch (c->tag) {
    case IOP_TAG_CODE_SETS:
      return "codesets";
    case IOP_TAG_COMPLETE_OBJECT_KEY: {
      const IOP_ObjectKey *key = reinterpret_cast<const IOP_TAG_COMPLETE_OBJECT_KEY_rec *>(c)->object_key;
      if (!key) return "key(NULL)";
      EXPECT_TRUE(key->_release);
      EXPECT_EQ(key->_maximum, key->_length);
      return "key(" + to_hex(key->_buffer, key->_length) + ")";
    }
    case IOP_TAG_SSL_SEC_TRANS: {
      auto *s = reinterpret_cast<const IOP_TAG_SSL_SEC_TRANS_rec *>(c);
      // ssl8: read in the standard 8-octet layout, and so written back.
      g_snprintf(buf, sizeof buf, "%s(%u,%u,%u)", s->standard_layout ? "ssl8" : "ssl", s->target_supports,
                 s->target_requires, s->port);
      return buf;
    }
    case IOP_TAG_GENERIC_SSL_SEC_TRANS: {
      const char *service = reinterpret_cast<const IOP_TAG_GENERIC_SSL_SEC_TRANS_rec *>(c)->service;
      return std::string("gssl(") + (service ? service : "NULL") + ")";
    }
    default: {
      const auto &d = reinterpret_cast<const IOP_UnknownComponent_rec *>(c)->component_data;
      EXPECT_EQ(d._maximum, d._length);
      EXPECT_FALSE(d._release);
      EXPECT_EQ(d._buffer == nullptr, d._length == 0);
      g_snprintf(buf, sizeof buf, "unknown(0x%x:", c->tag);
      return buf + to_hex(d._buffer, d._length) + ")";
    }
  }
}

std::string describe(GSList *list) {
  std::string out;
  for (GSList *l = list; l; l = l->next) {
    if (!out.empty()) out += ' ';
    out += describe(static_cast<const IOP_Component_rec *>(l->data));
  }
  return out;
}

// Every kind of component in one little-endian list: complete object key,
// code sets, SSL in the module's 14-octet form, SSL in the standard
// 8-octet form (big-endian inside), generic SSL, unknown.
const char kAllKinds[] =
    "06000000"
    " 05000000 03000000 aabbcc 00"
    " 01000000 14000000 01 000000 01000105 00000000 09010100 00000000"
    " 14000000 0e000000 01 000000 06000000 06000000 3512 0000"
    " 14000000 08000000 00 00 0011 0022 1235"
    " 00584c4b 0a000000 01 000000 02000000 7800 0000"
    " 07000000 03000000 010203";
const char kAllKindsRecords[] = "key(aabbcc) codesets ssl(6,6,4661) ssl8(17,34,4661) gssl(x) unknown(0x7:010203)";

struct ComponentCase {
  const char *name;
  bool little_endian;  // the message's byte order
  const char *octets;
  const char *records;  // nullptr: the list must fail
};

void PrintTo(const ComponentCase &c, std::ostream *os) { *os << c.name; }

const ComponentCase kComponentCases[] = {
    {"all_kinds", true, kAllKinds, kAllKindsRecords},

    // Counts.
    {"empty_list", true, "00000000", ""},
    {"empty_list_reads_nothing_behind", true, "00000000 ffffffff 0000", ""},
    {"count_truncated", true, "000000", nullptr},
    {"count_absent", true, "", nullptr},
    {"count_larger_than_present", true, "03000000 05000000 03000000 aabbcc 00 07000000 00000000", nullptr},
    {"count_huge", true, "ffffffff 07000000 00000000", nullptr},
    {"tag_truncated", true, "01000000 0500", nullptr},
    {"tags_5_1_20_in_order", true,
     "03000000 05000000 03000000 aabbcc 00"
     " 01000000 14000000 01 000000 01000105 00000000 09010100 00000000"
     " 14000000 0e000000 01 000000 06000000 06000000 3512",
     "key(aabbcc) codesets ssl(6,6,4661)"},

    // SSL (tag 20): the worked example, both byte orders and their mixes.
    {"ssl_worked_example", true, "01000000 14000000 0e000000 01 000000 06000000 06000000 3512", "ssl(6,6,4661)"},
    {"ssl_big_endian", false, "00000001 00000014 0000000e 00 000000 00000006 00000006 1235", "ssl(6,6,4661)"},
    {"ssl_big_endian_in_little_message", true, "01000000 14000000 0e000000 00 000000 00000006 00000006 1235",
     "ssl(6,6,4661)"},
    {"ssl_little_endian_in_big_message", false, "00000001 00000014 0000000e 01 000000 06000000 06000000 3512",
     "ssl(6,6,4661)"},
    {"ssl_fields_in_order", true, "01000000 14000000 0e000000 01 000000 11000000 22000000 3512", "ssl(17,34,4661)"},
    // The standard 8-octet layout: three ushorts aligned to 2.
    {"ssl_standard_layout", true, "01000000 14000000 08000000 01 00 0600 0600 3512", "ssl8(6,6,4661)"},
    {"ssl_standard_layout_big_endian", false, "00000001 00000014 00000008 00 00 0006 0006 1235", "ssl8(6,6,4661)"},
    {"ssl_standard_big_endian_in_little_message", true, "01000000 14000000 08000000 00 00 0011 0022 1235",
     "ssl8(17,34,4661)"},
    {"ssl_standard_little_endian_in_big_message", false, "00000001 00000014 00000008 01 00 1100 2200 3512",
     "ssl8(17,34,4661)"},
    // Any other length: 10 octets behind the alignment to 4 must fit.
    {"ssl_length_1", true, "01000000 14000000 01000000 01", nullptr},
    {"ssl_length_7", true, "01000000 14000000 07000000 01 00 0600 0600 35", nullptr},
    {"ssl_length_9", true, "01000000 14000000 09000000 01 000000 06000000 06", nullptr},
    {"ssl_length_10", true, "01000000 14000000 0a000000 01 000000 06000000 0600", nullptr},
    {"ssl_length_11", true, "01000000 14000000 0b000000 01 000000 06000000 060000", nullptr},
    {"ssl_length_12", true, "01000000 14000000 0c000000 01 000000 06000000 06000000", nullptr},
    {"ssl_length_13", true, "01000000 14000000 0d000000 01 000000 06000000 06000000 35", nullptr},
    {"ssl_length_15", true, "01000000 14000000 0f000000 01 000000 06000000 06000000 3512 ff", "ssl(6,6,4661)"},
    {"ssl_empty_encapsulation", true, "01000000 14000000 00000000", nullptr},
    {"ssl_length_past_list", true, "01000000 14000000 0e000000 01 000000 06000000 06000000", nullptr},
    {"ssl_length_wraps", true, "01000000 14000000 ffffffff 01 000000", nullptr},
    {"ssl_length_truncated", true, "01000000 14000000 0e00", nullptr},

    // Code sets (tag 1): the structure is read, the values dropped.
    {"code_sets_worked_example", true, "01000000 01000000 14000000 01 000000 01000105 00000000 09010100 00000000",
     "codesets"},
    {"code_sets_big_endian", false, "00000001 00000001 00000014 00 000000 05010001 00000000 00010109 00000000",
     "codesets"},
    {"code_sets_big_endian_in_little_message", true,
     "01000000 01000000 14000000 00 000000 05010001 00000000 00010109 00000000", "codesets"},
    {"code_sets_with_conversion_sets", true,
     "01000000 01000000 20000000 01 000000 01000105 02000000 01000100 02000100 09010100 01000000 00000100",
     "codesets"},
    {"code_sets_conversion_list_longer_than_body", true,
     "01000000 01000000 18000000 01 000000 01000105 00000000 09010100 02000000 01000100", nullptr},
    // 0x40000000 code sets of 4 octets each: 2^32 octets, 0 if the product
    // wrapped in 32 bits.
    {"code_sets_conversion_count_wraps", true,
     "01000000 01000000 14000000 01 000000 01000105 00000000 09010100 00000040", nullptr},
    {"code_sets_wide_missing", true, "01000000 01000000 0c000000 01 000000 01000105 00000000", nullptr},
    {"code_sets_wide_truncated", true, "01000000 01000000 10000000 01 000000 01000105 00000000 09010100", nullptr},
    {"code_sets_char_truncated", true, "01000000 01000000 08000000 01 000000 01000105", nullptr},
    {"code_sets_empty_encapsulation", true, "01000000 01000000 00000000", nullptr},
    {"code_sets_length_past_list", true, "01000000 01000000 20000000 01 000000 01000105 00000000 09010100 00000000",
     nullptr},

    // Complete object key (tag 5): the key's own octet sequence.
    {"complete_key", true, "01000000 05000000 03000000 aabbcc", "key(aabbcc)"},
    {"complete_key_big_endian", false, "00000001 00000005 00000003 aabbcc", "key(aabbcc)"},
    {"complete_key_empty", true, "01000000 05000000 00000000", "key()"},
    {"complete_key_past_end", true, "01000000 05000000 04000000 aabbcc", nullptr},
    {"complete_key_length_wraps", true, "01000000 05000000 ffffffff aabbcc", nullptr},
    {"complete_key_length_truncated", true, "01000000 05000000 0300", nullptr},

    // Generic SSL (tag 0x4b4c5800).
    {"generic_ssl", true, "01000000 00584c4b 0a000000 01 000000 02000000 7800", "gssl(x)"},
    {"generic_ssl_big_endian", false, "00000001 4b4c5800 0000000a 00 000000 00000002 7800", "gssl(x)"},
    {"generic_ssl_big_endian_in_little_message", true, "01000000 00584c4b 0a000000 00 000000 00000002 7800",
     "gssl(x)"},
    {"generic_ssl_little_endian_in_big_message", false, "00000001 4b4c5800 0000000a 01 000000 02000000 7800",
     "gssl(x)"},
    {"generic_ssl_service_length_0", true, "01000000 00584c4b 08000000 01 000000 00000000", nullptr},
    {"generic_ssl_service_without_nul", true, "01000000 00584c4b 0a000000 01 000000 02000000 7879", nullptr},
    // A NUL inside the string would cut it short when written back.
    {"generic_ssl_service_inner_nul", true, "01000000 00584c4b 0c000000 01 000000 04000000 78007900", nullptr},
    {"generic_ssl_service_inner_nul_big_endian", false, "00000001 4b4c5800 0000000c 00 000000 00000004 78007900",
     nullptr},
    // The string would fit in the list, but not in its encapsulation.
    {"generic_ssl_service_past_encapsulation", true, "01000000 00584c4b 0a000000 01 000000 03000000 7800 00ff",
     nullptr},
    {"generic_ssl_service_length_wraps", true, "01000000 00584c4b 08000000 01 000000 ffffffff", nullptr},
    {"generic_ssl_service_length_truncated", true, "01000000 00584c4b 06000000 01 000000 0200", nullptr},
    {"generic_ssl_empty_encapsulation", true, "01000000 00584c4b 00000000", nullptr},

    // Unknown components: any other tag, the octets as they came.
    {"unknown_tags_0_2_3_4", true,
     "04000000 00000000 01000000 aa 000000 02000000 01000000 bb 000000"
     " 03000000 01000000 cc 000000 04000000 01000000 dd",
     "unknown(0x0:aa) unknown(0x2:bb) unknown(0x3:cc) unknown(0x4:dd)"},
    {"unknown_tags_6_19_and_near_generic_ssl", true,
     "03000000 06000000 00000000 13000000 02000000 0102 0000 01584c4b 00000000",
     "unknown(0x6:) unknown(0x13:0102) unknown(0x4b4c5801:)"},
    // The padding behind 3 octets is skipped, whatever it holds.
    {"unknown_odd_length_then_padding", true, "02000000 07000000 03000000 010203 ff 05000000 01000000 aa",
     "unknown(0x7:010203) key(aa)"},
    {"unknown_first_octet_big_endian", true, "01000000 07000000 04000000 00aabbcc", "unknown(0x7:00aabbcc)"},
    {"unknown_first_octet_little_endian_in_big_message", false, "00000001 00000007 00000004 01aabbcc",
     "unknown(0x7:01aabbcc)"},
    {"unknown_past_end", true, "01000000 07000000 05000000 01020304", nullptr},
    {"unknown_length_wraps", true, "01000000 07000000 ffffffff 01", nullptr},
    {"unknown_length_truncated", true, "01000000 07000000 05", nullptr},
};

class ComponentRead : public testing::TestWithParam<ComponentCase> {};

TEST_P(ComponentRead, ReadsOrRejects) {
  const ComponentCase &c = GetParam();
  LogCapture log;  // the code sets warning is tested on its own below
  RecvBuffer *buf = recv_buffer(hex(c.octets), c.little_endian);
  GSList sentinel{};
  GSList *list = &sentinel;
  gboolean failed = IOP_components_demarshal(buf, &list);
  if (c.records) {
    EXPECT_FALSE(failed);
    EXPECT_EQ(describe(list), c.records);
  } else {
    EXPECT_TRUE(failed);
    EXPECT_EQ(list, nullptr);
  }
  if (list != &sentinel) IOP_components_free(&list);
  giop_recv_buffer_unuse(buf);
}

INSTANTIATE_TEST_SUITE_P(Wire, ComponentRead, testing::ValuesIn(kComponentCases),
                         [](const auto &i) { return std::string(i.param.name); });

// A list cut anywhere short of its end fails; each cut is an exact-size
// copy, so the sanitizer build sees any read past it.
TEST(ComponentTruncation, EveryCutFails) {
  LogCapture log;
  const Octets full = hex(kAllKinds);
  for (size_t n = 0; n < full.size(); n++) {
    RecvBuffer *buf = recv_buffer(Octets(full.begin(), full.begin() + n), true);
    GSList *list = nullptr;
    EXPECT_TRUE(IOP_components_demarshal(buf, &list)) << "cut at " << n;
    EXPECT_EQ(list, nullptr) << "cut at " << n;
    IOP_components_free(&list);
    giop_recv_buffer_unuse(buf);
  }
  RecvBuffer *buf = recv_buffer(full, true);
  GSList *list = nullptr;
  ASSERT_FALSE(IOP_components_demarshal(buf, &list));
  EXPECT_EQ(describe(list), kAllKindsRecords);
  EXPECT_EQ(buf->read_pos, buf->read_end) << "read_pos stands behind the last octet read";
  IOP_components_free(&list);
  giop_recv_buffer_unuse(buf);
}

// --- the code sets warning ----------------------------------------------------
//
// Its counter never resets, so the first code sets component with conversion
// code sets must be the first of the process. Each case runs in a child that
// re-executes this binary for that test alone, and the child reports what it
// saw on stderr; its exit code is 0 only when that was right.

constexpr char kWarning[] = "Ignoring incoming code_sets component";

const char kNoConversions[] = "01000000 01000000 14000000 01 000000 01000105 00000000 09010100 00000000";
const char kCharConversions[] =
    "01000000 01000000 1c000000 01 000000 01000105 02000000 01000100 02000100 09010100 00000000";
const char kWideConversions[] = "01000000 01000000 18000000 01 000000 01000105 00000000 09010100 01000000 00000100";
// The char list claims 1000 code sets and holds none.
const char kConversionsDoNotFit[] =
    "01000000 01000000 14000000 01 000000 01000105 e8030000 09010100 00000000";

// "record" or "fail", then the warnings logged so far, in quotes.
std::string read_and_report(LogCapture &log, const char *octets) {
  RecvBuffer *buf = recv_buffer(hex(octets), true);
  GSList *list = nullptr;
  std::string out = IOP_components_demarshal(buf, &list) ? "fail" : describe(list);
  IOP_components_free(&list);
  giop_recv_buffer_unuse(buf);
  for (const auto &m : log.messages()) {
    out += " '" + m.text + "'";
    if (!m.domain.empty()) out += "(domain " + m.domain + ")";
    if (!(m.level & G_LOG_LEVEL_WARNING)) out += "(not a warning)";
  }
  return out;
}

int report_sequence(std::initializer_list<const char *> octets, std::initializer_list<const char *> expected) {
  std::string seen, want;
  {
    LogCapture log;
    for (const char *o : octets) seen += read_and_report(log, o) + "; ";
  }
  for (const char *e : expected) want += std::string(e) + "; ";
  fprintf(stderr, "seen: %s\n", seen.c_str());
  return seen == want ? 0 : 1;
}

class CodeSetsWarningDeathTest : public testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(CodeSetsWarningDeathTest, LoggedOnceAndRecordsStillRead) {
  EXPECT_EXIT(exit(report_sequence({kNoConversions, kCharConversions, kWideConversions, kCharConversions},
                                   {"codesets", "codesets 'Ignoring incoming code_sets component'",
                                    "codesets 'Ignoring incoming code_sets component'",
                                    "codesets 'Ignoring incoming code_sets component'"})),
              testing::ExitedWithCode(0), kWarning);
}

// The warning comes before the list is tested for fit, so a component that
// then fails still spends it.
TEST_F(CodeSetsWarningDeathTest, LoggedBeforeTheFitTest) {
  EXPECT_EXIT(exit(report_sequence({kConversionsDoNotFit, kWideConversions},
                                   {"fail 'Ignoring incoming code_sets component'",
                                    "codesets 'Ignoring incoming code_sets component'"})),
              testing::ExitedWithCode(0), kWarning);
}

}  // namespace
