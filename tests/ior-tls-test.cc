// The TLS client's handshake against answers written in advance on a
// socket pair: each way a server can fail to be TLS, or refuse the
// handshake, is named as such, within the deadline.
#include <string>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/octets.h"

#include "net/giop-locate.h"
#include "net/tls-client.h"

namespace {

// One row drives one handshake. The answer is fixed octets queued in the socket before the client
// starts, so the test needs no server thread and does not depend on timing between two sides.
struct HandshakeCase {
  const char *name;
  const char *answer;  // hex: what the server sends before the client's first read
  // When false, the peer's end stays open and the client sees no end of stream: it must either
  // reject what it has read, as in huge_record, or run into the deadline.
  bool close;          // the server closes behind it
  int code;
  const char *message;
};

// The alert rows are whole TLS records: in 15030300 020228, 15 is the alert type, 0303 the
// version, 0002 the length, 02 fatal and 28 (40) handshake_failure. In 16030300 10020202 a
// handshake record claims 16 octets but only three follow, so the client is left waiting for the
// rest.
const HandshakeCase kCases[] = {
    {"plain_giop", "47494f50 01020106 00000000", true, IOR_GIOP_ERROR_TLS_HANDSHAKE,
     "the server answered in plain GIOP, not TLS: a plain port"},
    {"not_tls", "00010203 04050607 08", true, IOR_GIOP_ERROR_TLS_HANDSHAKE,
     "the server answered with octets that are not TLS (00 01 02 03 04)"},
    {"alert_handshake_failure", "15030300 020228", true, IOR_GIOP_ERROR_TLS_HANDSHAKE,
     "the server refused the handshake with the alert \"handshake failure\""},
    {"alert_protocol_version", "15030100 020246", true, IOR_GIOP_ERROR_TLS_HANDSHAKE,
     "the server refused the handshake with the alert \"protocol version\""},
    {"alert_certificate_required", "15030300 020274", true, IOR_GIOP_ERROR_TLS_HANDSHAKE,
     "the server wants a client certificate and none was given (--cert, --key): alert \"certificate required\""},
    {"closed_at_once", "", true, IOR_GIOP_ERROR_TLS_HANDSHAKE,
     "the server closed the connection without answering the ClientHello (is the port TLS?)"},
    // 65535 octets claimed: more than any record may hold, refused unread.
    {"huge_record", "160303ff ff", false, IOR_GIOP_ERROR_TLS_HANDSHAKE, "the handshake failed: packet length too long"},
    {"closed_in_a_record", "16030300 10020202", true, IOR_GIOP_ERROR_TLS_HANDSHAKE,
     "the server closed the connection in the middle of the handshake"},
    {"silent", "", false, IOR_GIOP_ERROR_TIMED_OUT,
     "no answer to the ClientHello within the timeout (is the port TLS?)"},
    {"unfinished_record", "16030300 10020202", false, IOR_GIOP_ERROR_TIMED_OUT,
     "the handshake did not end within the timeout"},
};

class Handshake : public testing::TestWithParam<HandshakeCase> {};

TEST_P(Handshake, NamedWithinTheDeadline) {
  const HandshakeCase &c = GetParam();
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  Octets answer = hex(c.answer);
  ASSERT_EQ(write(fds[1], answer.data(), answer.size()), ssize_t(answer.size()));
  // Only the writing half is shut: the client reads the answer and then end of stream, while its
  // ClientHello can still be sent. Closing the descriptor here would make that write fail instead.
  if (c.close) shutdown(fds[1], SHUT_WR);
  // This one thread holds both ends, so a blocking read in the silent case would never return.
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);

  GError *error = nullptr;
  TlsClient *client = tls_client_new(TlsOptions{}, &error);
  ASSERT_NE(client, nullptr) << error->message;
  TlsReport report;
  gint64 start = g_get_monotonic_time();
  // The deadline is an absolute monotonic time in microseconds: a fifth of a second, 200 ms after
  // start.
  TlsSession *s = tls_session_start(client, fds[0], "127.0.0.1", start + G_USEC_PER_SEC / 5, &report, &error);
  gint64 took_ms = (g_get_monotonic_time() - start) / 1000;
  EXPECT_EQ(s, nullptr);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code, c.code);
  EXPECT_STREQ(error->message, c.message);
  EXPECT_TRUE(report.handshake_started);
  EXPECT_FALSE(report.handshake_done);
  // The bound leaves 800 ms beyond the deadline for a slow machine.
  EXPECT_LT(took_ms, 1000);
  g_error_free(error);
  tls_session_free(s);
  tls_client_free(client);
  close(fds[0]);
  close(fds[1]);
}

// The row's name becomes the test's suffix, so names must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Answers, Handshake, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<HandshakeCase> &i) { return std::string(i.param.name); });

// The files of the options, each refused with what is wrong with it.
TEST(TlsClient, RefusesOptionsThatDoNotServe) {
  struct {
    TlsOptions options;
    const char *message;
  } cases[] = {
      {{"", "/nonexistent/cert.pem", "", "", false}, "--cert and --key go together"},
      {{"/nonexistent/ca.pem", "", "", "", false}, "--cafile /nonexistent/ca.pem: No such file or directory"},
      {{"", "/nonexistent/c.pem", "/nonexistent/k.pem", "", false},
       "--cert /nonexistent/c.pem: No such file or directory"},
  };
  for (auto &c : cases) {
    GError *error = nullptr;
    TlsClient *client = tls_client_new(c.options, &error);
    EXPECT_EQ(client, nullptr) << c.message;
    // EXPECT_EQ does not end the test, so error may still be null here and must not be read.
    if (!error) continue;
    EXPECT_EQ(error->code, IOR_GIOP_ERROR_TLS_SETUP);
    EXPECT_STREQ(error->message, c.message);
    g_error_free(error);
  }
}

TEST(TlsReport, TimesInUtc) {
  EXPECT_EQ(tls_time_text(0), "1970-01-01 00:00:00 UTC");
  // 1577923200 is 18263 whole days of 86400 seconds, hence midnight; a local time zone applied by
  // mistake would shift it.
  EXPECT_EQ(tls_time_text(1577923200), "2020-01-02 00:00:00 UTC");
}

}  // namespace
