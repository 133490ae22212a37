// Releasing records, and the ORB core's typed values they hold. Every record
// here owns heap memory, so the sanitizer build (leak checking on) sees a
// record released by the wrong tag: a leak, a double free or a read past the
// smaller record.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "iop/iop-internal.h"
#include "iop/iop-profiles.h"
#include "support/octets.h"
#include "support/records.h"

namespace {

// One component of every kind, each owning what it can.
GSList *every_component() {
  GSList *l = nullptr;
  l = g_slist_append(l, code_sets_component());
  l = g_slist_append(l, key_component(make_key(hex("01 02 03"))));
  l = g_slist_append(l, ssl_component(6, 6, 8443));
  l = g_slist_append(l, generic_ssl_component("2810"));
  l = g_slist_append(l, unknown_component(0, hex("00 aa bb")));
  l = g_slist_append(l, unknown_component(77, hex("01 cc"), TRUE));
  return l;
}

// --- components --------------------------------------------------------------

struct ComponentCase {
  const char *name;
  std::function<IOP_Component_rec *()> make;
};

// Component tags 0, 2, 3 and 4 number nothing the module knows as a
// component (0 is a profile tag only), so they hold raw octets; 0x4b4c5800
// is the generic SSL component, not the generic profile.
const ComponentCase kComponentCases[] = {
    {"tag_0_unknown", [] { return unknown_component(0, hex("00 01 02 03 04")); }},
    {"tag_2_unknown", [] { return unknown_component(2, hex("00 ff")); }},
    {"tag_3_unknown", [] { return unknown_component(3, hex("01")); }},
    {"tag_4_unknown", [] { return unknown_component(4, hex("00 00 00 00 00 00 00 08")); }},
    {"tag_6_unknown", [] { return unknown_component(6, hex("aa")); }},
    {"tag_19_unknown", [] { return unknown_component(19, hex("bb")); }},
    {"tag_0xbadfaeca_unknown", [] { return unknown_component(IOP_TAG_BRENK_SPECIFIC, hex("00 01 02")); }},
    {"tag_max_unknown", [] { return unknown_component(0xffffffffu, hex("cc dd")); }},
    {"unknown_released_though_release_true", [] { return unknown_component(9, hex("01 02"), TRUE); }},
    {"unknown_empty", [] { return unknown_component(9, {}); }},
    {"generic_ssl", [] { return generic_ssl_component("/run/orb.sock"); }},
    {"generic_ssl_no_service", [] { return generic_ssl_component(nullptr); }},
    {"complete_object_key", [] { return key_component(make_key(hex("6b 65 79"))); }},
    {"complete_object_key_empty_key", [] { return key_component(make_key({})); }},
    {"complete_object_key_no_key", [] { return key_component(nullptr); }},
    {"code_sets", code_sets_component},
    {"ssl", [] { return ssl_component(6, 6, 8443); }},
};

void PrintTo(const ComponentCase &c, std::ostream *os) { *os << c.name; }

class ComponentRelease : public testing::TestWithParam<ComponentCase> {};

TEST_P(ComponentRelease, ReleasedByTag) {
  const ComponentCase &c = GetParam();
  IOP_component_free(c.make());

  // Also as elements of a list, which is left empty.
  GSList *list = nullptr;
  list = g_slist_append(list, c.make());
  list = g_slist_append(list, c.make());
  IOP_components_free(&list);
  EXPECT_EQ(list, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Tags, ComponentRelease, testing::ValuesIn(kComponentCases),
                         [](const auto &i) { return std::string(i.param.name); });

TEST(ComponentRelease, ListOfEveryKindAndEmptyList) {
  GSList *list = every_component();
  IOP_components_free(&list);
  EXPECT_EQ(list, nullptr);
  IOP_components_free(&list);
  EXPECT_EQ(list, nullptr);
}

// --- profiles ----------------------------------------------------------------

// Port 2809 where a profile has one; the release reads neither port nor version.
IOP_Profile_rec *iiop(const char *host, IOP_ObjectKey *key, GSList *components) {
  return iiop_profile(host, 2809, GIOP_1_2, key, components);
}

IOP_Profile_rec *generic(const char *protocol, const char *host, const char *service, GSList *components) {
  return generic_profile(protocol, host, service, GIOP_1_2, components);
}

IOP_Profile_rec *vendor(const char *path, IOP_ObjectKey *key) { return vendor_profile(path, 2809, key); }

struct ProfileCase {
  const char *name;
  std::function<IOP_Profile_rec *()> make;
};

const ProfileCase kProfileCases[] = {
    {"iiop_empty", [] { return iiop(nullptr, nullptr, nullptr); }},
    {"iiop_host_only", [] { return iiop("h", nullptr, nullptr); }},
    {"iiop_full", [] { return iiop("h", make_key(hex("01 02")), every_component()); }},
    {"generic_empty", [] { return generic(nullptr, nullptr, nullptr, nullptr); }},
    {"generic_no_service",
     [] { return generic("IPv6", "h", nullptr, g_slist_append(nullptr, generic_ssl_component("2810"))); }},
    {"generic_full", [] { return generic("UNIX", "h", "/run/orb.sock", every_component()); }},
    {"vendor_empty", [] { return vendor(nullptr, nullptr); }},
    {"vendor_full", [] { return vendor("/run/orb.sock", make_key(hex("0a 0b 0c"))); }},
    {"multiple_components_empty", [] { return multiple_components_profile(nullptr); }},
    {"multiple_components_full", [] { return multiple_components_profile(every_component()); }},
    {"unknown_empty", [] { return unknown_profile(2, {}); }},
    {"unknown_octets", [] { return unknown_profile(2, hex("00 01 02 03")); }},
    {"unknown_released_though_release_true", [] { return unknown_profile(3, hex("01 ff"), TRUE); }},
    {"unknown_component_tag_number", [] { return unknown_profile(IOP_TAG_COMPLETE_OBJECT_KEY, hex("00")); }},
    {"unknown_tag_max", [] { return unknown_profile(0xffffffffu, hex("00 11 22")); }},
};

void PrintTo(const ProfileCase &c, std::ostream *os) { *os << c.name; }

class ProfileRelease : public testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileRelease, ReleasedByTag) {
  const ProfileCase &c = GetParam();
  IOP_profile_free(c.make());

  GSList *list = g_slist_append(nullptr, c.make());
  list = g_slist_append(list, c.make());
  IOP_delete_profiles(nullptr, &list);
  EXPECT_EQ(list, nullptr);

  IOP_shutdown_profiles(g_slist_append(nullptr, c.make()));
}

INSTANTIATE_TEST_SUITE_P(Tags, ProfileRelease, testing::ValuesIn(kProfileCases),
                         [](const auto &i) { return std::string(i.param.name); });

// The per-tag steps leave the record's key and list empty behind them.
TEST(ProfileRelease, PerTagStepsClearKeyAndComponents) {
  auto *i = reinterpret_cast<IOP_TAG_INTERNET_IOP_rec *>(iiop("h", make_key(hex("01")), every_component()));
  IOP_TAG_INTERNET_IOP_free(i);
  EXPECT_EQ(i->object_key, nullptr);
  EXPECT_EQ(i->components, nullptr);
  g_free(i);

  auto *v = reinterpret_cast<IOP_TAG_BRENK_SPECIFIC_rec *>(vendor("/s", make_key(hex("02"))));
  IOP_TAG_BRENK_SPECIFIC_free(v);
  EXPECT_EQ(v->object_key, nullptr);
  g_free(v);

  auto *g = reinterpret_cast<IOP_TAG_GENERIC_IOP_rec *>(generic("IPv6", "h", "1", every_component()));
  IOP_TAG_GENERIC_IOP_free(g);
  EXPECT_EQ(g->components, nullptr);
  g_free(g);

  auto *m = reinterpret_cast<IOP_TAG_MULTIPLE_COMPONENTS_rec *>(multiple_components_profile(every_component()));
  IOP_TAG_MULTIPLE_COMPONENTS_free(m);
  EXPECT_EQ(m->components, nullptr);
  g_free(m);

  auto *c = reinterpret_cast<IOP_TAG_COMPLETE_OBJECT_KEY_rec *>(key_component(make_key(hex("03"))));
  GSList *one = g_slist_append(nullptr, c);
  IOP_components_free(&one);
  EXPECT_EQ(one, nullptr);
}

// --- typed values of the ORB core --------------------------------------------

TEST(TypedValues, AllocIsZeroedAndFreeAcceptsNull) {
  auto *v = static_cast<CORBA_sequence_CORBA_octet *>(Brenk_small_alloc(TC_CORBA_sequence_CORBA_octet));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->_maximum, 0u);
  EXPECT_EQ(v->_length, 0u);
  EXPECT_EQ(v->_buffer, nullptr);
  EXPECT_FALSE(v->_release);
  Brenk_free(v);
  Brenk_free(nullptr);
}

TEST(TypedValues, FreeReleasesBufferOnlyWhenReleaseIsSet) {
  Brenk_free(make_key(hex("01 02 03")));   // the leak check sees a kept buffer
  Brenk_free_T(make_key(hex("04 05")));

  auto *key = static_cast<IOP_ObjectKey *>(Brenk_small_alloc(TC_CORBA_sequence_CORBA_octet));
  auto *octets = static_cast<guint8 *>(g_malloc(4));
  key->_maximum = key->_length = 4;
  key->_buffer = octets;
  key->_release = FALSE;
  Brenk_free(key);
  memset(octets, 0x5a, 4);  // still ours: a freed buffer is a use after free
  g_free(octets);
}

// A copy owns octets of its own, in the GLib heap: the raw octets of an
// unknown record are copied this way and later given to g_free.
TEST(TypedValues, CopyGivesBufferOfItsOwn) {
  const struct {
    const char *name;
    Octets octets;
    gboolean release;
  } cases[] = {
      {"key", hex("6f 62 6a 00 ff"), TRUE},
      {"raw_octets", hex("00 01 02"), FALSE},
      {"empty", {}, TRUE},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    auto *src = static_cast<CORBA_sequence_CORBA_octet *>(Brenk_small_alloc(TC_CORBA_sequence_CORBA_octet));
    set_octets(src, c.octets, c.release);
    guint8 *src_octets = src->_buffer;

    auto *rec = record<IOP_UnknownComponent_rec>(42);
    gconstpointer from = src;
    gpointer to = &rec->component_data;
    Brenk_copy_value_core(&from, &to, TC_CORBA_sequence_CORBA_octet);
    // The copy must not lean on the source's octets.
    if (src_octets) memset(src_octets, 0xee, src->_length);
    Brenk_free(src);
    if (!c.release) g_free(src_octets);

    EXPECT_EQ(rec->component_data._length, c.octets.size());
    EXPECT_GE(rec->component_data._maximum, rec->component_data._length);
    if (!c.octets.empty()) {
      ASSERT_NE(rec->component_data._buffer, nullptr);
      EXPECT_EQ(Octets(rec->component_data._buffer, rec->component_data._buffer + rec->component_data._length),
                c.octets);
    }
    IOP_component_free(reinterpret_cast<IOP_Component_rec *>(rec));  // g_free of the copied octets
  }
}

}  // namespace
