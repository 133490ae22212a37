#include "commands/ping-report.h"

#include <cstdio>

#include "common/text-escape.h"
#include "net/giop-locate.h"
#include "view/json-sink.h"
#include "view/ref-view.h"

namespace {

std::string ms(double v) {
  char buf[32];
  snprintf(buf, sizeof buf, "%.3f ms", v);
  return buf;
}

std::string joined(const std::vector<std::string> &names) {
  std::string s;
  for (const std::string &n : names) s += (s.empty() ? "" : ", ") + text_escape(n.c_str());
  return s;
}

const char *error_kind(int code) {
  switch (code) {
    case IOR_GIOP_ERROR_NOT_GIOP: return "not_giop";
    case IOR_GIOP_ERROR_UNSUPPORTED: return "unsupported";
    case IOR_GIOP_ERROR_BAD_REPLY: return "bad_reply";
    case IOR_GIOP_ERROR_NO_ADDRESS: return "no_address";
    case IOR_GIOP_ERROR_CONNECTION: return "connection";
    case IOR_GIOP_ERROR_TIMED_OUT: return "timed_out";
    case IOR_GIOP_ERROR_REFUSED: return "refused";
    case IOR_GIOP_ERROR_TRIED: return "tried";
    case IOR_GIOP_ERROR_TLS_SETUP: return "tls_setup";
    case IOR_GIOP_ERROR_TLS_HANDSHAKE: return "tls_handshake";
    case IOR_GIOP_ERROR_TLS_UNTRUSTED: return "tls_untrusted";
    default: return "other";
  }
}

gint64 us(double ms) { return gint64(ms * 1000 + 0.5); }

void cert_json(ior::view::JsonSink &json, const CertInfo &c) {
  json.begin_element();
  json.wire("subject", c.subject);
  json.wire("issuer", c.issuer);
  json.begin_array("names", "name", c.names.size());
  for (const std::string &n : c.names) json.wire("", n);
  json.end_array();
  json.text("not_before", tls_time_text(c.not_before));
  json.text("not_after", tls_time_text(c.not_after));
  json.number("not_before_s", c.not_before);
  json.number("not_after_s", c.not_after);
  json.text("key_type", c.key_type);
  json.number("key_bits", c.key_bits);
  json.end_element();
}

void tls_json(ior::view::JsonSink &json, const TlsReport &r) {
  json.begin_object("tls_session");
  json.boolean("handshake", r.handshake_done);
  json.number("handshake_us", us(r.handshake_ms));
  if (r.handshake_done) {
    json.text("version", r.version);
    json.text("cipher", r.cipher);
    json.begin_array("chain", "certificate", r.chain.size());
    for (const CertInfo &c : r.chain) cert_json(json, c);
    json.end_array();
    json.boolean("verified", r.verified);
    json.text("trusted", r.trusted);
    if (!r.verified) json.text("verify_error", r.verify_error);
    json.text("host", r.host);
    json.boolean("host_matches", r.host_matches);
    if (!r.host_matches) json.text("host_error", r.host_error);
    json.boolean("insecure", r.insecure);
  }
  json.boolean("client_certificate_asked", r.client_cert_asked);
  json.boolean("client_certificate_sent", r.client_cert_sent);
  json.end_object();
}

}  // namespace

std::string ping_connected_to(const RefTarget &a, const PingResult &r) {
  std::string to;
  if (a.omniorb_socket)
    to = a.where + " (TAG_OMNIORB_UNIX_TRANS at " + a.source + ")";
  else if (a.protocol == "UNIX" || r.address.empty() || r.address == a.host)
    to = a.where;
  else
    to = a.where + " (" + r.address + ")";
  return a.tls ? to + " over TLS" : to;
}

std::string ping_tls_text(const std::string &label, const PingAttempt &a) {
  const TlsReport &r = a.result.tls;
  // Something listens, but no session came about: the error says why.
  if (r.handshake_started && !r.handshake_done)
    return label + ": " + ping_connected_to(*a.target, a.result) + " from " + a.target->source + ": connect " +
           ms(a.result.connect_ms) + ", no session after " + ms(r.handshake_ms) + "\n";
  if (!r.handshake_done) return "";
  // Every line of a session that --insecure let go on unverified says so.
  const char *mark = r.insecure ? "  [insecure: not verified]\n" : "\n";
  std::string out = label + ": " + ping_connected_to(*a.target, a.result) + " from " + a.target->source +
                    ": connect " + ms(a.result.connect_ms) + ", handshake " + ms(r.handshake_ms) + ", " + r.version +
                    ", " + r.cipher + mark;
  for (gsize i = 0; i < r.chain.size(); i++) {
    const CertInfo &c = r.chain[i];
    out += "  certificate " + std::to_string(i) + ": " + text_escape(c.subject.c_str()) + mark;
    out += "    issuer: " + text_escape(c.issuer.c_str()) + mark;
    if (!c.names.empty()) out += "    names: " + joined(c.names) + mark;
    out += "    valid: " + tls_time_text(c.not_before) + " to " + tls_time_text(c.not_after) + mark;
    out += "    key: " + c.key_type + " " + std::to_string(c.key_bits) + " bits" + mark;
  }
  out += r.verified ? "  verified: yes, against " + r.trusted + mark
                    : "  verified: no, " + r.verify_error + mark;
  out += r.host_matches ? "  host name: " + r.host + " matches" + mark : "  host name: " + r.host_error + mark;
  if (r.client_cert_asked)
    out += std::string("  client certificate: asked for, ") + (r.client_cert_sent ? "sent" : "none given") + mark;
  return out;
}

void ping_json(ior::OutBuffer *out, const std::string &label, const std::vector<PingAttempt> &attempts,
               const std::string &no_address) {
  ior::view::JsonSink json(out);
  json.begin();
  json.wire("input", label);
  bool answered = !attempts.empty() && attempts.back().answered;
  json.boolean("answered", answered);
  json.begin_array("addresses", "address", attempts.size());
  for (const PingAttempt &a : attempts) {
    const RefTarget &t = *a.target;
    json.begin_element();
    json.wire("address", t.where);
    json.text("source", t.source);
    json.text("protocol", t.protocol);
    json.boolean("tls", t.tls);
    json.text("giop_version", version_text(t.version));
    if (!a.result.address.empty()) json.wire("connected_to", a.result.address);
    if (a.result.connect_ms >= 0) json.number("connect_us", us(a.result.connect_ms));
    if (a.result.tls.handshake_started) tls_json(json, a.result.tls);
    json.boolean("answered", a.answered);
    if (a.answered) {
      guint32 s = a.result.reply.status;
      json.text("status", giop_locate_status_name(s));
      json.number("round_trip_us", us(a.result.round_trip_ms));
      if (!a.result.reply.exception.empty()) json.text("exception", a.result.reply.exception);
      if (a.result.reply.forward) {
        gsize n;
        auto *p = static_cast<const guint8 *>(g_bytes_get_data(a.result.reply.forward, &n));
        json.hex("forward_encapsulation", p, n);
      }
    } else {
      json.begin_object("error");
      json.text("kind", error_kind(a.error_code));
      json.text("message", a.error);
      json.end_object();
    }
    json.end_element();
  }
  json.end_array();
  if (!no_address.empty()) json.text("error", no_address);
  json.end();
  out->push_back('\n');
}
