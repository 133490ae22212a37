// The ORB's own profiles: what IOP_start_profiles builds from a server list,
// how IOP_generate_profiles hands them to new references, and which lists
// IOP_delete_profiles releases.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "iop/iop-internal.h"
#include "iop/iop-profiles.h"
#include "support/octets.h"

namespace {

// One server to add to an ORB. The service is text: digits for a port, or a socket path for UNIX.
// Cases pass other text too, such as "iiop" or "70000", to pin down how it is turned into a port
// number.
struct ServerDef {
  const char *protocol;
  const char *host;
  const char *service;
  bool ssl;
};

// A null pointer prints as "(null)", so an absent host or service differs from an empty one, and
// no std::string is built from null, which would be undefined behaviour.
std::string str(const char *s) { return s ? s : "(null)"; }
// Shows only whether a key is there. The octets of a key are compared by the tests that generate
// one, through key_octets.
std::string key(const IOP_ObjectKey *k) { return k ? "set" : "none"; }

// Every field of every record, one line each, components indented under
// their profile: a wrong order, a missing record or a stray field shows up
// as a line that differs.
void render_components(std::vector<std::string> &out, GSList *components) {
  // List order is kept in the output, so components that come out in another order than expected
  // make the comparison fail.
  for (GSList *l = components; l; l = l->next) {
    // Records of different types share one list. Each is first read through the common record for
    // its tag, and the tag then decides which concrete type the cast below may use.
    auto *c = static_cast<IOP_Component_rec *>(l->data);
    if (c->tag == IOP_TAG_CODE_SETS) {
      out.push_back("  CODE_SETS");
    } else if (c->tag == IOP_TAG_COMPLETE_OBJECT_KEY) {
      out.push_back("  COMPLETE_OBJECT_KEY key=" + key(reinterpret_cast<IOP_TAG_COMPLETE_OBJECT_KEY_rec *>(c)->object_key));
    } else if (c->tag == IOP_TAG_SSL_SEC_TRANS) {
      auto *s = reinterpret_cast<IOP_TAG_SSL_SEC_TRANS_rec *>(c);
      // Prints target_supports before target_requires, both in decimal, so "SSL 6/6 port=8443" is
      // a component with 6 in each and port 8443.
      out.push_back("  SSL " + std::to_string(s->target_supports) + "/" + std::to_string(s->target_requires) +
                    " port=" + std::to_string(s->port));
    } else if (c->tag == IOP_TAG_GENERIC_SSL_SEC_TRANS) {
      out.push_back("  GENERIC_SSL service=" + str(reinterpret_cast<IOP_TAG_GENERIC_SSL_SEC_TRANS_rec *>(c)->service));
    } else {
      // A tag without a branch of its own still yields a line, so an unexpected component makes
      // the comparison fail instead of passing unseen.
      out.push_back("  component tag=" + std::to_string(c->tag));
    }
  }
}

// Turns a profile list into lines that can be compared with a table. It only reads the list, and
// the strings it returns stay valid after the list is released. A null list gives an empty vector.
std::vector<std::string> render(GSList *profiles) {
  std::vector<std::string> out;
  for (GSList *l = profiles; l; l = l->next) {
    auto *p = static_cast<IOP_Profile_rec *>(l->data);
    if (p->tag == IOP_TAG_INTERNET_IOP) {
      auto *r = reinterpret_cast<IOP_TAG_INTERNET_IOP_rec *>(p);
      out.push_back("IIOP v=" + std::to_string(r->iiop_version) + " host=" + str(r->host) +
                    " port=" + std::to_string(r->port) + " key=" + key(r->object_key));
      // The component lines follow their profile's line directly; the two leading spaces are what
      // ties them to it in the expected tables.
      render_components(out, r->components);
    } else if (p->tag == IOP_TAG_GENERIC_IOP) {
      auto *r = reinterpret_cast<IOP_TAG_GENERIC_IOP_rec *>(p);
      out.push_back("GENERIC v=" + std::to_string(r->iiop_version) + " protocol=" + str(r->protocol_name) +
                    " host=" + str(r->host) + " service=" + str(r->service));
      render_components(out, r->components);
    } else if (p->tag == IOP_TAG_BRENK_SPECIFIC) {
      auto *r = reinterpret_cast<IOP_TAG_BRENK_SPECIFIC_rec *>(p);
      // The socket path and the IPv6 port share one record, so a list with only one of the two
      // kinds of server shows "(null)" or 0 for the other.
      out.push_back("VENDOR socket_path=" + str(r->socket_path) + " ip6_port=" + std::to_string(r->ip6_port) +
                    " key=" + key(r->object_key));
    } else if (p->tag == IOP_TAG_MULTIPLE_COMPONENTS) {
      out.push_back("MULTIPLE_COMPONENTS");
      render_components(out, reinterpret_cast<IOP_TAG_MULTIPLE_COMPONENTS_rec *>(p)->components);
    } else {
      // As with components, a profile of any other tag is printed rather than skipped.
      out.push_back("profile tag=" + std::to_string(p->tag));
    }
  }
  return out;
}

// Returns an ORB whose servers are started and whose local_profiles is already built. Servers are
// added in table order, which matters because the profiles follow the first server of each
// protocol. The caller destroys the ORB. A server list that breaks a precondition ends the process
// in here, which the death tests rely on.
CORBA_ORB started_orb(GIOP_VersionIndex version, const std::vector<ServerDef> &servers) {
  CORBA_ORB orb = Brenk_ORB_new(version);
  for (const ServerDef &s : servers) Brenk_ORB_add_server(orb, s.protocol, s.host, s.service, s.ssl);
  Brenk_ORB_start_servers(orb);
  return orb;
}

// --- building the list -------------------------------------------------------

struct BuildCase {
  // The name becomes part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char *name;
  GIOP_VersionIndex version;
  std::vector<ServerDef> servers;
  // The lines render must give, in order, the closing MULTIPLE_COMPONENTS profile included.
  std::vector<std::string> profiles;
};

// What ends the list of an ORB with at least one server. Without servers the COMPLETE_OBJECT_KEY
// component is absent, so that row spells out its lines itself. This must stay defined above
// kBuildCases: with_tail reads it while that table is being initialised, and objects in one source
// file are initialised in the order of their definitions.
const std::vector<std::string> kTail = {"MULTIPLE_COMPONENTS", "  COMPLETE_OBJECT_KEY key=none", "  CODE_SETS"};

// Takes its argument by value and appends to that copy, so kTail itself stays as it is for the
// next row.
std::vector<std::string> with_tail(std::vector<std::string> lines) {
  lines.insert(lines.end(), kTail.begin(), kTail.end());
  return lines;
}

// The ORB runs GIOP 1.1 in most rows, so that the 0 an SSL-only IIOP profile
// carries cannot be mistaken for the ORB's version.
const BuildCase kBuildCases[] = {
    {"no_server", GIOP_1_1, {}, {"MULTIPLE_COMPONENTS", "  CODE_SETS"}},
    {"ipv4", GIOP_1_2, {{"IPv4", "h4", "8080", false}}, with_tail({"IIOP v=2 host=h4 port=8080 key=none"})},
    {"ipv4_ssl_only",
     GIOP_1_1,
     {{"IPv4", "h4", "8443", true}},
     with_tail({"IIOP v=0 host=h4 port=0 key=none", "  SSL 6/6 port=8443"})},
    {"ipv4_plain_then_ssl",
     GIOP_1_1,
     {{"IPv4", "first", "8080", false}, {"IPv4", "second", "8443", true}},
     with_tail({"IIOP v=1 host=first port=8080 key=none", "  SSL 6/6 port=8443"})},
    {"ipv4_ssl_then_plain",
     GIOP_1_1,
     {{"IPv4", "first", "8443", true}, {"IPv4", "second", "8080", false}},
     with_tail({"IIOP v=1 host=first port=8080 key=none", "  SSL 6/6 port=8443"})},
    {"ipv4_ssl_components_in_server_order",
     GIOP_1_1,
     {{"IPv4", "h4", "9001", true}, {"IPv4", "h4", "8080", false}, {"IPv4", "h4", "9002", true}},
     with_tail({"IIOP v=1 host=h4 port=8080 key=none", "  SSL 6/6 port=9001", "  SSL 6/6 port=9002"})},
    // A first port of 0 leaves the slot free for the next server.
    {"ipv4_port_0_then_plain",
     GIOP_1_1,
     {{"IPv4", "a", "0", false}, {"IPv4", "b", "8080", false}},
     with_tail({"IIOP v=1 host=a port=8080 key=none"})},
    {"ipv6_then_unix",
     GIOP_1_1,
     {{"IPv6", "h6", "2809", false}, {"UNIX", "hu", "/run/orb.sock", false}},
     with_tail({"GENERIC v=1 protocol=IPv6 host=h6 service=2809", "GENERIC v=1 protocol=UNIX host=hu service=/run/orb.sock",
                "VENDOR socket_path=/run/orb.sock ip6_port=2809 key=none"})},
    {"ipv6_ssl_only",
     GIOP_1_1,
     {{"IPv6", "h6", "2810", true}},
     with_tail({"GENERIC v=1 protocol=IPv6 host=h6 service=(null)", "  GENERIC_SSL service=2810"})},
    {"ipv6_without_unix",
     GIOP_1_1,
     {{"IPv6", "h6", "2809", false}},
     with_tail({"GENERIC v=1 protocol=IPv6 host=h6 service=2809", "VENDOR socket_path=(null) ip6_port=2809 key=none"})},
    {"unix_ssl",
     GIOP_1_1,
     {{"UNIX", "hu", "/run/s.sock", true}},
     with_tail({"GENERIC v=1 protocol=UNIX host=hu service=(null)", "  GENERIC_SSL service=/run/s.sock",
                "VENDOR socket_path=/run/s.sock ip6_port=0 key=none"})},
    // The first UNIX server names the socket, SSL or not.
    {"unix_ssl_then_plain",
     GIOP_1_1,
     {{"UNIX", "hu", "/run/a", true}, {"UNIX", "hv", "/run/b", false}},
     with_tail({"GENERIC v=1 protocol=UNIX host=hu service=/run/b", "  GENERIC_SSL service=/run/a",
                "VENDOR socket_path=/run/a ip6_port=0 key=none"})},
    {"lower_case_ipv4_is_generic",
     GIOP_1_1,
     {{"ipv4", "h", "8080", false}},
     with_tail({"GENERIC v=1 protocol=ipv4 host=h service=8080"})},
    // Names are matched whole: a longer name is another protocol.
    {"names_matched_whole",
     GIOP_1_1,
     {{"IPv6x", "h", "2809", false}, {"UNIX2", "h", "/s", false}, {"IPv4 ", "h", "1", false}},
     with_tail({"GENERIC v=1 protocol=IPv6x host=h service=2809", "GENERIC v=1 protocol=UNIX2 host=h service=/s",
                "GENERIC v=1 protocol=IPv4  host=h service=1"})},
    {"other_protocol_ssl_and_plain",
     GIOP_1_1,
     {{"SCTP", "s1", "7001", true}, {"SCTP", "s2", "7000", false}},
     with_tail({"GENERIC v=1 protocol=SCTP host=s1 service=7000", "  GENERIC_SSL service=7001"})},
    // Profiles come in the order of the first server of each; the vendor
    // profile follows all of them.
    {"order_of_first_server",
     GIOP_1_1,
     {{"UNIX", "hu", "/run/orb", false},
      {"IPv6", "h6", "2810", true},
      {"IPv4", "h4", "2809", false},
      {"IPv6", "h6b", "2811", false},
      {"IPv4", "h4b", "2812", true}},
     with_tail({"GENERIC v=1 protocol=UNIX host=hu service=/run/orb",
                "GENERIC v=1 protocol=IPv6 host=h6 service=2811", "  GENERIC_SSL service=2810",
                "IIOP v=1 host=h4 port=2809 key=none", "  SSL 6/6 port=2812",
                "VENDOR socket_path=/run/orb ip6_port=2811 key=none"})},
    // Ports keep their low 16 bits; a service without digits is port 0.
    {"service_70000",
     GIOP_1_1,
     {{"IPv4", "h", "70000", false}, {"IPv4", "h", "70001", true}, {"IPv6", "h6", "70000", false}},
     with_tail({"IIOP v=1 host=h port=4464 key=none", "  SSL 6/6 port=4465",
                "GENERIC v=1 protocol=IPv6 host=h6 service=70000", "VENDOR socket_path=(null) ip6_port=4464 key=none"})},
    {"service_without_digits",
     GIOP_1_1,
     {{"IPv4", "h", "iiop", false}, {"IPv4", "h", "ssl", true}, {"IPv6", "h6", "corba", false}},
     with_tail({"IIOP v=1 host=h port=0 key=none", "  SSL 6/6 port=0",
                "GENERIC v=1 protocol=IPv6 host=h6 service=corba", "VENDOR socket_path=(null) ip6_port=0 key=none"})},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BuildCase. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const BuildCase &c, std::ostream *os) { *os << c.name; }

class LocalProfiles : public testing::TestWithParam<BuildCase> {};

TEST_P(LocalProfiles, BuildsListFromServers) {
  const BuildCase &c = GetParam();
  CORBA_ORB orb = started_orb(c.version, c.servers);
  // Starting the servers has already built this list. In the row ipv4_ssl_then_plain, the servers
  // first:8443 with SSL and second:8080 without give a single IIOP profile: the host is the first
  // server's, the port 8080 is the plain one's, and 8443 goes into an SSL component.
  EXPECT_EQ(render(orb->local_profiles), c.profiles);

  // Each call builds a list of its own, which its caller releases.
  GSList *again = IOP_start_profiles(orb);
  // Another list with the same contents: building it neither hands out the ORB's list nor uses up
  // the servers, so both must be released separately.
  EXPECT_NE(again, orb->local_profiles);
  EXPECT_EQ(render(again), c.profiles);
  IOP_shutdown_profiles(again);
  Brenk_ORB_destroy(orb);
}

// The generator names each instance after its row, as in
// Servers/LocalProfiles.BuildsListFromServers/ipv4, so one row can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Servers, LocalProfiles, testing::ValuesIn(kBuildCases),
                         [](const auto &i) { return std::string(i.param.name); });

// The text is read in base 10: leading blanks and a sign are accepted, reading stops at the first
// character that is no digit, and no digits at all give 0. The low 16 bits are then kept: 70000 -
// 65536 = 4464, 65536 becomes 0 and -1 becomes 65535. "0x10" stops at the x and gives 0.
TEST(LocalProfiles, ServicePortReadAsStrtolDoes) {
  const struct {
    const char *service;
    guint16 port;
  } cases[] = {
      {"2809", 2809}, {"70000", 4464}, {"65536", 0}, {"65535", 65535}, {"iiop", 0}, {"", 0},
      {"  42", 42},   {"+7", 7},       {"12ab", 12}, {"-1", 65535},    {"0x10", 0},
  };
  for (const auto &c : cases) EXPECT_EQ(IOP_service_port(c.service), c.port) << "service \"" << c.service << "\"";
}

// --- broken preconditions ----------------------------------------------------

struct AssertCase {
  // Like the name in BuildCase, this ends up in the test's name and has the same limits.
  const char *name;
  std::vector<ServerDef> servers;
  // A regular expression searched for in what the dying process writes to stderr; hence the
  // escaped parentheses and the [0-9]+ that accepts any line number.
  const char *message;
};

// A protocol has one slot for a server without SSL, and a second such server finds it taken. An
// SSL server does not fill the slot: in second_other_plain the SCTP server on 7001 is accepted
// between the two plain ones, and only the one on 7002 trips the assertion. IPv4 tests the port
// number and the other protocols the service pointer, so the two messages differ.
const AssertCase kAssertCases[] = {
    {"second_ipv4_plain",
     {{"IPv4", "a", "8080", false}, {"IPv4", "b", "8081", false}},
     R"(file iop-profiles: line [0-9]+ \(IOP_start_profiles\): assertion failed: \(!iiop->port\))"},
    {"second_ipv4_plain_after_ssl",
     {{"IPv4", "a", "8443", true}, {"IPv4", "a", "8080", false}, {"IPv4", "b", "8080", false}},
     R"(file iop-profiles: line [0-9]+ \(IOP_start_profiles\): assertion failed: \(!iiop->port\))"},
    {"second_ipv6_plain",
     {{"IPv6", "a", "2809", false}, {"IPv6", "b", "2810", false}},
     R"(file iop-profiles: line [0-9]+ \(IOP_start_profiles\): assertion failed: \(!giop->service\))"},
    {"second_unix_plain",
     {{"UNIX", "a", "/run/a", false}, {"UNIX", "a", "/run/b", false}},
     R"(file iop-profiles: line [0-9]+ \(IOP_start_profiles\): assertion failed: \(!giop->service\))"},
    {"second_other_plain",
     {{"SCTP", "a", "7000", false}, {"SCTP", "a", "7001", true}, {"SCTP", "b", "7002", false}},
     R"(file iop-profiles: line [0-9]+ \(IOP_start_profiles\): assertion failed: \(!giop->service\))"},
};

void PrintTo(const AssertCase &c, std::ostream *os) { *os << c.name; }

// The DeathTest suffix makes GoogleTest run this suite before the ordinary ones, ahead of tests
// that might start threads.
class LocalProfilesDeathTest : public testing::TestWithParam<AssertCase> {};

TEST_P(LocalProfilesDeathTest, SecondServerWithoutSslEndsProcess) {
  const AssertCase &c = GetParam();
  // The whole call runs in a child process, so the ORB it creates never exists in the parent and
  // needs no cleanup there.
  EXPECT_DEATH(started_orb(GIOP_1_2, c.servers), c.message);
}

INSTANTIATE_TEST_SUITE_P(Servers, LocalProfilesDeathTest, testing::ValuesIn(kAssertCases),
                         [](const auto &i) { return std::string(i.param.name); });

// One assertion guards three conditions; each of the three calls in the test below breaks a
// different one and must end with this same text.
constexpr const char *kGenerateAssert =
    R"(file iop-profiles: line [0-9]+ \(IOP_generate_profiles\): assertion failed: )"
    R"(\(obj && \(obj->profile_list == NULL\) && obj->orb\))";

TEST(GenerateProfilesDeathTest, RefusesReferenceWithListOrWithoutOrb) {
  CORBA_ORB orb = started_orb(GIOP_1_2, {{"IPv4", "h", "2809", false}});
  CORBA_Object has_list = Brenk_Object_new(orb, nullptr);
  // Borrows the ORB's list just to make the pointer non-null; the reference does not come to own
  // it.
  has_list->profile_list = orb->local_profiles;
  EXPECT_DEATH(IOP_generate_profiles(has_list), kGenerateAssert);
  // The failed call happened in a child process, so the pointer is still set here and is cleared
  // before the reference is released.
  has_list->profile_list = nullptr;

  CORBA_Object no_orb = Brenk_Object_new(nullptr, nullptr);
  EXPECT_DEATH(IOP_generate_profiles(no_orb), kGenerateAssert);
  // The null test stands first in the assertion, so the other two conditions are not evaluated
  // through a null pointer.
  EXPECT_DEATH(IOP_generate_profiles(nullptr), kGenerateAssert);

  Brenk_Object_release(no_orb);
  Brenk_Object_release(has_list);
  Brenk_ORB_destroy(orb);
}

// --- new references ----------------------------------------------------------

Octets key_octets(const IOP_ObjectKey *k) { return Octets(k->_buffer, k->_buffer + k->_length); }

TEST(GenerateProfiles, StartsServersAndSharesTheOrbList) {
  CORBA_ORB orb = Brenk_ORB_new(GIOP_1_2);
  Brenk_ORB_add_server(orb, "IPv4", "h", "2809", FALSE);
  const Octets id = hex("6f 62 6a 2d 31");
  Brenk_OAObject *oa = Brenk_OAObject_new(id.data(), id.size());
  // Adding a server only records it. server_list stays null until the first reference asks for
  // profiles, so the checks after the call show that the call itself started the servers.
  ASSERT_EQ(orb->server_list, nullptr);

  CORBA_Object a = Brenk_Object_new(orb, oa);
  IOP_generate_profiles(a);
  ASSERT_NE(orb->server_list, nullptr);
  ASSERT_NE(orb->local_profiles, nullptr);
  EXPECT_EQ(render(orb->local_profiles), with_tail({"IIOP v=2 host=h port=2809 key=none"}));
  // Compares pointers, not contents: the reference holds the ORB's own list and no copy of it.
  EXPECT_EQ(a->profile_list, orb->local_profiles);
  ASSERT_NE(a->object_key, nullptr);
  EXPECT_EQ(key_octets(a->object_key), id);
  // The flag marks the buffer as belonging to the key, so it goes when the key is released.
  EXPECT_TRUE(a->object_key->_release);
  EXPECT_EQ(Brenk_ORB_n_registered(orb), 1u);

  // Later references share the same list and get keys of their own; the
  // started servers are not started again.
  GSList *servers = orb->server_list, *shared = orb->local_profiles;
  CORBA_Object b = Brenk_Object_new(orb, oa);
  IOP_generate_profiles(b);
  EXPECT_EQ(orb->server_list, servers);
  EXPECT_EQ(orb->local_profiles, shared);
  EXPECT_EQ(b->profile_list, shared);
  ASSERT_NE(b->object_key, nullptr);
  // Two key objects with equal octets: each reference can release its own without touching the
  // other's.
  EXPECT_NE(b->object_key, a->object_key);
  EXPECT_EQ(key_octets(b->object_key), id);
  EXPECT_EQ(Brenk_ORB_n_registered(orb), 2u);

  Brenk_Object_release(a);
  Brenk_Object_release(b);
  // Releasing a reference also takes it off the ORB's register, which both calls to
  // IOP_generate_profiles had added to.
  EXPECT_EQ(Brenk_ORB_n_registered(orb), 0u);
  // The shared list outlives its references: the ORB releases it.
  EXPECT_EQ(render(orb->local_profiles), with_tail({"IIOP v=2 host=h port=2809 key=none"}));
  Brenk_ORB_destroy(orb);
  // The adaptor object was created by the test and is freed by it, after both references made from
  // it are gone.
  Brenk_OAObject_free(oa);
}

TEST(GenerateProfiles, OrbWithoutServersSharesItsOneList) {
  CORBA_ORB orb = Brenk_ORB_new(GIOP_1_2);
  CORBA_Object a = Brenk_Object_new(orb, nullptr);
  CORBA_Object b = Brenk_Object_new(orb, nullptr);
  IOP_generate_profiles(a);
  IOP_generate_profiles(b);
  // With no servers this stays null even after profiles were generated, so it cannot tell whether
  // the list has been built. The second reference must still get the list the first one got.
  EXPECT_EQ(orb->server_list, nullptr);
  EXPECT_EQ(render(a->profile_list), (std::vector<std::string>{"MULTIPLE_COMPONENTS", "  CODE_SETS"}));
  EXPECT_EQ(a->profile_list, orb->local_profiles);
  EXPECT_EQ(b->profile_list, orb->local_profiles);
  EXPECT_EQ(Brenk_ORB_n_registered(orb), 2u);
  Brenk_Object_release(a);
  Brenk_Object_release(b);
  Brenk_ORB_destroy(orb);
}

TEST(GenerateProfiles, KeepsKeyAlreadyHeld) {
  CORBA_ORB orb = started_orb(GIOP_1_2, {{"IPv4", "h", "2809", false}});
  const Octets id = hex("0a0b");
  Brenk_OAObject *oa = Brenk_OAObject_new(id.data(), id.size());
  CORBA_Object obj = Brenk_Object_new(orb, oa);
  // Its octets differ from the adaptor object's id, so a key generated over it would show up both
  // as another pointer and as other contents.
  IOP_ObjectKey *mine = make_key(hex("6d 69 6e 65"));
  obj->object_key = mine;
  IOP_generate_profiles(obj);
  EXPECT_EQ(obj->object_key, mine);
  EXPECT_EQ(key_octets(obj->object_key), hex("6d 69 6e 65"));
  EXPECT_EQ(obj->profile_list, orb->local_profiles);
  Brenk_Object_release(obj);
  Brenk_ORB_destroy(orb);
  Brenk_OAObject_free(oa);
}

TEST(GenerateProfiles, NoKeyWithoutAdaptorObject) {
  CORBA_ORB orb = started_orb(GIOP_1_2, {{"IPv4", "h", "2809", false}});
  CORBA_Object obj = Brenk_Object_new(orb, nullptr);
  IOP_generate_profiles(obj);
  // The key comes from the adaptor object's id; without one the reference gets no key, yet it
  // still receives the shared list and is registered.
  EXPECT_EQ(obj->object_key, nullptr);
  EXPECT_EQ(obj->profile_list, orb->local_profiles);
  EXPECT_EQ(Brenk_ORB_n_registered(orb), 1u);
  Brenk_Object_release(obj);
  Brenk_ORB_destroy(orb);
}

// --- releasing lists ---------------------------------------------------------
// Under the sanitizer build a list released twice, or not at all, fails.

TEST(DeleteProfiles, LeavesTheOrbListAlone) {
  CORBA_ORB orb = started_orb(GIOP_1_2, {{"IPv4", "h", "2809", false}, {"UNIX", "h", "/run/s", false}});
  CORBA_Object obj = Brenk_Object_new(orb, nullptr);
  IOP_generate_profiles(obj);
  GSList *shared = orb->local_profiles;
  // These are strings of their own, taken before the call. Rendering the list again afterwards
  // reads its records once more, so a released record would be noticed by the sanitizer build.
  const std::vector<std::string> before = render(shared);

  IOP_delete_profiles(orb, &obj->profile_list);
  // The reference's list is the ORB's, so the call releases nothing and leaves the pointer set as
  // well, instead of clearing it.
  EXPECT_EQ(obj->profile_list, shared);
  EXPECT_EQ(orb->local_profiles, shared);
  EXPECT_EQ(render(shared), before);

  Brenk_Object_release(obj);
  Brenk_ORB_destroy(orb);
}

TEST(DeleteProfiles, ReleasesListOfItsOwn) {
  CORBA_ORB orb = started_orb(GIOP_1_2, {{"IPv4", "h", "2809", true}, {"IPv6", "h", "2810", false}});
  // A separate list with an IIOP profile, an SSL component and a generic profile, so that the
  // release has records of several kinds to go through.
  GSList *own = IOP_start_profiles(orb);
  ASSERT_NE(own, nullptr);
  IOP_delete_profiles(orb, &own);
  // A list that was released has its pointer cleared through the address passed in, so the caller
  // cannot use or release it again.
  EXPECT_EQ(own, nullptr);
  EXPECT_FALSE(render(orb->local_profiles).empty());
  Brenk_ORB_destroy(orb);
}

TEST(DeleteProfiles, WithoutOrbReleasesEvenTheSharedList) {
  CORBA_ORB orb = started_orb(GIOP_1_2, {{"IPv4", "h", "2809", false}});
  // With no ORB given there is no shared list to compare with, so this one is released too.
  // Passing the address of the ORB's own field matters: clearing it is what keeps
  // Brenk_ORB_destroy from releasing the list a second time.
  IOP_delete_profiles(nullptr, &orb->local_profiles);
  EXPECT_EQ(orb->local_profiles, nullptr);
  Brenk_ORB_destroy(orb);  // finds nothing left to release
}

TEST(DeleteProfiles, NothingToRelease) {
  CORBA_ORB orb = Brenk_ORB_new(GIOP_1_2);
  GSList *empty = nullptr;
  // A null address and a null list are both accepted, with or without an ORB, and so is a null
  // list given to IOP_shutdown_profiles below.
  IOP_delete_profiles(orb, nullptr);
  IOP_delete_profiles(orb, &empty);  // also equal to the ORB's (empty) list
  IOP_delete_profiles(nullptr, &empty);
  EXPECT_EQ(empty, nullptr);
  IOP_shutdown_profiles(nullptr);
  Brenk_ORB_destroy(orb);
}

}  // namespace
