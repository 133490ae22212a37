/* Server descriptions given on the command line: PROTOCOL,HOST,SERVICE[,ssl]. */
#ifndef IOR_SERVER_CONFIG_H
#define IOR_SERVER_CONFIG_H

#include <string>
#include <vector>

#include <glib.h>

#include "iop/iop-profiles.h"

struct ServerConfig {
  std::string protocol, host, service;
  bool ssl = false;
  std::string note;  // what the user may have meant otherwise; "" when nothing
};

// Parses one --server argument; FALSE with error set when it is malformed
// (an IPv4 or IPv6 server's port must be 1..65535 in decimal digits).
gboolean server_config_parse(const char *arg, ServerConfig *out, GError **error);

// Every --server argument (NULL-terminated; NULL for none) in turn, then
// server_configs_check: FALSE with error set at the first that fails.
// *notes gets each server's note once.
gboolean server_configs_parse(gchar **args, std::vector<ServerConfig> *out, std::vector<std::string> *notes,
                              GError **error);

// Checks that an ORB can hold the servers (at most one IPv4 server without
// SSL with a port, at most one server without SSL of any other protocol),
// so that the user meets an error line instead of the ORB's assertion.
gboolean server_configs_check(const std::vector<ServerConfig> &servers, GError **error);

// A started ORB holding the servers; released with Brenk_ORB_destroy.
CORBA_ORB server_configs_start_orb(const std::vector<ServerConfig> &servers, GIOP_VersionIndex version);

// What other ORBs make of the profiles an ORB on this module writes for
// its servers, where they refuse or cannot use them: a line each, with the
// option that avoids it where there is one. Empty when they read it all.
std::vector<std::string> server_profiles_notes(GSList *profiles);

// "1.0", "1.1" or "1.2"; FALSE with error set otherwise.
gboolean giop_version_parse(const char *text, GIOP_VersionIndex *out, GError **error);

#endif
