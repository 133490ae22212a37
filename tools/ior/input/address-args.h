/* Addresses given on the command line (rewrite's --host and --port),
 * checked before they go into a reference. A bad one is named escaped in
 * the error, so that the error stays one line whatever the argument holds. */
#ifndef IOR_INPUT_ADDRESS_ARGS_H
#define IOR_INPUT_ADDRESS_ARGS_H

#include <string>

#include <glib.h>

// A DNS name (labels of letters, digits and hyphens, at most 63 octets
// each, 253 in all), an IPv4 address or an IPv6 address, with or without
// brackets. *out is the host as a reference carries it (no brackets).
// FALSE with error set (IOR_INPUT_ERROR_SYNTAX) otherwise.
gboolean parse_host_arg(const char *text, std::string *out, GError **error);

// A port 1..65535 in decimal digits alone. FALSE with error set
// (IOR_INPUT_ERROR_SYNTAX) otherwise.
gboolean parse_port_arg(const char *text, int *out, GError **error);

#endif
