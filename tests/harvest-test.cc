// The harvest moves the object keys out of a received profile list: the
// first key goes to the caller, every later one is compared and released,
// and a mismatch is reported after each profile while it stands.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "iop/iop-internal.h"
#include "support/log-capture.h"
#include "support/octets.h"
#include "support/records.h"

namespace {

const char kMismatch[] =
    "Object Keys in different profiles don't match.\n"
    "Scream and Shout on iop-profiles-list@lists.iop-profiles.invalid\n"
    ".You might want to mention what ORB you're using\n";

enum class Kind { Iiop, Vendor, Generic, Multi, Unknown };

// keys: the key slots of the profile, as hex; nullptr is an empty slot and
// "" a key of length 0. An IIOP or vendor profile has one, a
// multiple-components profile one per complete-object-key component.
struct ProfileSpec {
  Kind kind;
  std::vector<const char *> keys;
};

IOP_ObjectKey *key_or_null(const char *h) { return h ? make_key(hex(h)) : nullptr; }

IOP_Profile_rec *build(const ProfileSpec &s) {
  switch (s.kind) {
    case Kind::Iiop:
      return iiop_profile("h", 2809, GIOP_1_0, key_or_null(s.keys.at(0)));
    case Kind::Vendor:
      return vendor_profile("/s", 0, key_or_null(s.keys.at(0)));
    case Kind::Generic:
      // Not a key slot: its key stays where it is.
      return generic_profile("IPv6", "h", "2809", GIOP_1_0, list_of({key_component(make_key({0xee}))}));
    case Kind::Multi: {
      // A component of another tag first: the harvest passes over it.
      GSList *components = g_slist_append(nullptr, code_sets_component());
      for (const char *k : s.keys) components = g_slist_append(components, key_component(key_or_null(k)));
      return multiple_components_profile(components);
    }
    case Kind::Unknown:
      return unknown_profile(0x1234, {});
  }
  return nullptr;
}

// The first n profiles of the case, as fresh records.
GSList *build_list(const std::vector<ProfileSpec> &profiles, size_t n) {
  GSList *list = nullptr;
  for (size_t i = 0; i < n; i++) list = g_slist_append(list, build(profiles[i]));
  return list;
}

// The key slots of a list, in visiting order.
std::vector<IOP_ObjectKey *> slots(GSList *list) {
  std::vector<IOP_ObjectKey *> out;
  for (GSList *l = list; l; l = l->next) {
    auto *p = static_cast<IOP_Profile_rec *>(l->data);
    if (p->tag == IOP_TAG_INTERNET_IOP) {
      out.push_back(reinterpret_cast<IOP_TAG_INTERNET_IOP_rec *>(p)->object_key);
    } else if (p->tag == IOP_TAG_BRENK_SPECIFIC) {
      out.push_back(reinterpret_cast<IOP_TAG_BRENK_SPECIFIC_rec *>(p)->object_key);
    } else if (p->tag == IOP_TAG_MULTIPLE_COMPONENTS) {
      for (GSList *c = reinterpret_cast<IOP_TAG_MULTIPLE_COMPONENTS_rec *>(p)->components; c; c = c->next) {
        auto *comp = static_cast<IOP_Component_rec *>(c->data);
        if (comp->tag == IOP_TAG_COMPLETE_OBJECT_KEY)
          out.push_back(reinterpret_cast<IOP_TAG_COMPLETE_OBJECT_KEY_rec *>(comp)->object_key);
      }
    }
  }
  return out;
}

IOP_ObjectKey *first_key(GSList *list) {
  for (IOP_ObjectKey *k : slots(list))
    if (k) return k;
  return nullptr;
}

struct HarvestCase {
  const char *name;
  std::vector<ProfileSpec> profiles;
  std::vector<int> warnings_after;  // one count per profile
  const char *key;                  // hex of the harvested key; nullptr for none
};

const char *const A = "0a0b0c";
const char *const B = "0a0b0d";

const HarvestCase kHarvestCases[] = {
    {"one_key_everywhere",
     {{Kind::Iiop, {A}}, {Kind::Vendor, {A}}, {Kind::Multi, {A}}},
     {0, 0, 0},
     A},
    {"second_key_differs", {{Kind::Iiop, {A}}, {Kind::Iiop, {B}}}, {0, 1}, A},
    // The flag is the latest comparison's: it stays false over a profile
    // without slots and turns true again with a matching key.
    {"match_clears_the_flag",
     {{Kind::Iiop, {A}}, {Kind::Iiop, {B}}, {Kind::Generic, {}}, {Kind::Iiop, {A}}},
     {0, 1, 1, 0},
     A},
    {"vendor_then_iiop_differs",
     {{Kind::Vendor, {A}}, {Kind::Iiop, {B}}, {Kind::Unknown, {}}},
     {0, 1, 1},
     A},
    {"empty_key_is_a_key", {{Kind::Iiop, {A}}, {Kind::Iiop, {""}}}, {0, 1}, A},
    {"multi_last_two_keys_differ", {{Kind::Generic, {}}, {Kind::Multi, {A, B}}}, {0, 1}, A},
    {"multi_third_key_matches", {{Kind::Generic, {}}, {Kind::Multi, {A, B, A}}}, {0, 0}, A},
    // Slots met empty after the first key are passed over: nothing to
    // compare, so the flag keeps what it held.
    {"empty_slot_after_key", {{Kind::Iiop, {A}}, {Kind::Iiop, {nullptr}}, {Kind::Multi, {nullptr}}}, {0, 0, 0}, A},
    {"empty_slot_keeps_mismatch",
     {{Kind::Iiop, {A}}, {Kind::Iiop, {B}}, {Kind::Iiop, {nullptr}}, {Kind::Generic, {}}},
     {0, 1, 1, 1},
     A},
    {"empty_slot_before_key", {{Kind::Iiop, {nullptr}}, {Kind::Vendor, {B}}, {Kind::Iiop, {B}}}, {0, 0, 0}, B},
    {"no_key_slots", {{Kind::Generic, {}}, {Kind::Unknown, {}}}, {0, 0}, nullptr},
    {"all_slots_empty",
     {{Kind::Iiop, {nullptr}}, {Kind::Vendor, {nullptr}}, {Kind::Multi, {nullptr}}},
     {0, 0, 0},
     nullptr},
    {"empty_list", {}, {}, nullptr},
};

void PrintTo(const HarvestCase &c, std::ostream *os) { *os << c.name; }

class Harvest : public testing::TestWithParam<HarvestCase> {};

// Harvesting the list cut after each profile tells after which profile
// each warning came: the difference of two neighbouring counts.
TEST_P(Harvest, KeyAndWarnings) {
  const HarvestCase &c = GetParam();
  ASSERT_EQ(c.warnings_after.size(), c.profiles.size());
  size_t before = 0;
  for (size_t n = 0; n <= c.profiles.size(); n++) {
    SCOPED_TRACE("list cut after " + std::to_string(n) + " profiles");
    GSList *list = build_list(c.profiles, n);
    IOP_ObjectKey *first = first_key(list);
    LogCapture log;
    IOP_ObjectKey *key = IOP_profiles_sync_objkey(list);

    for (const std::string &w : log.warnings()) EXPECT_EQ(w, kMismatch);
    EXPECT_EQ(log.messages().size(), log.warnings().size());
    if (n > 0) {
      EXPECT_EQ(log.warnings().size() - before, size_t(c.warnings_after[n - 1])) << "after profile " << n;
    }
    before = log.warnings().size();

    // The first key met is handed over, not copied; every slot is emptied.
    EXPECT_EQ(key, first);
    for (IOP_ObjectKey *slot : slots(list)) EXPECT_EQ(slot, nullptr);
    if (n == c.profiles.size() && c.key) {
      EXPECT_EQ(key ? to_hex(key->_buffer, key->_length) : "(none)", c.key);
    } else if (n == c.profiles.size()) {
      EXPECT_EQ(key, nullptr);
    }

    // A harvested list has nothing more to give, and nothing to report.
    log.clear();
    EXPECT_EQ(IOP_profiles_sync_objkey(list), nullptr);
    EXPECT_TRUE(log.messages().empty());

    Brenk_free(key);
    IOP_delete_profiles(nullptr, &list);
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, Harvest, testing::ValuesIn(kHarvestCases),
                         [](const auto &i) { return std::string(i.param.name); });

// Only the components of a multiple-components profile are key slots: one
// on an IIOP or generic profile's list keeps its key, and its key is not
// compared (a different one would warn).
TEST(HarvestSlots, ComponentsOfOtherProfilesKeepTheirKeys) {
  GSList *list = build_list({{Kind::Iiop, {A}}, {Kind::Generic, {}}}, 2);
  auto *iiop = static_cast<IOP_TAG_INTERNET_IOP_rec *>(list->data);
  iiop->components = g_slist_append(nullptr, key_component(make_key(hex(B))));
  auto *generic = static_cast<IOP_TAG_GENERIC_IOP_rec *>(list->next->data);

  LogCapture log;
  IOP_ObjectKey *key = IOP_profiles_sync_objkey(list);
  EXPECT_TRUE(log.warnings().empty());
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(to_hex(key->_buffer, key->_length), A);

  for (GSList *comps : {iiop->components, generic->components}) {
    auto *c = static_cast<IOP_TAG_COMPLETE_OBJECT_KEY_rec *>(comps->data);
    EXPECT_NE(c->object_key, nullptr);
  }
  Brenk_free(key);
  IOP_delete_profiles(nullptr, &list);
}

}  // namespace
