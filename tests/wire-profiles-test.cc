// The IOR reader, from octet arrays. Each row is a whole message body
// holding one IOR, in the message's byte order; it reads into the profiles
// it names, reads as the nil reference, or fails with neither output written
// and nothing left allocated.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "iop/iop-profiles.h"
#include "support/log-capture.h"
#include "support/octets.h"

namespace {

// Tells a missing key ("NULL") from a present key of no octets (""), so a row showing "key="
// expects a key object with length 0. On the way it checks that the key owns its buffer and that
// no spare capacity is recorded.
std::string key_text(const IOP_ObjectKey *key) {
  if (!key) return "NULL";
  EXPECT_TRUE(key->_release);
  EXPECT_EQ(key->_maximum, key->_length);
  return to_hex(key->_buffer, key->_length);
}

// Renders octets the reader did not interpret, such as "unknown(0x2:abcd)". The flag expected here
// is the opposite of a key's: _release must be FALSE, as set_octets() also leaves it by default.
// The buffer must be null exactly when the length is 0, so an empty sequence with an allocated
// buffer fails the check as well.
std::string raw_text(guint32 tag, const CORBA_sequence_CORBA_octet &d) {
  EXPECT_EQ(d._maximum, d._length);
  EXPECT_FALSE(d._release);
  EXPECT_EQ(d._buffer == nullptr, d._length == 0);
  // The longest head is "unknown(0x", eight hex digits and a colon: 19 characters and a NUL,
  // within the 32.
  char head[32];
  g_snprintf(head, sizeof head, "unknown(0x%x:", tag);
  return head + to_hex(d._buffer, d._length) + ")";
}

// Joins the components with single spaces in list order, so comparing the string also compares
// count and order. The tag is tested before each cast because the list holds different structs
// behind one pointer type. An empty list gives "", which shows up as "[]" in the profile text.
std::string describe_components(GSList *list) {
  std::string out;
  char buf[64];
  for (GSList *l = list; l; l = l->next) {
    auto *c = static_cast<const IOP_Component_rec *>(l->data);
    if (!out.empty()) out += ' ';
    if (c->tag == IOP_TAG_CODE_SETS) {
      out += "codesets";
    } else if (c->tag == IOP_TAG_COMPLETE_OBJECT_KEY) {
      out += "key(" + key_text(reinterpret_cast<const IOP_TAG_COMPLETE_OBJECT_KEY_rec *>(c)->object_key) + ")";
    } else if (c->tag == IOP_TAG_SSL_SEC_TRANS) {
      auto *s = reinterpret_cast<const IOP_TAG_SSL_SEC_TRANS_rec *>(c);
      // "ssl8" and "ssl" keep the two layouts apart even when their values agree, so reading one
      // layout but recording the other does not pass unnoticed. The widest text, two 10-digit
      // numbers and a 5-digit port, takes 33 characters and fits in buf.
      g_snprintf(buf, sizeof buf, "%s(%u,%u,%u)", s->standard_layout ? "ssl8" : "ssl", s->target_supports,
                 s->target_requires, s->port);
      out += buf;
    } else if (c->tag == IOP_TAG_GENERIC_SSL_SEC_TRANS) {
      out += std::string("gssl(") + reinterpret_cast<const IOP_TAG_GENERIC_SSL_SEC_TRANS_rec *>(c)->service + ")";
    } else {
      out += raw_text(c->tag, reinterpret_cast<const IOP_UnknownComponent_rec *>(c)->component_data);
    }
  }
  return out;
}

// Turns a profile list into one line that a table row can state literally. Every field the row
// should pin down has to appear in this text: a field left out here could be misread without a
// test failing. The ownership and length checks made by key_text() and raw_text() run as a side
// effect of describing.
std::string describe(GSList *profiles) {
  std::string out;
  char buf[256];
  for (GSList *l = profiles; l; l = l->next) {
    auto *p = static_cast<const IOP_Profile_rec *>(l->data);
    if (!out.empty()) out += ' ';
    if (p->tag == IOP_TAG_INTERNET_IOP) {
      auto *r = reinterpret_cast<const IOP_TAG_INTERNET_IOP_rec *>(p);
      // The version enum is printed as the minor number, so wire version 1.2 appears as "1.2".
      // g_snprintf cuts its output to the 256 octets of buf, so only the short fixture strings go
      // through it; the key and the components, which may be longer, are appended to the
      // std::string instead.
      g_snprintf(buf, sizeof buf, "iiop(1.%d %s:%u key=", int(r->iiop_version), r->host, r->port);
      out += buf + key_text(r->object_key) + " [" + describe_components(r->components) + "]";
      // Octets behind a 1.0 key that are no component list, kept as they came.
      if (r->trailing_octets._length || r->trailing_octets._buffer) {
        // The tail is held like an unknown component's octets: exact length and _release FALSE. It
        // is printed only when present, so a row without "tail=" also asserts that nothing was
        // kept. Testing the buffer as well as the length catches an allocated but empty tail.
        EXPECT_EQ(r->trailing_octets._maximum, r->trailing_octets._length);
        EXPECT_FALSE(r->trailing_octets._release);
        out += " tail=" + to_hex(r->trailing_octets._buffer, r->trailing_octets._length);
      }
      out += ")";
    } else if (p->tag == IOP_TAG_GENERIC_IOP) {
      auto *r = reinterpret_cast<const IOP_TAG_GENERIC_IOP_rec *>(p);
      g_snprintf(buf, sizeof buf, "generic(1.%d %s %s %s [", int(r->iiop_version), r->protocol_name, r->host,
                 r->service);
      out += buf + describe_components(r->components) + "])";
    } else if (p->tag == IOP_TAG_BRENK_SPECIFIC) {
      auto *r = reinterpret_cast<const IOP_TAG_BRENK_SPECIFIC_rec *>(p);
      g_snprintf(buf, sizeof buf, "vendor(%s %u key=", r->socket_path, r->ip6_port);
      out += buf + key_text(r->object_key) + ")";
    } else if (p->tag == IOP_TAG_MULTIPLE_COMPONENTS) {
      out += "mc[" + describe_components(reinterpret_cast<const IOP_TAG_MULTIPLE_COMPONENTS_rec *>(p)->components) +
             "]";
    } else {
      out += raw_text(p->tag, reinterpret_cast<const IOP_UnknownProfile_rec *>(p)->profile_data);
    }
  }
  return out;
}

// IOR heads with the type id "T" (a length, "T", NUL, 2 padding octets) and
// a profile count.
#define LE_ONE "02000000 5400 0000 01000000 "
// A head is 12 octets long: length 2 at offset 0, the text at 4, padding at 6 and the count at 8.
// The first profile therefore starts at offset 12, a multiple of 4, and needs no padding in front.
// Adjacent string literals are joined, so LE_TWO followed by two profile texts is a single
// fixture; the count in the head must match the profiles that follow, unless the mismatch is what
// the row tests.
#define LE_TWO "02000000 5400 0000 02000000 "
#define LE_THREE "02000000 5400 0000 03000000 "
#define BE_ONE "00000002 5400 0000 00000001 "

// The worked examples and a base generic profile, little-endian.
#define IIOP_EXAMPLE "00000000 1c000000 01 0102 00 04000000 626f7800 3412 0000 03000000 aabbcc 00 00000000 "
// The length 0x30 is 48: 4 octets for byte order and padding, 4 for the count, 12 for the key
// component with its padding, and 28 for the code sets component, whose own body is 0x14 = 20. Any
// edit inside has to be carried into these lengths.
#define MC_EXAMPLE                                                     \
  "01000000 30000000 01 000000 02000000 05000000 03000000 aabbcc 00 " \
  "01000000 14000000 01 000000 01000105 00000000 09010100 00000000 "
// The length 0x14 is 20: byte order, version and padding 4, host length 4, "h" with its NUL 2,
// port 2, an empty key's length 4 and an empty component list's count 4.
#define IIOP_1_1 "00000000 14000000 01 0101 00 02000000 6800 0100 00000000 00000000 "

// Every profile kind, and every component kind in the first profile: IIOP
// 1.2, IIOP 1.0 (with a component list), multiple components, generic,
// vendor, unknown. The type id is IDL:T:1.0.
const char kAllProfiles[] =
    "0a000000 49444c3a543a312e3000 0000 06000000"
    // IIOP 1.2 box:4660, key AA BB CC, six components
    " 00000000 8b000000 01 0102 00 04000000 626f7800 3412 0000 03000000 aabbcc 00"
    " 06000000"
    " 05000000 03000000 aabbcc 00"
    " 01000000 14000000 01 000000 01000105 00000000 09010100 00000000"
    " 14000000 0e000000 01 000000 06000000 06000000 3512 0000"
    " 14000000 08000000 00 00 0011 0022 1235"
    " 00584c4b 0a000000 01 000000 02000000 7800 0000"
    " 07000000 03000000 010203"
    " 00"
    // IIOP 1.0 h:1, with a component list behind its key
    " 00000000 20000000 01 0100 00 02000000 6800 0100 03000000 aabbcc 00 01000000 09000000 00000000"
    // the multiple-components worked example
    " " MC_EXAMPLE
    // generic 1.2 IPv6 h 2809 with a generic SSL component
    " 00584c4b 3a000000 01 0102 00 05000000 4950763600 000000 02000000 6800 0000 05000000 3238303900 000000"
    " 01000000 00584c4b 0a000000 01 000000 02000000 7800 0000"
    // vendor /s 4660
    " caaedfba 17000000 01 0102 00 03000000 2f7300 00 3412 0000 03000000 aabbcc 00"
    // unknown, its first octet naming big-endian
    " 44332211 05000000 00aabbccdd";
// Must stay in step with kAllProfiles; both the table and the truncation test compare against it.
// The ports are distinct on purpose of comparison: 3412 in little-endian order is 0x1234 = 4660,
// while 3512 is 0x1235 = 4661. The first profile's length 0x8b is 139 and ends with the unknown
// component's third octet, so the 00 behind it is padding between profiles. The last profile ends
// on its last data octet with no padding, which is why a cut of even one octet loses something.
const char kAllProfilesRecords[] =
    "iiop(1.2 box:4660 key=aabbcc [key(aabbcc) codesets ssl(6,6,4661) ssl8(17,34,4661) gssl(x) unknown(0x7:010203)])"
    " iiop(1.0 h:1 key=aabbcc [unknown(0x9:)])"
    " mc[key(aabbcc) codesets]"
    " generic(1.2 IPv6 h 2809 [gssl(x)])"
    " vendor(/s 4660 key=aabbcc)"
    " unknown(0x11223344:00aabbccdd)";

// One row of the reader's table. The records field has four kinds of value that must not be mixed
// up: nullptr expects failure, "nil" expects success with the outputs left alone, "" expects
// success with a type id and an empty list, and other text is compared with describe().
struct IorCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores, as GoogleTest requires.
  const char *name;
  bool little_endian;  // the message's byte order
  const char *octets;
  const char *records;  // "nil" for the nil reference, nullptr for failure
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
// message; without it the struct would be dumped as raw bytes.
void PrintTo(const IorCase &c, std::ostream *os) { *os << c.name; }

// little_endian governs the numbers outside an encapsulation; inside, the first octet decides, 01
// for little-endian and 00 for big-endian, so the two can differ. In the "wraps" rows a length of
// 0xffffffff turns into a small number once something is added in 32 bits: plus 1 is 0. In
// iiop_1_0_broken_component_kept the profile has 0x1c = 28 octets and its key ends at 16; the
// remaining 12 announce a component of 10 octets that is not there, so they are expected back as
// the tail rather than as a failure.
const IorCase kIorCases[] = {
    {"all_profiles", true, kAllProfiles, kAllProfilesRecords},

    // The worked examples, in both byte orders and their mixes.
    {"iiop_worked_example", true, LE_ONE IIOP_EXAMPLE, "iiop(1.2 box:4660 key=aabbcc [])"},
    {"iiop_big_endian", false,
     BE_ONE "00000000 0000001c 00 0102 00 00000004 626f7800 1234 0000 00000003 aabbcc 00 00000000",
     "iiop(1.2 box:4660 key=aabbcc [])"},
    {"iiop_big_endian_in_little_message", true,
     LE_ONE "00000000 1c000000 00 0102 00 00000004 626f7800 1234 0000 00000003 aabbcc 00 00000000",
     "iiop(1.2 box:4660 key=aabbcc [])"},
    {"iiop_little_endian_in_big_message", false,
     BE_ONE "00000000 0000001c 01 0102 00 04000000 626f7800 3412 0000 03000000 aabbcc 00 00000000",
     "iiop(1.2 box:4660 key=aabbcc [])"},
    {"multiple_components_worked_example", true, LE_ONE MC_EXAMPLE, "mc[key(aabbcc) codesets]"},
    {"multiple_components_big_endian", false,
     BE_ONE "00000001 00000030 00 000000 00000002 00000005 00000003 aabbcc 00"
            " 00000001 00000014 00 000000 05010001 00000000 00010109 00000000",
     "mc[key(aabbcc) codesets]"},
    {"ssl_worked_example_in_iiop", true,
     LE_ONE "00000000 32000000 01 0102 00 04000000 626f7800 3412 0000 03000000 aabbcc 00"
            " 01000000 14000000 0e000000 01 000000 06000000 06000000 3512",
     "iiop(1.2 box:4660 key=aabbcc [ssl(6,6,4661)])"},
    {"ssl_worked_example_in_iiop_big_endian", false,
     BE_ONE "00000000 00000032 00 0102 00 00000004 626f7800 1234 0000 00000003 aabbcc 00"
            " 00000001 00000014 0000000e 00 000000 00000006 00000006 1235",
     "iiop(1.2 box:4660 key=aabbcc [ssl(6,6,4661)])"},

    // IIOP versions.
    {"iiop_1_1", true, LE_ONE IIOP_1_1, "iiop(1.1 h:1 key= [])"},
    // A 1.0 profile: the standard one ends with its key; octets behind it
    // are its component list when they read as one, else kept as they came.
    {"iiop_1_0_standard", true, LE_ONE "00000000 10000000 01 0100 00 02000000 6800 0100 00000000",
     "iiop(1.0 h:1 key= [])"},
    {"iiop_1_0_standard_big_endian", false, BE_ONE "00000000 00000010 00 0100 00 00000002 6800 0001 00000000",
     "iiop(1.0 h:1 key= [])"},
    {"iiop_1_0_reads_components_and_reads_on", true,
     LE_TWO "00000000 20000000 01 0100 00 02000000 6800 0100 01000000 07 000000 01000000 09000000 00000000"
            " 02000000 02000000 abcd",
     "iiop(1.0 h:1 key=07 [unknown(0x9:)]) unknown(0x2:abcd)"},
    {"iiop_1_0_components_big_endian", false,
     BE_ONE "00000000 00000020 00 0100 00 00000002 6800 0001 00000001 07 000000 00000001 00000009 00000000",
     "iiop(1.0 h:1 key=07 [unknown(0x9:)])"},
    {"iiop_1_0_octets_not_a_list_kept", true,
     LE_ONE "00000000 14000000 01 0100 00 02000000 6800 0100 00000000 ffffffff",
     "iiop(1.0 h:1 key= [] tail=ffffffff)"},
    {"iiop_1_0_padding_alone_kept", true, LE_ONE "00000000 14000000 01 0100 00 02000000 6800 0100 01000000 07 000000",
     "iiop(1.0 h:1 key=07 [] tail=000000)"},
    {"iiop_1_0_broken_component_kept", true,
     LE_ONE "00000000 1c000000 01 0100 00 02000000 6800 0100 00000000 01000000 14000000 0a000000",
     "iiop(1.0 h:1 key= [] tail=01000000140000000a000000)"},
    {"iiop_1_3", true, LE_ONE "00000000 14000000 01 0103 00 02000000 6800 0100 00000000 00000000", nullptr},
    {"iiop_2_0", true, LE_ONE "00000000 14000000 01 0200 00 02000000 6800 0100 00000000 00000000", nullptr},
    {"iiop_0_2", true, LE_ONE "00000000 14000000 01 0002 00 02000000 6800 0100 00000000 00000000", nullptr},

    // IIOP failures, field by field.
    {"iiop_empty_encapsulation", true, LE_ONE "00000000 00000000", nullptr},
    {"iiop_encapsulation_past_end", true, LE_ONE "00000000 20000000 01 0102 00", nullptr},
    {"iiop_encapsulation_length_wraps", true, LE_ONE "00000000 ffffffff 01 0102 00", nullptr},
    {"iiop_encapsulation_length_truncated", true, LE_ONE "00000000 1c00", nullptr},
    {"iiop_version_truncated", true, LE_ONE "00000000 02000000 01 01", nullptr},
    {"iiop_host_length_truncated", true, LE_ONE "00000000 06000000 01 0102 00 0400", nullptr},
    {"iiop_host_length_0", true, LE_ONE "00000000 14000000 01 0102 00 00000000 00000100 00000000 00000000", nullptr},
    {"iiop_host_without_nul", true, LE_ONE "00000000 14000000 01 0102 00 02000000 6869 0100 00000000 00000000",
     nullptr},
    // "a\0b\0": written back it would be "a", a shorter profile.
    {"iiop_host_inner_nul", true,
     LE_ONE "00000000 18000000 01 0102 00 04000000 61006200 3412 0000 00000000 00000000", nullptr},
    {"iiop_host_inner_nul_big_endian", false,
     BE_ONE "00000000 00000018 00 0102 00 00000004 61006200 1234 0000 00000000 00000000", nullptr},
    {"iiop_host_of_nuls", true, LE_ONE "00000000 14000000 01 0102 00 02000000 0000 0100 00000000 00000000", nullptr},
    // The host would fit in the message, not in the encapsulation.
    {"iiop_host_past_encapsulation", true, LE_ONE "00000000 0c000000 01 0102 00 05000000 6800 0000 00000000",
     nullptr},
    {"iiop_host_length_wraps", true, LE_ONE "00000000 08000000 01 0102 00 ffffffff", nullptr},
    {"iiop_port_truncated", true, LE_ONE "00000000 0b000000 01 0102 00 02000000 6800 01", nullptr},
    {"iiop_key_length_truncated", true, LE_ONE "00000000 0e000000 01 0102 00 02000000 6800 0100 0300", nullptr},
    {"iiop_key_past_encapsulation", true, LE_ONE "00000000 14000000 01 0102 00 02000000 6800 0100 05000000 aabbccdd",
     nullptr},
    {"iiop_key_length_wraps", true, LE_ONE "00000000 14000000 01 0102 00 02000000 6800 0100 ffffffff aabbccdd",
     nullptr},
    {"iiop_components_count_truncated", true, LE_ONE "00000000 12000000 01 0102 00 02000000 6800 0100 00000000 0000",
     nullptr},
    {"iiop_component_count_larger_than_present", true,
     LE_ONE "00000000 1c000000 01 0102 00 02000000 6800 0100 00000000 02000000 07000000 00000000", nullptr},
    {"iiop_component_fails", true,
     LE_ONE "00000000 22000000 01 0102 00 02000000 6800 0100 00000000 01000000 14000000 0a000000 01 000000 0600",
     nullptr},

    // Generic profiles.
    {"generic_1_0_reads_components", true,
     LE_ONE "00584c4b 36000000 01 0100 00 05000000 4950763600 000000 02000000 6800 0000 02000000 3100 0000"
            " 01000000 00584c4b 0a000000 01 000000 02000000 7800",
     "generic(1.0 IPv6 h 1 [gssl(x)])"},
    {"generic_big_endian", false,
     BE_ONE "4b4c5800 00000036 00 0100 00 00000005 4950763600 000000 00000002 6800 0000 00000002 3100 0000"
            " 00000001 4b4c5800 0000000a 00 000000 00000002 7800",
     "generic(1.0 IPv6 h 1 [gssl(x)])"},
    {"generic_1_2", true,
     LE_ONE "00584c4b 20000000 01 0102 00 02000000 7000 0000 02000000 6800 0000 02000000 7300 0000 00000000",
     "generic(1.2 p h s [])"},
    {"generic_1_3", true,
     LE_ONE "00584c4b 20000000 01 0103 00 02000000 7000 0000 02000000 6800 0000 02000000 7300 0000 00000000",
     nullptr},
    {"generic_2_0", true,
     LE_ONE "00584c4b 20000000 01 0200 00 02000000 7000 0000 02000000 6800 0000 02000000 7300 0000 00000000",
     nullptr},
    {"generic_version_truncated", true, LE_ONE "00584c4b 02000000 01 01", nullptr},
    {"generic_protocol_name_length_0", true,
     LE_ONE "00584c4b 1c000000 01 0102 00 00000000 02000000 6800 0000 02000000 7300 0000 00000000", nullptr},
    {"generic_protocol_name_without_nul", true,
     LE_ONE "00584c4b 20000000 01 0102 00 02000000 7071 0000 02000000 6800 0000 02000000 7300 0000 00000000",
     nullptr},
    {"generic_protocol_name_length_wraps", true, LE_ONE "00584c4b 08000000 01 0102 00 ffffffff", nullptr},
    {"generic_host_length_0", true,
     LE_ONE "00584c4b 1c000000 01 0102 00 02000000 7000 0000 00000000 02000000 7300 0000 00000000", nullptr},
    {"generic_host_without_nul", true,
     LE_ONE "00584c4b 20000000 01 0102 00 02000000 7000 0000 02000000 6869 0000 02000000 7300 0000 00000000",
     nullptr},
    {"generic_protocol_name_inner_nul", true,
     LE_ONE "00584c4b 20000000 01 0102 00 02000000 0000 0000 02000000 6800 0000 02000000 7300 0000 00000000",
     nullptr},
    {"generic_host_inner_nul", true,
     LE_ONE "00584c4b 20000000 01 0102 00 02000000 7000 0000 04000000 61006200 02000000 7300 0000 00000000",
     nullptr},
    {"generic_service_inner_nul", true,
     LE_ONE "00584c4b 20000000 01 0102 00 02000000 7000 0000 02000000 6800 0000 04000000 31003200 00000000",
     nullptr},
    {"generic_service_inner_nul_big_endian", false,
     BE_ONE "4b4c5800 00000020 00 0102 00 00000002 7000 0000 00000002 6800 0000 00000004 31003200 00000000",
     nullptr},
    {"generic_host_length_truncated", true, LE_ONE "00584c4b 0e000000 01 0102 00 02000000 7000 0000 0200", nullptr},
    {"generic_service_length_0", true,
     LE_ONE "00584c4b 1c000000 01 0102 00 02000000 7000 0000 02000000 6800 0000 00000000 00000000", nullptr},
    {"generic_service_without_nul", true,
     LE_ONE "00584c4b 20000000 01 0102 00 02000000 7000 0000 02000000 6800 0000 02000000 7374 0000 00000000",
     nullptr},
    {"generic_service_past_encapsulation", true,
     LE_ONE "00584c4b 20000000 01 0102 00 02000000 7000 0000 02000000 6800 0000 09000000 7300 0000 00000000",
     nullptr},
    {"generic_components_count_truncated", true,
     LE_ONE "00584c4b 1c000000 01 0102 00 02000000 7000 0000 02000000 6800 0000 02000000 7300 0000", nullptr},
    {"generic_component_count_larger_than_present", true,
     LE_ONE "00584c4b 20000000 01 0102 00 02000000 7000 0000 02000000 6800 0000 02000000 7300 0000 01000000",
     nullptr},

    // Multiple-components profiles.
    {"multiple_components_empty", true, LE_ONE "01000000 08000000 01 000000 00000000", "mc[]"},
    {"multiple_components_count_truncated", true, LE_ONE "01000000 04000000 01 000000", nullptr},
    {"multiple_components_count_larger_than_present", true,
     LE_ONE "01000000 14000000 01 000000 02000000 05000000 03000000 aabbcc 00", nullptr},
    {"multiple_components_empty_encapsulation", true, LE_ONE "01000000 00000000", nullptr},

    // Vendor profiles.
    {"vendor", true, LE_ONE "caaedfba 17000000 01 0102 00 03000000 2f7300 00 3412 0000 03000000 aabbcc",
     "vendor(/s 4660 key=aabbcc)"},
    {"vendor_big_endian", false, BE_ONE "badfaeca 00000017 00 0102 00 00000003 2f7300 00 1234 0000 00000003 aabbcc",
     "vendor(/s 4660 key=aabbcc)"},
    {"vendor_other_fixed_octets", true, LE_ONE "caaedfba 17000000 01 ffee 00 03000000 2f7300 00 3412 0000 03000000 aabbcc",
     "vendor(/s 4660 key=aabbcc)"},
    {"vendor_ends_after_byte_order", true, LE_ONE "caaedfba 01000000 01", nullptr},
    {"vendor_ends_inside_fixed_octets", true, LE_ONE "caaedfba 02000000 01 01", nullptr},
    {"vendor_path_length_truncated", true, LE_ONE "caaedfba 06000000 01 0102 00 0300", nullptr},
    {"vendor_path_length_0", true, LE_ONE "caaedfba 10000000 01 0102 00 00000000 3412 0000 00000000", nullptr},
    {"vendor_path_without_nul", true, LE_ONE "caaedfba 14000000 01 0102 00 03000000 2f7374 00 3412 0000 00000000",
     nullptr},
    {"vendor_path_inner_nul", true, LE_ONE "caaedfba 14000000 01 0102 00 04000000 2f007300 3412 0000 00000000",
     nullptr},
    {"vendor_path_inner_nul_big_endian", false,
     BE_ONE "badfaeca 00000014 00 0102 00 00000004 2f007300 1234 0000 00000000", nullptr},
    {"vendor_path_length_wraps", true, LE_ONE "caaedfba 08000000 01 0102 00 ffffffff", nullptr},
    {"vendor_port_truncated", true, LE_ONE "caaedfba 0d000000 01 0102 00 03000000 2f7300 00 34", nullptr},
    {"vendor_key_past_encapsulation", true, LE_ONE "caaedfba 17000000 01 0102 00 03000000 2f7300 00 3412 0000 04000000 aabbcc",
     nullptr},
    {"vendor_key_length_truncated", true, LE_ONE "caaedfba 11000000 01 0102 00 03000000 2f7300 00 3412 0000 03",
     nullptr},

    // Unknown profiles: the octets as they came.
    {"unknown_profile", true, LE_ONE "02000000 05000000 00 aabbccdd", "unknown(0x2:00aabbccdd)"},
    {"unknown_profile_big_endian", false, BE_ONE "00000002 00000005 01 aabbccdd", "unknown(0x2:01aabbccdd)"},
    {"unknown_profile_empty", true, LE_ONE "03000000 00000000", "unknown(0x3:)"},
    {"unknown_profile_past_end", true, LE_ONE "02000000 06000000 00 aabbccdd", nullptr},
    {"unknown_profile_length_wraps", true, LE_ONE "02000000 ffffffff 00", nullptr},
    {"unknown_profile_length_truncated", true, LE_ONE "02000000 0500", nullptr},

    // The head: type id and count.
    {"empty_buffer", true, "", nullptr},
    {"type_id_length_truncated", true, "020000", nullptr},
    {"type_id_past_end", true, "08000000 5400", nullptr},
    {"type_id_length_wraps", true, "ffffffff 5400 0000 00000000", nullptr},
    {"count_absent", true, "02000000 5400", nullptr},
    {"count_truncated", true, "02000000 5400 0000 0100", nullptr},
    {"profile_tag_truncated", true, LE_ONE "0000", nullptr},
    {"count_larger_than_present", true, LE_TWO "02000000 00000000", nullptr},
    {"count_huge", true, "02000000 5400 0000 ffffffff 02000000 00000000", nullptr},
    {"third_profile_fails", true, LE_THREE IIOP_EXAMPLE MC_EXAMPLE "00000000 14000000 01 0103 00 02000000 6800 0100 00000000 00000000",
     nullptr},
    {"third_profile_truncated", true, LE_THREE IIOP_EXAMPLE MC_EXAMPLE "00000000 14000000 01 0102 00", nullptr},
    {"type_id_and_count_big_endian", false, "00000002 5400 0000 00000001 00000003 00000000", "unknown(0x3:)"},

    // Nil references: an empty type id and no profiles.
    {"nil_empty_type_id", true, "01000000 00 000000 00000000", "nil"},
    {"nil_type_id_length_0", true, "00000000 00000000", "nil"},
    {"nil_type_id_first_octet_nul", true, "03000000 00 4142 00 00000000", "nil"},
    {"empty_type_id_with_a_profile", true, "01000000 00 000000 01000000 03000000 00000000", "unknown(0x3:)"},
    {"type_id_without_profiles", true, "02000000 5400 0000 00000000", ""},
    // A type id that is not nil must be a terminated string.
    {"type_id_length_0_with_a_profile", true, "00000000 01000000 03000000 00000000", nullptr},
    {"type_id_without_nul", true, "02000000 5455 0000 01000000 03000000 00000000", nullptr},
    {"type_id_without_nul_no_profiles", true, "02000000 5455 0000 00000000", nullptr},
    {"type_id_first_octet_nul_without_final_nul", true, "03000000 00 4142 00 01000000 03000000 00000000", nullptr},
    // A NUL inside: the caller would read a shorter type id than arrived.
    {"type_id_inner_nul", true, "04000000 54005500 01000000 03000000 00000000", nullptr},
    {"type_id_inner_nul_no_profiles", true, "04000000 54005500 00000000", nullptr},
    {"type_id_inner_nul_big_endian", false, "00000004 54005500 00000001 00000003 00000000", nullptr},
    {"type_id_first_octet_nul_with_a_profile", true, "03000000 00 4100 00 01000000 03000000 00000000", nullptr},
};

// Needs no state of its own; it exists to tie IorCase to the parameterized test, so each row runs,
// and fails, as a separate test.
class IorRead : public testing::TestWithParam<IorCase> {};

// Reads the same octets three times: with both outputs, with none, and with the type id alone. The
// verdict has to be the same each time, since which outputs a caller asks for must not change
// whether a message is accepted. Each pass gets a new buffer because reading moves read_pos and
// the previous buffer has been given up.
TEST_P(IorRead, ReadsOrRejects) {
  const IorCase &c = GetParam();
  const Octets octets = hex(c.octets);
  const bool ok = c.records != nullptr;
  // The test of ok comes first because strcmp must not be given the null pointer that marks a
  // failing row.
  const bool nil = ok && strcmp(c.records, "nil") == 0;

  RecvBuffer *buf = recv_buffer(octets, c.little_endian);
  // The type id's text follows its 4-octet length. The address has to be noted before the read,
  // which moves read_pos, and it is compared only for rows that succeed and are not nil.
  char *type_id_start = reinterpret_cast<char *>(buf->read_pos) + 4;
  // The outputs start at addresses of locals rather than at null, so a reader that stores null on
  // failure is caught too, not just one that stores a real result.
  char sentinel_id[] = "untouched";
  GSList sentinel_cell{};
  char *type_id = sentinel_id;
  GSList *profiles = &sentinel_cell;
  // The return value is TRUE for failure, hence the comparison with !ok.
  gboolean failed = Brenk_demarshal_IOR(nullptr, buf, &type_id, &profiles);
  EXPECT_EQ(failed, !ok);
  // Nil counts as success but writes nothing, so a caller recognizes it by outputs that still hold
  // their starting values. That is why this branch covers both nil and failing rows, while the
  // return value checked above tells them apart.
  if (!ok || nil) {
    // EXPECT_EQ on char pointers compares the addresses, not the text, which is what is wanted
    // here and for type_id_start below.
    EXPECT_EQ(type_id, sentinel_id) << "the type id output is written";
    EXPECT_EQ(profiles, &sentinel_cell) << "the list output is written";
  } else {
    // The type id is a pointer into buf, not a copy: it must not be freed, and it may be used only
    // until giop_recv_buffer_unuse().
    EXPECT_EQ(type_id, type_id_start) << "the type id is handed out in place";
    EXPECT_EQ(describe(profiles), c.records);
  }
  // sentinel_cell lives on the stack and must not reach the release function. The condition looks
  // at the pointer, not at ok, so a list handed out against expectation is still released and does
  // not add a leak to the failure.
  if (profiles != &sentinel_cell) IOP_delete_profiles(nullptr, &profiles);
  giop_recv_buffer_unuse(buf);

  // With no outputs, the result is the same and whatever was read is
  // released (the sanitizer build checks). The ORB is only ever handed
  // the partial list to release.
  CORBA_ORB orb = Brenk_ORB_new(GIOP_1_2);
  Brenk_ORB_add_server(orb, "IPv4", "h", "1", FALSE);
  Brenk_ORB_start_servers(orb);
  buf = recv_buffer(octets, c.little_endian);
  EXPECT_EQ(Brenk_demarshal_IOR(orb, buf, nullptr, nullptr), !ok);
  giop_recv_buffer_unuse(buf);

  // The type id alone.
  buf = recv_buffer(octets, c.little_endian);
  // The new buffer may lie at another address, so the expected position is worked out again
  // instead of reusing the one from the first buffer.
  type_id_start = reinterpret_cast<char *>(buf->read_pos) + 4;
  // After a successful first pass type_id still points into a buffer already given up, so it is
  // reset before it serves as the untouched marker again.
  type_id = sentinel_id;
  EXPECT_EQ(Brenk_demarshal_IOR(orb, buf, &type_id, nullptr), !ok);
  // Groups as (ok && !nil) ? type_id_start : sentinel_id. Leaving out the list output must not
  // change when the type id is written.
  EXPECT_EQ(type_id, ok && !nil ? type_id_start : sentinel_id);
  giop_recv_buffer_unuse(buf);
  Brenk_ORB_destroy(orb);
}

// Generates one test per row, named like Wire/IorRead.ReadsOrRejects/iiop_1_1, so a single row can
// be selected with a filter.
INSTANTIATE_TEST_SUITE_P(Wire, IorRead, testing::ValuesIn(kIorCases),
                         [](const auto &i) { return std::string(i.param.name); });

// A nil reference needs both an empty type id and a count of 0. Here the type id has length 1,
// just its NUL, but the count is 1, so this is an ordinary reference and the outputs are written.
// The text starts 4 octets in, behind the length, and the caller gets the address of that NUL
// rather than a null pointer.
TEST(IorTypeId, EmptyTypeIdWithAProfilePointsAtItsNul) {
  RecvBuffer *buf = recv_buffer(hex("01000000 00 000000 01000000 03000000 00000000"), true);
  const guint8 *start = buf->read_pos;
  char *type_id = nullptr;
  GSList *profiles = nullptr;
  ASSERT_FALSE(Brenk_demarshal_IOR(nullptr, buf, &type_id, &profiles));
  EXPECT_EQ(reinterpret_cast<guint8 *>(type_id), start + 4);
  EXPECT_STREQ(type_id, "");
  EXPECT_EQ(g_slist_length(profiles), 1u);
  IOP_delete_profiles(nullptr, &profiles);
  giop_recv_buffer_unuse(buf);
}

// The other half of the nil rule: a type id with text and a count of 0 is not nil. The length 0x0a
// is 10, nine characters and the NUL; two padding octets bring the offset to 16, where the count
// stands, and the body ends at 20.
TEST(IorTypeId, TypeIdWithoutProfilesGivesTheEmptyList) {
  RecvBuffer *buf = recv_buffer(hex("0a000000 49444c3a543a312e3000 0000 00000000"), true);
  char *type_id = nullptr;
  // Merely a non-null address that is never dereferenced as a list. Starting from it, a null
  // afterwards proves that the empty list was stored; starting from null could not tell that from
  // an output left alone, as for nil.
  auto *sentinel = reinterpret_cast<GSList *>(buf);
  GSList *profiles = sentinel;
  ASSERT_FALSE(Brenk_demarshal_IOR(nullptr, buf, &type_id, &profiles));
  EXPECT_STREQ(type_id, "IDL:T:1.0");
  EXPECT_EQ(profiles, nullptr);
  // Nothing may be left over: the count is the last thing in this body.
  EXPECT_EQ(buf->read_pos, buf->read_end);
  giop_recv_buffer_unuse(buf);
}

// Cut the IOR of every profile and component kind at every offset, into an
// exact-size copy: every cut fails and writes neither output, and the
// sanitizer build sees any read past the copy or any leak.
TEST(IorTruncation, EveryCutFails) {
  // Keeps whatever the many reads log off stderr; the test does not look at the messages.
  LogCapture log;
  const Octets full = hex(kAllProfiles);
  // Starts at 0, the empty body, and stops one octet short of the full text, which is read
  // separately after the loop and must succeed.
  for (size_t n = 0; n < full.size(); n++) {
    // The temporary vector is gone at the end of this statement, so this relies on the receive
    // buffer holding its own copy of the octets.
    RecvBuffer *buf = recv_buffer(Octets(full.begin(), full.begin() + n), true);
    // Declared inside the loop so each cut starts with untouched markers, whatever the one before
    // did to them.
    char sentinel_id[] = "untouched";
    GSList sentinel_cell{};
    char *type_id = sentinel_id;
    GSList *profiles = &sentinel_cell;
    EXPECT_TRUE(Brenk_demarshal_IOR(nullptr, buf, &type_id, &profiles)) << "cut at " << n;
    EXPECT_EQ(type_id, sentinel_id) << "cut at " << n;
    EXPECT_EQ(profiles, &sentinel_cell) << "cut at " << n;
    if (profiles != &sentinel_cell) IOP_delete_profiles(nullptr, &profiles);
    giop_recv_buffer_unuse(buf);
  }
  // The control for the loop: the uncut fixture reads in full, so the failures above come from the
  // cuts and not from a mistake in the octets.
  RecvBuffer *buf = recv_buffer(full, true);
  char *type_id = nullptr;
  GSList *profiles = nullptr;
  ASSERT_FALSE(Brenk_demarshal_IOR(nullptr, buf, &type_id, &profiles));
  EXPECT_STREQ(type_id, "IDL:T:1.0");
  EXPECT_EQ(describe(profiles), kAllProfilesRecords);
  // Shows that the reader consumed the whole body, so the last cut in the loop removed an octet
  // that is really needed.
  EXPECT_EQ(buf->read_pos, buf->read_end);
  IOP_delete_profiles(nullptr, &profiles);
  giop_recv_buffer_unuse(buf);
}

// 100 000 small profiles, alternately unknown and empty multiple-components
// ones: all are read in wire order and released with the list.
TEST(IorMany, HundredThousandSmallProfiles) {
  // Even entries take 8 octets and odd ones 16, so with the 12-octet head the body is 50 000 * 24
  // + 12 = 1 200 012 octets. At this length, linking each profile by walking to the end of the
  // list would cost about five billion steps.
  constexpr guint32 kCount = 100000;
  Octets octets = hex("02000000 5400 0000");
  // Appends a 32-bit number with its lowest octet first, matching the little-endian flag given to
  // recv_buffer() below: put(0x10002) adds 02 00 01 00. Each call adds 4 octets, so the body stays
  // aligned without padding.
  auto put = [&octets](guint32 v) {
    for (int i = 0; i < 4; i++) octets.push_back(guint8(v >> (8 * i)));
  };
  put(kCount);
  for (guint32 i = 0; i < kCount; i++) {
    if (i % 2) {
      put(1);  // multiple components, no components
      put(8);
      // Gives 01 00 00 00: the byte order octet for little-endian and three octets of padding.
      // With the count that follows, the encapsulation has the 8 octets announced above.
      put(1);
      put(0);
    } else {
      // The tag carries the position, so a lost or swapped entry shows. The largest is 0x10000 +
      // 99998 = 0x2869e, which stays clear of the tags the reader knows.
      put(0x10000 + i);  // unknown, empty
      put(0);
    }
  }
  RecvBuffer *buf = recv_buffer(octets, true);
  GSList *profiles = nullptr;
  ASSERT_FALSE(Brenk_demarshal_IOR(nullptr, buf, nullptr, &profiles));
  guint32 n = 0;
  // Gathers the outcome in one flag, so a misplaced entry gives a single failure instead of up to
  // 100 000. The loop does not stop early, because n must still count the whole list.
  bool in_order = true;
  for (GSList *l = profiles; l; l = l->next, n++) {
    guint32 tag = static_cast<const IOP_Profile_rec *>(l->data)->tag;
    // Repeats the choice made while building: odd positions hold the shared multiple-components
    // tag, even ones the tag made from their index. At n = 4 the expected tag is 0x10004.
    in_order = in_order && tag == (n % 2 ? IOP_TAG_MULTIPLE_COMPONENTS : 0x10000 + n);
  }
  EXPECT_EQ(n, kCount);
  EXPECT_TRUE(in_order);
  IOP_delete_profiles(nullptr, &profiles);
  // The release function is expected to clear the caller's pointer, so no dangling list is left
  // behind.
  EXPECT_EQ(profiles, nullptr);
  giop_recv_buffer_unuse(buf);
}

}  // namespace
