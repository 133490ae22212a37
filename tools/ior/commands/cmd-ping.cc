// ior ping: whether the object behind a reference answers.
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "commands/commands.h"
#include "commands/corbaname-resolve.h"
#include "commands/each-ref.h"
#include "commands/ping-report.h"
#include "commands/ping-target.h"
#include "commands/tls-options.h"
#include "common/errors.h"
#include "common/report.h"
#include "net/naming-target.h"
#include "net/ping.h"
#include "net/tls-client.h"
#include "view/ref-view.h"

namespace {

// Asks whether the object behind each reference answers, and turns the reply into text or JSON and
// an exit code. ior_cmd_ping fills one PingOptions and lends it to every input; ping_input runs
// ping on each reference found there; ping lists the addresses, has try_addresses work through
// them, and reports from the list of attempts that comes back. That list carries the whole
// outcome: the attempt that answered, if there is one, is its last element.
struct PingOptions {
  // Seconds for a whole reference, shared by its addresses and not granted to each.
  double timeout = 5;
  TlsMode tls = TlsMode::kAuto;
  // Made by TlsArgs::take and freed in ior_cmd_ping after the last input; the functions between
  // only borrow it.
  TlsClient *client = nullptr;  // for the secure addresses
  bool json = false;
};

// Tries the addresses in order until one answers, within the one timeout;
// every address tried is in *attempts, the one that answered last.
// refuse: the kinds of address (net/address-kind.h) not to connect to, for
// a reference a naming service handed out.
void try_addresses(const std::vector<RefTarget> &addrs, const PingOptions &o, guint refuse,
                   std::vector<PingAttempt> *attempts) {
  // A fixed end time on the monotonic clock, in microseconds, so a change of the system clock does
  // not stretch or cut the wait. A timeout of 5 puts it 5,000,000 ahead.
  gint64 end_us = g_get_monotonic_time() + gint64(o.timeout * G_USEC_PER_SEC);
  // Lives as long as this one reference: its addresses share the set, and the next reference
  // starts with an empty one.
  std::unordered_set<std::string> tried;
  for (const RefTarget &a : addrs) {
    PingTarget t = a.target();
    t.tried = &tried;
    t.refuse = refuse;
    // The client is handed over only for secure addresses; a plain one gets null even when TLS
    // options were given.
    t.tls = a.tls ? o.client : nullptr;
    // What the earlier addresses left over. With a timeout of 5 and 3.2 seconds spent, the next
    // address gets 1.8.
    double left = double(end_us - g_get_monotonic_time()) / G_USEC_PER_SEC;
    PingAttempt at;
    // Points into addrs, so the caller must keep that vector alive and unchanged for as long as it
    // reads the attempts.
    at.target = &a;
    GError *error = nullptr;
    // Once the time is used up ior_ping is not called at all, and error is still null when the
    // block below looks at it.
    if (left > 0 && ior_ping(&t, left, &at.result, &error)) {
      at.answered = true;
      attempts->push_back(std::move(at));
      return;
    }
    // Gives the used-up time an error of its own, so that the code below can read error->code and
    // error->message in every case.
    if (!error)
      g_set_error(&error, IOR_GIOP_ERROR, IOR_GIOP_ERROR_TIMED_OUT, "no address answered within %.3g s", o.timeout);
    // The address was already tried under another spelling or profile. It leaves no attempt
    // behind, and the loop moves on.
    bool passed_over = g_error_matches(error, IOR_GIOP_ERROR, IOR_GIOP_ERROR_TRIED);
    bool next = passed_over || ior_giop_error_tries_next(error);
    if (!passed_over) {
      at.error_code = error->code;
      // A refusal's message is put into words by naming_refusal_text; other messages are taken as
      // they are.
      at.error = g_error_matches(error, IOR_GIOP_ERROR, IOR_GIOP_ERROR_REFUSED) ? naming_refusal_text(error->message)
                                                                                : std::string(error->message);
      attempts->push_back(std::move(at));
    }
    g_error_free(error);
    // Only errors that ior_giop_error_tries_next accepts, or a repeated address, let the loop go
    // on. After any other failure the remaining addresses are left alone.
    if (!next) return;
  }
}

// Words for a LocateReply status in the text output. Both kinds of forward read the same, and a
// value outside the listed ones falls through to \"no answer\".
const char *status_words(guint32 s) {
  return s == LOCATE_OBJECT_HERE                                          ? "object here"
         : s == LOCATE_OBJECT_FORWARD || s == LOCATE_OBJECT_FORWARD_PERM ? "forwarded"
         : s == LOCATE_UNKNOWN_OBJECT                                    ? "unknown object"
         : s == LOCATE_LOC_SYSTEM_EXCEPTION                               ? "system exception"
                                                                         : "no answer";
}

// Pings one reference and reports it. The attempts are reported first, whether or not one
// answered, and the reply is looked at only when there is one. The result is IOR_EXIT_OK for an
// object that is here or for a forward reference that decodes.
int ping(const std::string &label, const DecodedRef &ref, const PingOptions &o, guint refuse) {
  std::string why;
  std::vector<RefTarget> addrs = ref_targets(ref, &why, o.tls);
  if (addrs.empty()) {
    ior::report(ior::Grade::kError, label, why);
    // JSON mode prints an object for this reference even though nothing was tried, with the reason
    // in it.
    if (o.json) {
      ior::OutBuffer out;
      ping_json(&out, label, {}, why);
      fwrite(out.data(), 1, out.size(), stdout);
    }
    return IOR_EXIT_BAD_INPUT;
  }
  std::vector<PingAttempt> attempts;
  try_addresses(addrs, o, refuse, &attempts);
  // Checking the last element is enough, because try_addresses returns as soon as an address
  // answers. The pointer stays valid since attempts is not changed after this.
  const PingAttempt *used = !attempts.empty() && attempts.back().answered ? &attempts.back() : nullptr;
  // Each address that failed is a note once the next one is tried; the
  // last is the error when none answered.
  for (gsize i = 0; i < attempts.size(); i++) {
    const PingAttempt &a = attempts[i];
    // Printed ahead of the break, so the TLS details of the address that answered are shown as
    // well as those of the failed ones.
    if (!o.json) fputs(ping_tls_text(label, a).c_str(), stdout);
    if (a.answered) break;
    // With three addresses where the third answers, the first two give notes and no error; if the
    // third fails too, it gives the error.
    if (i + 1 < attempts.size())
      ior::report(ior::Grade::kNote, label, a.error + "; trying the next address");
    else if (!used)
      ior::report(ior::Grade::kError, label, a.error);
  }
  // A failure other than a repeated address is recorded as an attempt, so the list is empty only
  // when each address was passed over.
  if (attempts.empty())
    ior::report(ior::Grade::kError, label, "every address of the reference was tried already");
  // Comes before the early return below, so that a reference nobody answered for still gets its
  // JSON object.
  if (o.json) {
    ior::OutBuffer out;
    ping_json(&out, label, attempts);
    fwrite(out.data(), 1, out.size(), stdout);
  }
  if (!used) return IOR_EXIT_BAD_INPUT;
  const PingResult &result = used->result;
  guint32 s = result.reply.status;
  if (!o.json) {
    printf("%s: %s (%s) from %s, GIOP %s, round trip %.3f ms%s\n", label.c_str(), status_words(s),
           giop_locate_status_name(s), ping_connected_to(*used->target, result).c_str(),
           version_text(used->target->version), result.round_trip_ms,
           result.tls.insecure ? "  [insecure: not verified]" : "");
    if (!result.reply.exception.empty()) printf("exception: %s\n", result.reply.exception.c_str());
  }
  // A provisional verdict: a forwarded status counts as bad here until the forward reference has
  // been decoded below.
  int status = s == LOCATE_OBJECT_HERE ? IOR_EXIT_OK : IOR_EXIT_BAD_INPUT;
  if (result.reply.forward) {
    DecodedRef forward;
    GError *error = nullptr;
    if (ior_decode_octets(result.reply.forward, &forward, &error)) {
      if (!o.json) {
        GString *out = g_string_new(nullptr);
        view_render_text(out, ref_view(forward));
        printf("forward reference:\n%s", out->str);
        g_string_free(out, TRUE);
      }
      // A forward that decodes is a success in both output modes, though only the text mode prints
      // it. One that does not decode leaves the status from above.
      status = IOR_EXIT_OK;
    } else {
      ior::report(ior::Grade::kError, label, std::string("the forward reference: ") + error->message);
      g_error_free(error);
    }
    // Gives up the reply's hold on the octets, after the decode that needed them; the forward is
    // not to be read after this.
    g_bytes_unref(result.reply.forward);
  }
  return status;
}

// Pings every reference of one input; FALSE when any of them, or the input
// itself, was bad or did not answer. Each address is sent its own
// profile's key.
bool ping_input(const char *arg, const PingOptions &o) {
  return each_ref<SentKeys::kEach>(arg, ior::wire::Detail::kFull,
                  [&o](const InputStream &in, const std::string &label, const DecodedRef &ref) {
                    // A reference a naming service handed out reaches no nearer than the service.
                    guint refuse = in.named_by ? naming_refused_kinds(*in.named_by, naming_settings().allow_local) : 0;
                    // Reduces the exit code to a yes or no, which is what each_ref collects over
                    // the input.
                    return ping(label, ref, o, refuse) == IOR_EXIT_OK;
                  });
}

}  // namespace

// Sets up the options, then pings every input with them. The parser writes the timeout straight
// into o, and take fills in the TLS mode and client, so o is complete before the first input is
// opened.
int ior_cmd_ping(int argc, char **argv) {
  PingOptions o;
  // A separate variable because the option parser stores a gboolean, which is an int; writing that
  // through a pointer to the bool in o would run past it.
  gboolean json = FALSE;
  TlsArgs tls;
  const GOptionEntry entries[] = {
      {"timeout", 0, 0, G_OPTION_ARG_DOUBLE, &o.timeout,
       "Seconds for each reference: its connects, handshakes and its reply together (default 5)", "SECONDS"},
      {"json", 0, 0, G_OPTION_ARG_NONE, &json, "One JSON object per reference: every address tried, its values",
       nullptr},
      {}};
  GOptionContext *ctx = g_option_context_new("[INPUT…] - whether the object behind a reference answers");
  g_option_context_set_summary(
      ctx,
      "For each reference, connects to its addresses in wire order (each profile\n"
      "iop-profiles can connect through: TCP for IPv4 and IPv6, a UNIX-domain\n"
      "socket for a vendor profile with a path; then, for an IIOP profile, the\n"
      "secure addresses, spoken to over TLS: each SSL component's port on the\n"
      "profile's host and each TLS address of its CSIv2 mechanisms; the socket\n"
      "omniORB names in TAG_OMNIORB_UNIX_TRANS and its alternate addresses),\n"
      "going on to the next while one refuses the connection, does not resolve\n"
      "or fails its TLS handshake or verification. Port 0 is no TCP address.\n"
      "Each address is tried once per reference, however many profiles name it\n"
      "or however it is spelled. To the first that accepts it sends one GIOP\n"
      "LocateRequest for the key of the profile the address came from, in that\n"
      "profile's GIOP version (a corbaloc: URL gives the version of its\n"
      "address), and reports the reply, the address (and the numeric address\n"
      "connected to, where it is written otherwise) and the round-trip time; a\n"
      "system exception with its minor code decoded. One request, never\n"
      "repeated, within the timeout. An INPUT is as for 'ior decode'; with none,\n"
      "standard input is read.\n\n"
      "Over TLS the request goes inside the session, and for each secure address\n"
      "it prints the TCP connect and handshake times, the TLS version and cipher\n"
      "suite, each certificate the server shows (subject, issuer, subject\n"
      "alternative names, validity, key type and size), whether the chain\n"
      "verifies against --cafile (or the system store) and whether it is for the\n"
      "host the reference names. A certificate that does not verify or is for\n"
      "another host ends the address unless --insecure is given; nothing is sent\n"
      "over such a session otherwise. A client certificate (--cert, --key) is\n"
      "shown to a server that asks for one. A failure names the address and the\n"
      "fault: the connection refused, the server's alert, the expiry date, the\n"
      "unknown issuer, the names the certificate does carry, a client\n"
      "certificate wanted, a plain port spoken to as TLS, a TLS port spoken to\n"
      "plainly.");
  g_option_context_set_description(
      ctx,
      "Exit status: 0 every object here, or forwarded (the forward reference is\n"
      "decoded); 1 an unknown object, a system exception, no address that\n"
      "accepts, a failed handshake or verification, a timeout, a reply that is\n"
      "not GIOP (or comes in fragments, or answers another request), or a bad\n"
      "input; 2 usage.\n\n"
      "Examples:\n"
      "  ior ping corbaloc:iiop:1.2@127.0.0.1:2809/NameService\n"
      "  ior ping --timeout 1 server.ior other.ior\n"
      "  ior ping --tls only --cafile ca.pem secure.ior\n"
      "  ior ping --cert me.pem --key me.key --key-password-file pw secure.ior\n");
  g_option_context_add_main_entries(ctx, entries, nullptr);
  naming_options_add(ctx, false);
  tls.add_to(ctx);
  // Starts as a usage error for the branch that has nothing more to say; take gets its address and
  // may put another code there.
  int status = IOR_EXIT_USAGE;
  if (!ior_options_parse(ctx, &argc, &argv) || !ior_timeout_ok(o.timeout)) {
    // said already
  } else if (tls.take(&o.tls, &o.client, &status)) {
    // Must be set before the inputs are read, because looking up a corbaname: input uses these
    // shared settings.
    naming_settings().timeout = o.timeout;
    o.json = json;
    bool ok = ior_each_input_arg(argc, argv, [&](const char *arg) { return ping_input(arg, o); });
    status = ok ? IOR_EXIT_OK : IOR_EXIT_BAD_INPUT;
    tls_client_free(o.client);
  }
  g_option_context_free(ctx);
  return status;
}
