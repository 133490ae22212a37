/*
 * Turns --server and --giop arguments into checked settings, starts an ORB from them and words
 * notes on the profiles that result. server_configs_parse reads each argument with
 * server_config_parse, then passes the whole list to server_configs_check, since some conflicts
 * show only between servers. server_configs_start_orb checks nothing itself, so its list should
 * have passed that check first.
 */
#include "ref/server-config.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "common/text-escape.h"
#include "input/address-args.h"

// The shape is checked before *out is touched, but the port only after it is filled: on FALSE,
// *out may already hold the refused server.
gboolean server_config_parse(const char *arg, ServerConfig *out, GError **error) {
  // With no limit on the split, "IPv4,h,1,ssl,x" gives five parts and is refused instead of hiding
  // the extra text in the last one.
  gchar **parts = g_strsplit(arg, ",", -1);
  guint n = g_strv_length(parts);
  gboolean ok = FALSE;
  if (n < 3 || n > 4) {
    g_set_error(error, G_OPTION_ERROR, G_OPTION_ERROR_BAD_VALUE,
                "--server %s: expected PROTOCOL,HOST,SERVICE[,ssl]", arg);
  } else if (!parts[0][0] || !parts[1][0] || !parts[2][0]) {
    g_set_error(error, G_OPTION_ERROR, G_OPTION_ERROR_BAD_VALUE,
                "--server %s: protocol, host and service must not be empty", arg);
  } else if (n == 4 && strcmp(parts[3], "ssl") != 0) {
    g_set_error(error, G_OPTION_ERROR, G_OPTION_ERROR_BAD_VALUE,
                "--server %s: unknown option '%s' (the only option is 'ssl')", arg, parts[3]);
  } else {
    out->protocol = parts[0];
    out->host = parts[1];
    out->service = parts[2];
    // A fourth part can only be "ssl" by now, so the count alone decides.
    out->ssl = n == 4;
    out->note.clear();
    bool ip = out->protocol == "IPv4" || out->protocol == "IPv6";
    // The module reads a service as the ORB always has (strtol's leading
    // digits, modulo 65536); what a user types is checked before it gets
    // there, so that 99999 is refused rather than made port 34463.
    int port;
    // The port's error is caught separately so that its message can be given the option's name;
    // g_set_error formats a copy, after which it is freed.
    GError *bad = nullptr;
    if (ip && !parse_port_arg(parts[2], &port, &bad)) {
      g_set_error(error, G_OPTION_ERROR, G_OPTION_ERROR_BAD_VALUE, "--server: %s", bad->message);
      g_error_free(bad);
    } else {
      ok = TRUE;
      if (!ip && out->protocol != "UNIX")
        out->note = "--server: protocol '" + text_escape(parts[0]) +
                    "' is none of IPv4, IPv6 and UNIX (the names are case-sensitive): it makes a generic profile";
    }
  }
  g_strfreev(parts);
  return ok;
}

// Appends to *out, and the final check covers entries that were there before. On failure the
// servers already read stay in *out. A NULL args adds none.
gboolean server_configs_parse(gchar **args, std::vector<ServerConfig> *out, std::vector<std::string> *notes,
                              GError **error) {
  for (gchar **a = args; a && *a; a++) {
    ServerConfig server;
    if (!server_config_parse(*a, &server, error)) return FALSE;
    // The note depends on the protocol alone, so "FOO,a,1" and "FOO,b,2" together give it once.
    if (!server.note.empty() && std::find(notes->begin(), notes->end(), server.note) == notes->end())
      notes->push_back(server.note);
    out->push_back(std::move(server));
  }
  return server_configs_check(*out, error);
}

// Order matters for IPv4: service 0 followed by 2809 passes, because the port is still 0 when the
// second comes, while 2809 followed by 0 is refused.
gboolean server_configs_check(const std::vector<ServerConfig> &servers, GError **error) {
  // The same rule the profile builder asserts: an IPv4 server without SSL
  // joins a profile whose port is still 0; any other protocol gets one
  // service.
  bool ipv4_port_taken = false;
  // Looking up a protocol not met before inserts false, so its first server passes.
  std::map<std::string, bool> service_taken;
  for (const ServerConfig &s : servers) {
    // SSL servers neither take a place nor conflict with one, however many there are.
    if (s.ssl) continue;
    if (s.protocol == "IPv4") {
      if (ipv4_port_taken) {
        g_set_error(error, G_OPTION_ERROR, G_OPTION_ERROR_BAD_VALUE,
                    "--server %s,%s,%s: a second IPv4 server without SSL; an ORB has one", s.protocol.c_str(),
                    s.host.c_str(), s.service.c_str());
        return FALSE;
      }
      // The port as the ORB reads a server's service (strtol, low 16 bits).
      ipv4_port_taken = guint16(strtol(s.service.c_str(), nullptr, 10)) != 0;
    } else if (service_taken[s.protocol]) {
      g_set_error(error, G_OPTION_ERROR, G_OPTION_ERROR_BAD_VALUE,
                  "--server %s,%s,%s: a second %s server without SSL; an ORB has one per protocol",
                  s.protocol.c_str(), s.host.c_str(), s.service.c_str(), s.protocol.c_str());
      return FALSE;
    } else {
      service_taken[s.protocol] = true;
    }
  }
  return TRUE;
}

// Every server is added before the start call, in list order.
CORBA_ORB server_configs_start_orb(const std::vector<ServerConfig> &servers, GIOP_VersionIndex version) {
  CORBA_ORB orb = Brenk_ORB_new(version);
  for (const ServerConfig &s : servers)
    Brenk_ORB_add_server(orb, s.protocol.c_str(), s.host.c_str(), s.service.c_str(), s.ssl);
  Brenk_ORB_start_servers(orb);
  return orb;
}

// Gives one note for each IIOP 1.0 profile that has components, and one more if no IIOP profile
// was met, which includes a NULL list.
std::vector<std::string> server_profiles_notes(GSList *profiles) {
  std::vector<std::string> notes;
  bool iiop_seen = false;
  for (GSList *l = profiles; l; l = l->next) {
    auto *p = static_cast<const IOP_Profile_rec *>(l->data);
    if (p->tag != IOP_TAG_INTERNET_IOP) continue;
    iiop_seen = true;
    // The cast to the larger record holds only because the tag was tested above.
    auto *iiop = reinterpret_cast<const IOP_TAG_INTERNET_IOP_rec *>(p);
    if (iiop->iiop_version != GIOP_1_0 || !iiop->components) continue;
    // The module writes the components of a 1.0 profile behind its key,
    // where the standard's 1.0 profile ends.
    const char *refused =
        "the SSL component behind the profile's key, which omniORB refuses (MARSHAL_InvalidIOR) and readers that "
        "end a 1.0 profile at its key skip; ";
    // Port 0 means that no plain IPv4 server filled the profile in, so the advice is to add one;
    // otherwise the GIOP version is what to change.
    if (iiop->port == 0)
      notes.push_back(std::string("an IPv4 server with SSL only gives IIOP 1.0 with port 0 and ") + refused +
                      "an IPv4 server without SSL beside it (--server IPv4,HOST,PORT) avoids it");
    else
      notes.push_back(std::string("--giop 1.0 puts ") + refused + "--giop 1.1 or 1.2 avoids it");
  }
  if (!iiop_seen)
    notes.push_back("no IIOP profile: servers other than IPv4 go in iop-profiles' own profiles, which other ORBs "
                    "pass over (catior shows unrecognised tags), so they find no address; an IPv4 server "
                    "(--server IPv4,HOST,PORT) gives them one");
  return notes;
}

// The index of the matching name becomes the enum value, "1.2" giving 2, so kNames must keep the
// enum's order and have GIOP_NUM_VERSIONS entries. Only an exact match counts, and *out is
// untouched on failure.
gboolean giop_version_parse(const char *text, GIOP_VersionIndex *out, GError **error) {
  static const char *const kNames[] = {"1.0", "1.1", "1.2"};
  for (int i = 0; i < GIOP_NUM_VERSIONS; i++) {
    if (strcmp(text, kNames[i]) == 0) {
      *out = GIOP_VersionIndex(i);
      return TRUE;
    }
  }
  g_set_error(error, G_OPTION_ERROR, G_OPTION_ERROR_BAD_VALUE, "--giop %s: expected 1.0, 1.1 or 1.2", text);
  return FALSE;
}
