// Stringified references: "IOR:" and the hex of an encapsulation holding
// the type id, the profile count and the profiles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "iop/iop-profiles.h"
#include "platform/objref.h"
#include "support/octets.h"

namespace {

// An encapsulation (little-endian) holding type id "", no profiles.
constexpr char kNil[] = "IOR:01000000010000000000000000000000";

TEST(ObjectToString, NilReferenceIsTheEmptyTypeIdAndNoProfiles) {
  CORBA_Object obj = Brenk_Object_new(nullptr, nullptr);
  char *ior = Brenk_object_to_string(obj, nullptr);
  // The text is compared on a little-endian host alone, as kNil is a little-endian encapsulation.
  // Its 16 octets are 01 with three of padding, length 1 as 01000000, the NUL of the empty type id
  // with three more of padding, then a count of 0.
  if (G_BYTE_ORDER == G_LITTLE_ENDIAN) {
    EXPECT_STREQ(ior, kNil);
  }

  char *type_id = nullptr;
  // A non-null start value that is never followed: profiles can equal nullptr below only if the
  // reader stored an empty list.
  auto *sentinel = reinterpret_cast<GSList *>(obj);
  GSList *profiles = sentinel;
  GError *error = nullptr;
  ASSERT_TRUE(Brenk_string_to_object(ior, &type_id, &profiles, &error));
  EXPECT_EQ(error, nullptr);
  EXPECT_STREQ(type_id, "");
  EXPECT_EQ(profiles, nullptr);
  g_free(type_id);
  g_free(ior);
  Brenk_Object_release(obj);
}

// A reference of the ORB, its string taken apart and read back: lower-case
// hex out; any case of prefix and digits, and white space around it, in.
TEST(ObjectToString, ReadsBackInAnyCase) {
  CORBA_ORB orb = Brenk_ORB_new(GIOP_1_2);
  Brenk_ORB_add_server(orb, "IPv4", "box", "8080", FALSE);
  Brenk_ORB_add_server(orb, "UNIX", "box", "/tmp/s", FALSE);
  const guint8 id[] = {0xab, 0xcd};
  Brenk_OAObject *oa = Brenk_OAObject_new(id, sizeof id);
  CORBA_Object obj = Brenk_Object_new(orb, oa);
  // Called once both servers are added and before the object is stringified, so that the text has
  // profiles to carry.
  IOP_generate_profiles(obj);

  char *ior = Brenk_object_to_string(obj, "IDL:T:1.0");
  ASSERT_TRUE(g_str_has_prefix(ior, "IOR:"));
  // ior + 4 skips the prefix. The run of lower-case hex digits must reach the terminating NUL, so
  // an upper-case digit or a blank would cut it short.
  EXPECT_EQ(strspn(ior + 4, "0123456789abcdef"), strlen(ior + 4)) << ior;

  char *upper = g_ascii_strup(ior + 4, -1);
  std::string mangled = std::string(" \t\n") + "iOr:" + upper + "\r\n ";
  g_free(upper);

  char *type_id = nullptr;
  GSList *profiles = nullptr;
  GError *error = nullptr;
  // The message is evaluated only when the assertion fails; on success error is still null and
  // must not be followed.
  ASSERT_TRUE(Brenk_string_to_object(mangled.c_str(), &type_id, &profiles, &error)) << error->message;
  EXPECT_STREQ(type_id, "IDL:T:1.0");
  // IIOP, generic UNIX, vendor, multiple components.
  std::string tags;
  for (GSList *l = profiles; l; l = l->next) tags += std::to_string(static_cast<IOP_Profile_rec *>(l->data)->tag) + " ";
  // Order counts as well as content. In hex the second and third tags are 0x4b4c5800 and
  // 0xbadfaeca.
  EXPECT_EQ(tags, "0 1263294464 3135221450 1 ");
  // The key returned belongs to the caller, so it is freed on its own besides the list.
  IOP_ObjectKey *key = IOP_profiles_sync_objkey(profiles);
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(IOP_ObjectKey_equal(key, obj->object_key));

  Brenk_free(key);
  IOP_delete_profiles(nullptr, &profiles);
  g_free(type_id);
  g_free(ior);
  Brenk_Object_release(obj);
  Brenk_OAObject_free(oa);
  Brenk_ORB_destroy(orb);
}

// --- text to octets -------------------------------------------------------------

struct TextCase {
  const char *name;
  const char *text;
  const char *octets;  // nullptr: an error of the code below
  // Left as {} in rows that succeed, where the test returns before looking at it.
  BrenkIorError code;
  int position;  // of the bad character, -1 when the message names none
};

// googletest calls this to print a parameter, so a failure shows the row's name rather than the
// bytes of the struct.
void PrintTo(const TextCase &c, std::ostream *os) { *os << c.name; }

// A prefix with nothing after it is NOT_IOR, not an empty result. A bad character outranks an odd
// count: "IOR:00 11" has five characters after the prefix, yet gives BAD_HEX at 6. The literal
// "\x01" "1" is split because the hex escape would otherwise take in the 1 that follows.
const TextCase kTextCases[] = {
    {"lower_case", "IOR:0a1b", "0a1b", {}, -1},
    {"upper_case_digits", "IOR:0A1B", "0a1b", {}, -1},
    {"lower_case_prefix", "ior:0a1b", "0a1b", {}, -1},
    {"mixed_case_prefix_and_digits", "IoR:0a1B", "0a1b", {}, -1},
    {"white_space_around", " \t\n IOR:0a1b \r\n", "0a1b", {}, -1},
    {"every_digit", "IOR:0123456789abcdefABCDEF", "0123456789abcdefabcdef", {}, -1},

    {"empty", "", nullptr, BRENK_IOR_ERROR_NOT_IOR, -1},
    {"only_white_space", " \t ", nullptr, BRENK_IOR_ERROR_NOT_IOR, -1},
    {"no_prefix", "0a1b", nullptr, BRENK_IOR_ERROR_NOT_IOR, -1},
    {"prefix_without_colon", "IOR0a1b", nullptr, BRENK_IOR_ERROR_NOT_IOR, -1},
    {"other_prefix", "corbaloc::box/T", nullptr, BRENK_IOR_ERROR_NOT_IOR, -1},
    {"prefix_not_first", "xIOR:0a1b", nullptr, BRENK_IOR_ERROR_NOT_IOR, -1},
    {"prefix_only", "IOR:", nullptr, BRENK_IOR_ERROR_NOT_IOR, -1},
    {"prefix_and_white_space", "  IOR:  ", nullptr, BRENK_IOR_ERROR_NOT_IOR, -1},

    {"odd_number_of_digits", "IOR:0a1", nullptr, BRENK_IOR_ERROR_ODD_LENGTH, -1},
    {"one_digit", "IOR:0", nullptr, BRENK_IOR_ERROR_ODD_LENGTH, -1},

    {"bad_digit", "IOR:0g", nullptr, BRENK_IOR_ERROR_BAD_HEX, 5},
    {"bad_digit_first", "IOR:x0", nullptr, BRENK_IOR_ERROR_BAD_HEX, 4},
    // Positions count characters of the whole text, leading blanks too.
    {"bad_digit_after_white_space", "  IOR:00zz", nullptr, BRENK_IOR_ERROR_BAD_HEX, 8},
    {"white_space_inside", "IOR:00 11", nullptr, BRENK_IOR_ERROR_BAD_HEX, 6},
    {"control_character", "IOR:00\x01" "1", nullptr, BRENK_IOR_ERROR_BAD_HEX, 6},
    {"non_ascii", "IOR:00\xc3\xa9", nullptr, BRENK_IOR_ERROR_BAD_HEX, 6},
};

class StringToOctets : public testing::TestWithParam<TextCase> {};

TEST_P(StringToOctets, ReadsOrReports) {
  const TextCase &c = GetParam();
  GError *error = nullptr;
  GBytes *bytes = Brenk_string_to_octets(c.text, &error);
  if (c.octets) {
    ASSERT_NE(bytes, nullptr) << error->message;
    EXPECT_EQ(error, nullptr);
    gsize n;
    auto *data = static_cast<const guint8 *>(g_bytes_get_data(bytes, &n));
    // to_hex writes lower case, so the octets column does too: 0A1B is read as 0x0a 0x1b and shown
    // as 0a1b.
    EXPECT_EQ(to_hex(data, n), c.octets);
    g_bytes_unref(bytes);
    return;
  }
  EXPECT_EQ(bytes, nullptr);
  ASSERT_NE(error, nullptr);
  EXPECT_TRUE(g_error_matches(error, BRENK_IOR_ERROR, c.code)) << error->message;
  EXPECT_STRNE(error->message, "");
  // Positions start at 0. In "  IOR:00zz" the blanks are 0 and 1, the prefix 2 to 5 and the good
  // digits 6 and 7, so the first z is 8.
  if (c.position >= 0) {
    EXPECT_NE(strstr(error->message, ("position " + std::to_string(c.position)).c_str()), nullptr)
        << error->message;
  }
  if (c.code == BRENK_IOR_ERROR_ODD_LENGTH) {
    EXPECT_NE(strstr(error->message, "odd"), nullptr) << error->message;
  }
  // Also resets error to null, which GLib requires before the same location is passed to another
  // call.
  g_clear_error(&error);

  // The reference reader reports the same, and writes neither output.
  char sentinel_id[] = "untouched";
  // The array lends its address as a marker. The checks below compare pointers, not text, so even
  // a null written on failure would show.
  char *type_id = sentinel_id;
  auto *sentinel_list = reinterpret_cast<GSList *>(sentinel_id);
  GSList *profiles = sentinel_list;
  EXPECT_FALSE(Brenk_string_to_object(c.text, &type_id, &profiles, &error));
  EXPECT_TRUE(g_error_matches(error, BRENK_IOR_ERROR, c.code));
  EXPECT_EQ(type_id, sentinel_id);
  EXPECT_EQ(profiles, sentinel_list);
  g_clear_error(&error);
}

// The row name becomes part of the test name, so it must be unique in its table and keep to
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Objref, StringToOctets, testing::ValuesIn(kTextCases),
                         [](const auto &i) { return std::string(i.param.name); });

// --- octets to a reference ------------------------------------------------------

struct OctetsCase {
  const char *name;
  const char *text;
  // Rows with false all expect BRENK_IOR_ERROR_MALFORMED, so there is no column for the code.
  bool ok;
};

void PrintTo(const OctetsCase &c, std::ostream *os) { *os << c.name; }

// Each failing row breaks one step of the reading. A type id of length 8 has two octets left;
// length 0xffffffff added to offset 8 wraps to 7 in 32 bits, so a sum checked at that width would
// look in range; 5455 fills its length of 2 without a NUL; a count of 2 is followed by a single
// profile, tag 2 with length 0. In the last row the outer layout is whole, and the four octets
// inside the tag 0 profile are what fails.
const OctetsCase kOctetsCases[] = {
    {"nil", kNil, true},
    // Big-endian encapsulation: type id "T", one unknown profile.
    {"big_endian", "IOR:00000000 00000002 5400 0000 00000001 00000002 00000000", true},
    {"byte_order_octet_only", "IOR:01", false},
    {"type_id_past_end", "IOR:01000000 08000000 5400", false},
    {"type_id_length_wraps", "IOR:01000000 ffffffff 5400 0000 00000000", false},
    {"type_id_without_nul", "IOR:01000000 02000000 5455 0000 01000000 02000000 00000000", false},
    {"count_larger_than_present", "IOR:01000000 02000000 5400 0000 02000000 02000000 00000000", false},
    {"profile_fails", "IOR:01000000 02000000 5400 0000 01000000 00000000 04000000 01 0103 00", false},
};

class StringToObject : public testing::TestWithParam<OctetsCase> {};

TEST_P(StringToObject, ReadsOrReportsMalformed) {
  const OctetsCase &c = GetParam();
  // The table writes octets with blanks between them for reading; the
  // reader takes none inside the digits.
  std::string text;
  for (const char *p = c.text; *p; p++)
    if (*p != ' ') text += *p;

  char sentinel_id[] = "untouched";
  char *type_id = sentinel_id;
  auto *sentinel_list = reinterpret_cast<GSList *>(sentinel_id);
  GSList *profiles = sentinel_list;
  GError *error = nullptr;
  // Kept in a variable so that the branch below follows what the reader did, not what the row
  // expects: a wrong success still frees its outputs.
  gboolean ok = Brenk_string_to_object(text.c_str(), &type_id, &profiles, &error);
  EXPECT_EQ(ok, c.ok);
  if (ok) {
    EXPECT_EQ(error, nullptr);
    EXPECT_NE(type_id, sentinel_id);
    // Holds for the nil row too, since its empty list is a null pointer and differs from the
    // marker.
    EXPECT_NE(profiles, sentinel_list);
    g_free(type_id);
    IOP_delete_profiles(nullptr, &profiles);
  } else {
    // Fatal, because the checks after it read through error.
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(g_error_matches(error, BRENK_IOR_ERROR, BRENK_IOR_ERROR_MALFORMED)) << error->message;
    EXPECT_STRNE(error->message, "");
    EXPECT_EQ(type_id, sentinel_id);
    EXPECT_EQ(profiles, sentinel_list);
    g_error_free(error);
  }
  // With no outputs: the same answer, nothing left allocated.
  EXPECT_EQ(Brenk_string_to_object(text.c_str(), nullptr, nullptr, nullptr), c.ok);
}

INSTANTIATE_TEST_SUITE_P(Objref, StringToObject, testing::ValuesIn(kOctetsCases),
                         [](const auto &i) { return std::string(i.param.name); });

}  // namespace
