// ping's network part without a network: the host-name lookup given up at
// the deadline, with a resolver that is told when to answer; errors that
// stay one line and carry their codes; addresses refused by kind or tried
// already; the GIOP header and LocateReply readers; minor codes.
#include <ostream>
#include <string>
#include <unordered_set>

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "support/cdr-writer.h"
#include "support/octets.h"

#include "net/address-kind.h"
#include "net/giop-locate.h"
#include "net/name-lookup.h"
#include "net/ping.h"
#include "net/system-exception.h"
#include "commands/ping-target.h"
#include "ref/decoded.h"
#include "wire/minor-codes.h"

namespace {

// A resolver that answers 127.0.0.1 only once the test opens the gate (or
// after 10 s, so that a broken test cannot hang).
struct Gate {
  GMutex mutex;
  GCond cond;
  bool open = false;
} gate;

int numeric(const char *host, const char *service, struct addrinfo **res) {
  struct addrinfo hints = {};
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  hints.ai_socktype = SOCK_STREAM;
  return getaddrinfo(host, service, &hints, res);
}

int gated_resolve(const char *, const char *service, const struct addrinfo *, struct addrinfo **res) {
  gint64 give_up = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  g_mutex_lock(&gate.mutex);
  while (!gate.open && g_cond_wait_until(&gate.cond, &gate.mutex, give_up)) {
  }
  g_mutex_unlock(&gate.mutex);
  return numeric("127.0.0.1", service, res);
}

int no_such_name(const char *, const char *, const struct addrinfo *, struct addrinfo **) { return EAI_NONAME; }

// Waits until every lookup thread has ended and freed what it holds.
bool lookups_end() {
  for (int i = 0; i < 10000 && name_lookups_running(); i++) g_usleep(1000);
  return name_lookups_running() == 0;
}

struct addrinfo tcp_hints() {
  struct addrinfo hints = {};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  return hints;
}

void open_gate() {
  g_mutex_lock(&gate.mutex);
  gate.open = true;
  g_cond_broadcast(&gate.cond);
  g_mutex_unlock(&gate.mutex);
}

// The lookup ran outside --timeout: ping waited for the resolver however
// short the timeout was.
TEST(Ping, LookupWithinTheTimeout) {
  PingTarget t{"IPv4", "slow.example", "2809", GIOP_1_2, nullptr};
  PingResult result{};
  GError *error = nullptr;
  gint64 start = g_get_monotonic_time();
  EXPECT_FALSE(ior_ping(&t, 0.1, &result, &error, gated_resolve));
  EXPECT_GE(g_get_monotonic_time() - start, 100 * 1000);
  ASSERT_NE(error, nullptr);
  EXPECT_TRUE(g_error_matches(error, IOR_GIOP_ERROR, IOR_GIOP_ERROR_TIMED_OUT));
  EXPECT_STREQ(error->message, "cannot resolve slow.example within the timeout");
  g_error_free(error);
  // The resolver is still busy: ping did not wait for it...
  EXPECT_EQ(name_lookups_running(), 1u);
  open_gate();
  // ...and its late answer is freed by its thread (the leak checker of the
  // sanitizer build sees it otherwise).
  EXPECT_TRUE(lookups_end());
}

TEST(NameLookup, AnswersBeforeTheDeadline) {
  struct addrinfo hints = tcp_hints();
  struct addrinfo *res = nullptr;
  int gai = 0;
  gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  ASSERT_EQ(lookup_within("127.0.0.1", "2809", &hints, deadline, &res, &gai), LookupResult::kFound);
  ASSERT_NE(res, nullptr);
  ASSERT_EQ(res->ai_family, AF_INET);
  auto *sin = reinterpret_cast<const struct sockaddr_in *>(res->ai_addr);
  EXPECT_EQ(ntohs(sin->sin_port), 2809);
  EXPECT_EQ(ntohl(sin->sin_addr.s_addr), INADDR_LOOPBACK);
  freeaddrinfo(res);

  EXPECT_EQ(lookup_within("no.example", "2809", &hints, deadline, &res, &gai, no_such_name), LookupResult::kFailed);
  EXPECT_EQ(gai, EAI_NONAME);
  EXPECT_EQ(res, nullptr);
  EXPECT_TRUE(lookups_end());
}

// A host or socket path off the wire went into the error raw: a newline in
// it split the one-line error.
TEST(Ping, AddressesInErrorsEscaped) {
  struct Case {
    PingTarget target;
    IorGiopError code;
    std::string want;
  };
  const Case cases[] = {
      {{"IPv4", "evil\nior: forged", "2809", GIOP_1_2, nullptr},
       IOR_GIOP_ERROR_NO_ADDRESS,
       std::string("cannot resolve evil\\nior: forged: ") + gai_strerror(EAI_NONAME)},
      {{"UNIX", nullptr, "/nonexistent/a\x1b[2Jb", GIOP_1_2, nullptr},
       IOR_GIOP_ERROR_CONNECTION,
       "cannot connect to /nonexistent/a\\x1b[2Jb: No such file or directory"},
  };
  for (const Case &c : cases) {
    PingResult result{};
    GError *error = nullptr;
    EXPECT_FALSE(ior_ping(&c.target, 5, &result, &error, no_such_name));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(g_error_matches(error, IOR_GIOP_ERROR, c.code)) << error->message;
    EXPECT_EQ(error->message, c.want);
    g_error_free(error);
  }
  EXPECT_TRUE(lookups_end());
}

int localhost_is_loopback(const char *, const char *service, const struct addrinfo *, struct addrinfo **res) {
  return numeric("127.0.0.1", service, res);
}

// An address of a kind the caller refuses, or one tried already for the
// reference, is never connected to: each fails at once with its own code.
TEST(Ping, RefusedOrTriedAddressesNotConnected) {
  std::unordered_set<std::string> tried = {"127.0.0.1 2809", "unix:/run/a.sock"};
  struct Case {
    PingTarget target;
    IorGiopError code;
    const char *want;
  };
  const Case cases[] = {
      {{"IPv4", "127.0.0.1", "2809", GIOP_1_2, nullptr, kAddressLoopback}, IOR_GIOP_ERROR_REFUSED,
       "not connecting to 127.0.0.1, a loopback address"},
      // A name is refused for what it resolves to.
      {{"IPv4", "localhost", "2809", GIOP_1_2, nullptr, kAddressLocal}, IOR_GIOP_ERROR_REFUSED,
       "not connecting to localhost (127.0.0.1), a loopback address"},
      {{"UNIX", nullptr, "/run/b.sock", GIOP_1_2, nullptr, kAddressUnixSocket}, IOR_GIOP_ERROR_REFUSED,
       "not connecting to /run/b.sock, a UNIX-domain socket"},
      {{"IPv4", "127.1", "2809", GIOP_1_2, nullptr, 0, &tried}, IOR_GIOP_ERROR_TRIED,
       "127.1 (127.0.0.1) port 2809 was tried already"},
      {{"UNIX", nullptr, "/run/a.sock", GIOP_1_2, nullptr, 0, &tried}, IOR_GIOP_ERROR_TRIED,
       "/run/a.sock was tried already"},
  };
  for (const Case &c : cases) {
    PingResult result{};
    GError *error = nullptr;
    EXPECT_FALSE(ior_ping(&c.target, 5, &result, &error, localhost_is_loopback));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(g_error_matches(error, IOR_GIOP_ERROR, c.code)) << error->message;
    EXPECT_STREQ(error->message, c.want);
    g_error_free(error);
  }
  EXPECT_TRUE(lookups_end());
}

TEST(AddressKind, LiteralsAsTheResolverReadsThem) {
  const std::pair<const char *, guint> cases[] = {
      {"127.0.0.1", kAddressLoopback},   {"127.1", kAddressLoopback},       {"2130706433", kAddressLoopback},
      {"0x7f.1", kAddressLoopback},      {"0177.0.0.1", kAddressLoopback},  {"0.0.0.0", kAddressLoopback},
      {"::1", kAddressLoopback},         {"::", kAddressLoopback},          {"::ffff:127.0.0.2", kAddressLoopback},
      {"169.254.10.1", kAddressLinkLocal}, {"fe80::1", kAddressLinkLocal}, {"::ffff:169.254.0.1", kAddressLinkLocal},
      {"28091", 0},                      {"10.0.0.1", 0},                   {"2001:db8::1", 0},
      {"localhost", 0},                  {"orb.example", 0},                {"", 0},
  };
  for (const auto &[host, kinds] : cases) EXPECT_EQ(host_literal_kinds(host), kinds) << host;
}

TEST(MinorCodes, NamedByTableOrVendor) {
  const struct {
    const char *exception;
    guint32 minor;
    const char *want;
  } cases[] = {
      {"TRANSIENT", 0x41540002, "TRANSIENT_ConnectFailed (omniORB)"},
      {"TRANSIENT", 0x4f4d0002, "OMG minor 2: IOR has no usable profile"},
      {"BAD_PARAM", 0x4f4d002c, "OMG minor 44: invalid compression level (omniORB's use of the OMG VMCID, not in the OMG's table)"},
      // A code of the vendor that its table does not hold for the exception.
      {"OBJECT_NOT_EXIST", 0x41540002, "omniORB minor 2"},
      {"TRANSIENT", 0x4f4d0fff, "OMG minor 4095"},
      // Vendors from the ORB type ranges in the block of the VMCID.
      {"TRANSIENT", 0x4a414305, "JacORB minor 773"},
      {"INTERNAL", 0x56495001, "VisiBroker or Vitria minor 1"},
      {"TRANSIENT", 0x00000005, ""},
      {"TRANSIENT", 0x12345678, ""},
  };
  for (const auto &c : cases) EXPECT_EQ(minor_code_text(c.exception, c.minor), c.want) << std::hex << c.minor;
}

TEST(MinorCodes, SystemExceptionText) {
  SystemException e{"IDL:omg.org/CORBA/TRANSIENT:1.0", 0x41540002, 1};
  EXPECT_EQ(system_exception_text(e), "TRANSIENT (minor 0x41540002, completed NO): TRANSIENT_ConnectFailed (omniORB)");
  e = {"IDL:omg.org/CORBA/MARSHAL:1.0", 0x12345678, 2};
  EXPECT_EQ(system_exception_text(e), "MARSHAL (minor 0x12345678, completed MAYBE)");
  e = {"IDL:omg.org/CORBA/MARSHAL:1.0", 0, 7};
  EXPECT_EQ(system_exception_text(e), "MARSHAL (minor 0x00000000, completed ?)");
}

// The addresses of a shipped reference, as "WHERE SOURCE KINDS KEY" lines.
std::string targets_of(const char *example) {
  Octets o = reference_file_octets(std::string(IOP_SOURCE_DIR) + "/examples/" + example);
  GBytes *b = g_bytes_new(o.data(), o.size());
  DecodedRef ref;
  std::string out;
  if (ior_decode_octets(b, &ref, nullptr)) {
    std::string why;
    for (const RefTarget &t : ref_targets(ref, &why))
      out += t.where + " " + t.source + " " + std::to_string(t.kinds) + " " +
             std::string(reinterpret_cast<const char *>(t.key._buffer), t.key._length) + "\n";
    if (out.empty()) out = why;
  }
  g_bytes_unref(b);
  return out;
}

// Each address with the key of the profile it came from (the reference's
// for a generic profile, which carries none); omniORB's socket behind its
// profile's TCP address; a socket two profiles name listed once.
TEST(PingTargets, EveryAddressOnceWithItsKey) {
  EXPECT_EQ(targets_of("module-echo.ior"),
            "orb.example:2809 profiles[0] 0 echo\n"
            "orb.example:2811 profiles[1] 0 echo\n"
            "unix:/run/orb.sock profiles[2] 1 echo\n");
  EXPECT_EQ(targets_of("omninames-unix.ior"),
            "127.0.0.1:2899 profiles[0] 2 NameService\n"
            "unix:/tmp/on/sock profiles[0].components[2] 1 NameService\n");
  EXPECT_EQ(targets_of("combat-two-addresses.ior"),
            "orb.example:2809 profiles[0] 0 Echo\n"
            "orb2.example:2810 profiles[1] 0 Echo\n");
}

// The addresses of a reference of two IIOP 1.2 profiles, as "WHERE SOURCE
// tls|plain" lines, in the mode given: the first profile on port 2809 with
// an SSL component in the standard layout (port 2810), an alternate address
// and an SSL component in the module's layout (port 2812); the second on
// port 0 (SSL only) with one of port 2813, one of port 0 (no address) and a
// CSIv2 mechanism list whose TLS transport has two addresses (one port 0).
std::string secure_targets(TlsMode mode) {
  using iop_fuzz::Cdr;
  auto ssl_standard = [](uint16_t port) {
    Cdr c(true, true);
    c.ushort(0x66).ushort(0x66).ushort(port);
    return c;
  };
  Cdr ssl_module(true, true);
  ssl_module.ulong(0x66).ulong(0x66).ushort(2812);
  Cdr alternate(true, true);
  alternate.string("10.0.0.1").ushort(2811);
  Cdr first(true, true);
  first.octet(1).octet(2).string("127.0.0.1").ushort(2809).sequence({'k'}).ulong(3);
  first.ulong(IOP_TAG_SSL_SEC_TRANS).encaps(ssl_standard(2810));
  first.ulong(3).encaps(alternate);
  first.ulong(IOP_TAG_SSL_SEC_TRANS).encaps(ssl_module);
  Cdr tls_trans(true, true);
  tls_trans.ushort(0x66).ushort(0x66).ulong(2).string("tls.example").ushort(2814).string("other.example").ushort(0);
  Cdr mechs(true, true);
  mechs.octet(0).ulong(1);                                   // stateful, one mechanism
  mechs.ushort(0x66).ulong(36).encaps(tls_trans);            // target_requires, TAG_TLS_SEC_TRANS
  mechs.ushort(0).ushort(0).sequence({}).sequence({});       // as_context
  mechs.ushort(0).ushort(0).ulong(0).ulong(0).ulong(0);      // sas_context
  Cdr second(true, true);
  second.octet(1).octet(2).string("127.0.0.1").ushort(0).sequence({'k'}).ulong(3);
  second.ulong(IOP_TAG_SSL_SEC_TRANS).encaps(ssl_standard(2813));
  second.ulong(IOP_TAG_SSL_SEC_TRANS).encaps(ssl_standard(0));
  second.ulong(33).encaps(mechs);
  iop_fuzz::Bytes o = iop_fuzz::ior_encaps(true, "IDL:T:1.0", {{0, first}, {0, second}}).bytes();
  GBytes *b = g_bytes_new(o.data(), o.size());
  DecodedRef ref;
  std::string out;
  if (ior_decode_octets(b, &ref, nullptr)) {
    std::string why;
    for (const RefTarget &t : ref_targets(ref, &why, mode))
      out += t.where + " " + t.source + (t.tls ? " tls\n" : " plain\n");
    if (out.empty()) out = why;
  }
  g_bytes_unref(b);
  return out;
}

// The secure addresses right behind their profile's own, in component
// order, both SSL layouts and CSIv2's TLS addresses read; --tls never and
// only each keep their half.
TEST(PingTargets, SecureAddressesInWireOrder) {
  EXPECT_EQ(secure_targets(TlsMode::kAuto),
            "127.0.0.1:2809 profiles[0] plain\n"
            "127.0.0.1:2810 profiles[0].components[0] tls\n"
            "127.0.0.1:2812 profiles[0].components[2] tls\n"
            "10.0.0.1:2811 profiles[0].components[1] plain\n"
            "127.0.0.1:2813 profiles[1].components[0] tls\n"
            "tls.example:2814 profiles[1].components[2].component_data.mechanisms[0].transport_mech.data.addresses[0] tls\n");
  EXPECT_EQ(secure_targets(TlsMode::kNever),
            "127.0.0.1:2809 profiles[0] plain\n"
            "10.0.0.1:2811 profiles[0].components[1] plain\n");
  EXPECT_EQ(secure_targets(TlsMode::kOnly),
            "127.0.0.1:2810 profiles[0].components[0] tls\n"
            "127.0.0.1:2812 profiles[0].components[2] tls\n"
            "127.0.0.1:2813 profiles[1].components[0] tls\n"
            "tls.example:2814 profiles[1].components[2].component_data.mechanisms[0].transport_mech.data.addresses[0] tls\n");
}

struct GiopCase {
  const char *name;
  bool header;  // a 12-octet header, or a LocateReply body (little-endian, request 1)
  guint8 minor;  // for a body: the GIOP minor version of its header
  const char *octets;
  int code;             // 0: read
  const char *message;  // the error, or for a header "TYPE LE BODY_LEN", for a body "STATUS" and
                        // what it carries: the forward reference's type id, the exception
};

// A forward reference of type id "IDL:A:1.0" and no profile; a system
// exception TRANSIENT of omniORB's minor code 2, completed NO.
#define IOR_A "0a000000 49444c3a 413a312e 30000000 00000000"
#define TRANSIENT_2 "20000000 49444c3a 6f6d672e 6f72672f 434f5242 412f5452 414e5349 454e543a 312e3000 02005441 01000000"

const GiopCase kGiopCases[] = {
    {"header_le", true, 0, "47494f50 01020104 08000000", 0, "4 1 8"},
    {"header_be", true, 0, "47494f50 01000004 00000008", 0, "4 0 8"},
    {"header_http", true, 0, "48545450 2f312e31 20323030", IOR_GIOP_ERROR_NOT_GIOP,
     "the reply is not GIOP (it begins 48 54 54 50)"},
    {"header_2_0", true, 0, "47494f50 02000004 00000008", IOR_GIOP_ERROR_UNSUPPORTED,
     "the reply is GIOP 2.0, which is not supported"},
    {"header_1_4", true, 0, "47494f50 01040004 00000008", IOR_GIOP_ERROR_UNSUPPORTED,
     "the reply is GIOP 1.4, which is not supported"},
    // More fragments to come: a LocateReply so flagged was taken as it
    // stood (OBJECT_HERE) where a Reply was refused.
    {"header_fragments_1_1", true, 0, "47494f50 01010304 08000000", IOR_GIOP_ERROR_BAD_REPLY,
     "the reply comes in fragments, which are not read"},
    {"header_fragments_1_2", true, 0, "47494f50 01020201 00000008", IOR_GIOP_ERROR_BAD_REPLY,
     "the reply comes in fragments, which are not read"},
    {"reply_here", false, 2, "01000000 01000000", 0, "1"},
    {"reply_unknown_object", false, 2, "01000000 00000000", 0, "0"},
    {"reply_truncated", false, 2, "01000000 0100", IOR_GIOP_ERROR_BAD_REPLY, "the LocateReply is truncated (6 octets)"},
    {"reply_other_request", false, 2, "02000000 01000000", IOR_GIOP_ERROR_BAD_REPLY,
     "the LocateReply answers request 2, not 1"},
    // The id of no request sent: a reply that answers nothing is no answer.
    {"reply_request_zero", false, 2, "00000000 01000000", IOR_GIOP_ERROR_BAD_REPLY,
     "the LocateReply answers request 0, not 1"},
    {"reply_unknown_status", false, 2, "01000000 09000000", IOR_GIOP_ERROR_BAD_REPLY,
     "the LocateReply has an unknown status 9"},
    {"reply_bad_forward", false, 2, "01000000 02000000 ff000000", IOR_GIOP_ERROR_BAD_REPLY,
     "the forward reference in the LocateReply is malformed"},
    // The body behind a 1.2 status, aligned to 8 from the message's first
    // octet (4 octets of padding) or right behind it; before 1.2 always
    // right behind it, so padding there is part of what is read.
    {"forward_1_2_aligned", false, 2, "01000000 02000000 00000000 " IOR_A, 0, "2 IDL:A:1.0"},
    {"forward_1_2_unaligned", false, 2, "01000000 02000000 " IOR_A, 0, "2 IDL:A:1.0"},
    {"forward_1_1", false, 1, "01000000 03000000 " IOR_A, 0, "3 IDL:A:1.0"},
    {"forward_1_1_padded", false, 1, "01000000 02000000 00000000 " IOR_A, IOR_GIOP_ERROR_BAD_REPLY,
     "the forward reference in the LocateReply is malformed"},
    {"exception_1_2_aligned", false, 2, "01000000 04000000 00000000 " TRANSIENT_2, 0,
     "4 TRANSIENT (minor 0x41540002, completed NO): TRANSIENT_ConnectFailed (omniORB)"},
    {"exception_1_0", false, 0, "01000000 04000000 " TRANSIENT_2, 0,
     "4 TRANSIENT (minor 0x41540002, completed NO): TRANSIENT_ConnectFailed (omniORB)"},
    {"exception_cut_short", false, 2, "01000000 04000000 20000000 49444c3a", IOR_GIOP_ERROR_BAD_REPLY,
     "the system exception in the LocateReply is cut short"},
};

void PrintTo(const GiopCase &c, std::ostream *os) { *os << c.name; }

class GiopRead : public testing::TestWithParam<GiopCase> {};

// The type id of a forward reference (an encapsulation), as the tool reads it.
std::string forward_type_id(GBytes *forward) {
  DecodedRef ref;
  GError *error = nullptr;
  if (ior_decode_octets(forward, &ref, &error)) return ref.type_id;
  std::string why = error->message;
  g_error_free(error);
  return why;
}

TEST_P(GiopRead, ReadsOrSaysWhy) {
  const GiopCase &c = GetParam();
  Octets o = hex(c.octets);
  GError *error = nullptr;
  std::string got;
  gboolean ok;
  if (c.header) {
    ASSERT_EQ(o.size(), 12u);
    guint8 type = 0;
    gboolean le = FALSE;
    guint32 len = 0;
    ok = giop_header_parse(o.data(), &type, &le, &len, &error);
    if (ok) got = std::to_string(type) + " " + std::to_string(le) + " " + std::to_string(len);
  } else {
    LocateReply reply{};
    ok = giop_locate_reply_parse(o.data(), o.size(), TRUE, c.minor, 1, &reply, &error);
    if (ok) got = std::to_string(reply.status);
    if (ok && reply.forward) got += " " + forward_type_id(reply.forward);
    if (ok && !reply.exception.empty()) got += " " + reply.exception;
    if (reply.forward) g_bytes_unref(reply.forward);
  }
  EXPECT_EQ(bool(ok), c.code == 0);
  if (!ok) {
    EXPECT_TRUE(g_error_matches(error, IOR_GIOP_ERROR, c.code)) << error->message;
    got = error->message;
    g_error_free(error);
  }
  EXPECT_EQ(got, c.message);
}

INSTANTIATE_TEST_SUITE_P(Net, GiopRead, testing::ValuesIn(kGiopCases),
                         [](const auto &i) { return std::string(i.param.name); });

}  // namespace
