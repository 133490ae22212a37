// Deep copies of profile lists: the copy keeps the wire order at every
// level, so it writes the same octets as its source, and shares nothing
// with it.
#include <algorithm>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "iop/iop-internal.h"
#include "platform/objref.h"
#include "support/log-capture.h"
#include "support/octets.h"
#include "support/records.h"

namespace {

// Every kind of profile and component, keys in every slot that can hold
// one, absent strings and an empty unknown profile among them; no two
// neighbours of a list alike, so that any reordering shows.
GSList *every_kind() {
  auto *iiop = record<IOP_TAG_INTERNET_IOP_rec>(IOP_TAG_INTERNET_IOP);
  iiop->iiop_version = GIOP_1_1;
  iiop->host = g_strdup("host4");
  iiop->port = 2809;
  iiop->object_key = make_key({0x11, 0x12});
  iiop->components = list_of({ssl_component(6, 2, 3000), unknown_component(0x99, {1, 2, 3}),
                              key_component(make_key({0x21})), code_sets_component()});

  auto *ipv6 = record<IOP_TAG_GENERIC_IOP_rec>(IOP_TAG_GENERIC_IOP);
  ipv6->iiop_version = GIOP_1_2;
  ipv6->protocol_name = g_strdup("IPv6");
  ipv6->host = g_strdup("host6");
  ipv6->service = g_strdup("2810");
  ipv6->components = list_of({generic_ssl_component("2811"), code_sets_component()});

  auto *ssl_only = record<IOP_TAG_GENERIC_IOP_rec>(IOP_TAG_GENERIC_IOP);
  ssl_only->iiop_version = GIOP_1_0;
  ssl_only->protocol_name = g_strdup("SCTP");
  ssl_only->host = g_strdup("hosts");
  ssl_only->components = list_of({generic_ssl_component("7000")});

  auto *os = record<IOP_TAG_BRENK_SPECIFIC_rec>(IOP_TAG_BRENK_SPECIFIC);
  os->socket_path = g_strdup("/tmp/orb-sock");
  os->ip6_port = 2810;
  os->object_key = make_key({0x31, 0x32, 0x33});

  auto *os_bare = record<IOP_TAG_BRENK_SPECIFIC_rec>(IOP_TAG_BRENK_SPECIFIC);

  auto *mc = record<IOP_TAG_MULTIPLE_COMPONENTS_rec>(IOP_TAG_MULTIPLE_COMPONENTS);
  mc->components = list_of({key_component(make_key({0x41})), code_sets_component(), key_component(nullptr)});

  return list_of({iiop, ipv6, ssl_only, os, os_bare, mc,
                  unknown_profile(0x1234, {0x00, 0x00, 0x00, 0x00, 0x05, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e}),
                  unknown_profile(0x1235, {})});
}

// A reference that lends its key to the writer and owns no profiles.
Ref key_holder() {
  Ref r(Brenk_Object_new(nullptr, nullptr));
  r->object_key = make_key({0xca, 0xfe});
  return r;
}

Octets write_profiles(CORBA_Object obj, GSList *list) {
  SendBuffer *buf = giop_send_buffer_new();
  for (GSList *l = list; l; l = l->next) IOP_profile_marshal(obj, buf, l->data);
  Octets out = octets_of(buf);
  giop_send_buffer_free(buf);
  return out;
}

std::string hex_tag(guint32 tag) {
  char text[9];
  g_snprintf(text, sizeof text, "%x", tag);
  return text;
}

std::string tags_of_components(GSList *components) {
  std::string s = "[";
  for (GSList *c = components; c; c = c->next)
    s += hex_tag(static_cast<IOP_Component_rec *>(c->data)->tag) + (c->next ? " " : "");
  return s + "]";
}

// The tags of a list and of every component list in it, in order.
std::string shape(GSList *list) {
  std::string s;
  for (GSList *l = list; l; l = l->next) {
    auto *p = static_cast<IOP_Profile_rec *>(l->data);
    s += hex_tag(p->tag);
    if (p->tag == IOP_TAG_INTERNET_IOP)
      s += tags_of_components(reinterpret_cast<IOP_TAG_INTERNET_IOP_rec *>(p)->components);
    else if (p->tag == IOP_TAG_GENERIC_IOP)
      s += tags_of_components(reinterpret_cast<IOP_TAG_GENERIC_IOP_rec *>(p)->components);
    else if (p->tag == IOP_TAG_MULTIPLE_COMPONENTS)
      s += tags_of_components(reinterpret_cast<IOP_TAG_MULTIPLE_COMPONENTS_rec *>(p)->components);
    if (l->next) s += " ";
  }
  return s;
}

std::string key_text(const IOP_ObjectKey *k) { return k ? to_hex(k->_buffer, k->_length) : "-"; }

// Every key a list holds, in profiles and in components alike.
std::vector<std::string> keys_of(GSList *list) {
  std::vector<std::string> out;
  auto components = [&out](GSList *cs) {
    for (GSList *c = cs; c; c = c->next) {
      auto *comp = static_cast<IOP_Component_rec *>(c->data);
      if (comp->tag == IOP_TAG_COMPLETE_OBJECT_KEY)
        out.push_back(key_text(reinterpret_cast<IOP_TAG_COMPLETE_OBJECT_KEY_rec *>(comp)->object_key));
    }
  };
  for (GSList *l = list; l; l = l->next) {
    auto *p = static_cast<IOP_Profile_rec *>(l->data);
    if (p->tag == IOP_TAG_INTERNET_IOP) {
      auto *iiop = reinterpret_cast<IOP_TAG_INTERNET_IOP_rec *>(p);
      out.push_back(key_text(iiop->object_key));
      components(iiop->components);
    } else if (p->tag == IOP_TAG_GENERIC_IOP) {
      components(reinterpret_cast<IOP_TAG_GENERIC_IOP_rec *>(p)->components);
    } else if (p->tag == IOP_TAG_BRENK_SPECIFIC) {
      out.push_back(key_text(reinterpret_cast<IOP_TAG_BRENK_SPECIFIC_rec *>(p)->object_key));
    } else if (p->tag == IOP_TAG_MULTIPLE_COMPONENTS) {
      components(reinterpret_cast<IOP_TAG_MULTIPLE_COMPONENTS_rec *>(p)->components);
    }
  }
  return out;
}

// Every block of memory a list owns: cells, records, strings, keys and
// their buffers, raw octets.
std::set<const void *> memory_of(GSList *list) {
  std::set<const void *> out;
  auto key = [&out](const IOP_ObjectKey *k) {
    if (k) out.insert({k, k->_buffer});
  };
  auto components = [&](GSList *cs) {
    for (GSList *c = cs; c; c = c->next) {
      auto *comp = static_cast<IOP_Component_rec *>(c->data);
      out.insert({c, comp});
      if (comp->tag == IOP_TAG_COMPLETE_OBJECT_KEY)
        key(reinterpret_cast<IOP_TAG_COMPLETE_OBJECT_KEY_rec *>(comp)->object_key);
      else if (comp->tag == IOP_TAG_GENERIC_SSL_SEC_TRANS)
        out.insert(reinterpret_cast<IOP_TAG_GENERIC_SSL_SEC_TRANS_rec *>(comp)->service);
      else if (comp->tag != IOP_TAG_CODE_SETS && comp->tag != IOP_TAG_SSL_SEC_TRANS)
        out.insert(reinterpret_cast<IOP_UnknownComponent_rec *>(comp)->component_data._buffer);
    }
  };
  for (GSList *l = list; l; l = l->next) {
    auto *p = static_cast<IOP_Profile_rec *>(l->data);
    out.insert({l, p});
    if (p->tag == IOP_TAG_INTERNET_IOP) {
      auto *iiop = reinterpret_cast<IOP_TAG_INTERNET_IOP_rec *>(p);
      out.insert(iiop->host);
      key(iiop->object_key);
      components(iiop->components);
    } else if (p->tag == IOP_TAG_GENERIC_IOP) {
      auto *giop = reinterpret_cast<IOP_TAG_GENERIC_IOP_rec *>(p);
      out.insert({giop->protocol_name, giop->host, giop->service});
      components(giop->components);
    } else if (p->tag == IOP_TAG_BRENK_SPECIFIC) {
      auto *os = reinterpret_cast<IOP_TAG_BRENK_SPECIFIC_rec *>(p);
      out.insert(os->socket_path);
      key(os->object_key);
    } else if (p->tag == IOP_TAG_MULTIPLE_COMPONENTS) {
      components(reinterpret_cast<IOP_TAG_MULTIPLE_COMPONENTS_rec *>(p)->components);
    } else {
      out.insert(reinterpret_cast<IOP_UnknownProfile_rec *>(p)->profile_data._buffer);
    }
  }
  out.erase(nullptr);
  return out;
}

TEST(ProfilesCopy, KeepsOrderAtEveryLevel) {
  GSList *src = every_kind();
  GSList *copy = IOP_profiles_copy(src);
  EXPECT_EQ(shape(src),
            "0[14 99 5 1] 4b4c5800[4b4c5800 1] 4b4c5800[4b4c5800] badfaeca badfaeca 1[5 1 5] 1234 1235");
  EXPECT_EQ(shape(copy), shape(src));
  IOP_delete_profiles(nullptr, &src);
  IOP_delete_profiles(nullptr, &copy);
}

// The copy is written out octet for octet as its source; only then is the
// source released, and the copy still reads the same (the sanitizer build
// sees any string, key, cell or buffer it shared).
TEST(ProfilesCopy, SharesNothingAndWritesTheSameOctets) {
  Ref holder = key_holder();
  GSList *src = every_kind();
  const Octets written = write_profiles(holder.get(), src);
  const std::vector<std::string> keys = keys_of(src);
  const std::set<const void *> src_memory = memory_of(src);

  GSList *copy = IOP_profiles_copy(src);
  const std::set<const void *> copy_memory = memory_of(copy);
  std::vector<const void *> shared;
  std::set_intersection(src_memory.begin(), src_memory.end(), copy_memory.begin(), copy_memory.end(),
                        std::back_inserter(shared));
  EXPECT_TRUE(shared.empty()) << shared.size() << " blocks shared";
  EXPECT_EQ(copy_memory.size(), src_memory.size());

  IOP_delete_profiles(nullptr, &src);
  EXPECT_EQ(to_hex(write_profiles(holder.get(), copy)), to_hex(written));
  EXPECT_EQ(keys_of(copy), keys);
  EXPECT_EQ(keys, (std::vector<std::string>{"1112", "21", "313233", "-", "41", "-"}));

  // Absent strings stay absent: written as "", they would read back the
  // same either way.
  auto *ssl_only = static_cast<IOP_TAG_GENERIC_IOP_rec *>(g_slist_nth_data(copy, 2));
  auto *os_bare = static_cast<IOP_TAG_BRENK_SPECIFIC_rec *>(g_slist_nth_data(copy, 4));
  EXPECT_EQ(ssl_only->service, nullptr);
  EXPECT_EQ(os_bare->socket_path, nullptr);
  EXPECT_EQ(os_bare->object_key, nullptr);
  IOP_delete_profiles(nullptr, &copy);
}

// Unknown octets come back from the ORB core's copier in buffers of their
// own that the release hands to g_free; an empty run stays empty.
TEST(ProfilesCopy, UnknownOctetsInBuffersOfTheirOwn) {
  IOP_Profile_rec *with_data = unknown_profile(0x1234, {0, 9, 8, 7, 6});
  IOP_Profile_rec *empty = unknown_profile(0x1235, {});
  auto *mc = record<IOP_TAG_MULTIPLE_COMPONENTS_rec>(IOP_TAG_MULTIPLE_COMPONENTS);
  mc->components = list_of({unknown_component(0x77, {1, 2, 3})});
  GSList *src = list_of({with_data, empty, mc});
  GSList *copy = IOP_profiles_copy(src);
  IOP_delete_profiles(nullptr, &src);

  auto *a = static_cast<IOP_UnknownProfile_rec *>(g_slist_nth_data(copy, 0));
  auto *b = static_cast<IOP_UnknownProfile_rec *>(g_slist_nth_data(copy, 1));
  auto *m = static_cast<IOP_TAG_MULTIPLE_COMPONENTS_rec *>(g_slist_nth_data(copy, 2));
  auto *c = static_cast<IOP_UnknownComponent_rec *>(m->components->data);
  EXPECT_EQ(a->tag, 0x1234u);
  EXPECT_EQ(a->profile_data._length, 5u);
  EXPECT_EQ(to_hex(a->profile_data._buffer, a->profile_data._length), "0009080706");
  EXPECT_EQ(b->tag, 0x1235u);
  EXPECT_EQ(b->profile_data._length, 0u);
  EXPECT_EQ(c->tag, 0x77u);
  EXPECT_EQ(to_hex(c->component_data._buffer, c->component_data._length), "010203");
  IOP_delete_profiles(nullptr, &copy);
}

TEST(ProfilesCopy, EmptyListIsEmpty) { EXPECT_EQ(IOP_profiles_copy(nullptr), nullptr); }

// Brings up an ORB with every kind of server and one reference to it.
struct LocalOrb {
  CORBA_ORB orb = Brenk_ORB_new(GIOP_1_2);
  Brenk_OAObject *oa = nullptr;
  CORBA_Object obj = nullptr;

  LocalOrb() {
    Brenk_ORB_add_server(orb, "IPv4", "host4", "2809", FALSE);
    Brenk_ORB_add_server(orb, "IPv4", "host4", "2810", TRUE);
    Brenk_ORB_add_server(orb, "IPv6", "host6", "2811", FALSE);
    Brenk_ORB_add_server(orb, "IPv6", "host6", "2812", TRUE);
    Brenk_ORB_add_server(orb, "UNIX", "hostu", "/tmp/orb-sock", FALSE);
    Brenk_ORB_add_server(orb, "SCTP", "hosts", "7000", TRUE);
    const guint8 id[] = {0x01, 0x0a, 0xff};
    oa = Brenk_OAObject_new(id, sizeof id);
    obj = Brenk_Object_new(orb, oa);
    IOP_generate_profiles(obj);
  }
  ~LocalOrb() {
    Brenk_Object_release(obj);
    Brenk_OAObject_free(oa);
    Brenk_ORB_destroy(orb);
  }
};

TEST(ProfilesCopy, OfTheOrbsOwnProfilesWritesTheSameOctets) {
  LocalOrb local;
  GSList *copy = IOP_profiles_copy(local.obj->profile_list);
  EXPECT_EQ(shape(copy), shape(local.obj->profile_list));
  EXPECT_EQ(to_hex(write_profiles(local.obj, copy)), to_hex(write_profiles(local.obj, local.obj->profile_list)));
  IOP_delete_profiles(local.orb, &copy);
  EXPECT_EQ(copy, nullptr);
}

// A received list copied before its harvest: the copy holds keys of its
// own, and each list harvests to the reference's key.
TEST(ProfilesCopy, ReceivedListCopiesItsKeys) {
  LocalOrb local;
  char *ior = Brenk_object_to_string(local.obj, "IDL:Test/Thing:1.0");
  GSList *received = nullptr;
  GError *error = nullptr;
  ASSERT_TRUE(Brenk_string_to_object(ior, nullptr, &received, &error)) << error->message;
  g_free(ior);

  GSList *copy = IOP_profiles_copy(received);
  const std::vector<std::string> keys = keys_of(received);
  ASSERT_FALSE(keys.empty());
  for (const std::string &k : keys) EXPECT_EQ(k, "010aff");
  EXPECT_EQ(keys_of(copy), keys);
  std::set<const void *> a = memory_of(received), b = memory_of(copy);
  std::vector<const void *> shared;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(shared));
  EXPECT_TRUE(shared.empty());

  LogCapture log;
  IOP_ObjectKey *from_received = IOP_profiles_sync_objkey(received);
  IOP_delete_profiles(nullptr, &received);
  IOP_ObjectKey *from_copy = IOP_profiles_sync_objkey(copy);
  EXPECT_TRUE(log.warnings().empty());
  ASSERT_NE(from_received, nullptr);
  ASSERT_NE(from_copy, nullptr);
  EXPECT_NE(from_copy, from_received);
  EXPECT_EQ(IOP_ObjectKey_equal(from_copy, local.obj->object_key), TRUE);
  EXPECT_EQ(IOP_ObjectKey_equal(from_received, local.obj->object_key), TRUE);
  Brenk_free(from_received);
  Brenk_free(from_copy);
  IOP_delete_profiles(nullptr, &copy);
}

}  // namespace
