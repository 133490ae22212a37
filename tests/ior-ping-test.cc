// ping's network part without a network: the host-name lookup given up at
// the deadline, with a resolver that is told when to answer; errors that
// stay one line and carry their codes; the GIOP header and LocateReply
// readers.
#include <ostream>
#include <string>

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "support/octets.h"

#include "net/giop-locate.h"
#include "net/name-lookup.h"
#include "net/ping.h"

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

struct GiopCase {
  const char *name;
  bool header;  // a 12-octet header, or a LocateReply body (little-endian, request 1)
  const char *octets;
  int code;             // 0: read
  const char *message;  // the error, or for a header "TYPE LE BODY_LEN", for a body "STATUS"
};

const GiopCase kGiopCases[] = {
    {"header_le", true, "47494f50 01020104 08000000", 0, "4 1 8"},
    {"header_be", true, "47494f50 01000004 00000008", 0, "4 0 8"},
    {"header_http", true, "48545450 2f312e31 20323030", IOR_GIOP_ERROR_NOT_GIOP,
     "the reply is not GIOP (it begins 48 54 54 50)"},
    {"header_2_0", true, "47494f50 02000004 00000008", IOR_GIOP_ERROR_UNSUPPORTED,
     "the reply is GIOP 2.0, which is not supported"},
    {"header_1_4", true, "47494f50 01040004 00000008", IOR_GIOP_ERROR_UNSUPPORTED,
     "the reply is GIOP 1.4, which is not supported"},
    {"reply_here", false, "01000000 01000000", 0, "1"},
    {"reply_unknown_object", false, "01000000 00000000", 0, "0"},
    {"reply_truncated", false, "01000000 0100", IOR_GIOP_ERROR_BAD_REPLY, "the LocateReply is truncated (6 octets)"},
    {"reply_other_request", false, "02000000 01000000", IOR_GIOP_ERROR_BAD_REPLY,
     "the LocateReply answers request 2, not 1"},
    {"reply_unknown_status", false, "01000000 09000000", IOR_GIOP_ERROR_BAD_REPLY,
     "the LocateReply has an unknown status 9"},
    {"reply_bad_forward", false, "01000000 02000000 ff000000", IOR_GIOP_ERROR_BAD_REPLY,
     "the forward reference in the LocateReply is malformed"},
};

void PrintTo(const GiopCase &c, std::ostream *os) { *os << c.name; }

class GiopRead : public testing::TestWithParam<GiopCase> {};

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
    ok = giop_locate_reply_parse(o.data(), o.size(), TRUE, 2, 1, &reply, &error);
    if (ok) got = std::to_string(reply.status);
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
