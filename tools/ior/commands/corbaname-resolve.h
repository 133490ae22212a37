/* A corbaname: URL wherever a command takes a reference: the name resolved
 * through the naming service it names, by the command's --timeout, and
 * the command goes on with the reference the service hands out. */
#ifndef IOR_COMMANDS_CORBANAME_RESOLVE_H
#define IOR_COMMANDS_CORBANAME_RESOLVE_H

#include <glib.h>

#include <optional>
#include <string>

#include "common/cos-name.h"

// How a command reaches naming services: --timeout for each resolve, and
// --allow-local (see naming_refused_kinds).
struct NamingSettings {
  double timeout = 5;
  gboolean allow_local = FALSE;
};
NamingSettings &naming_settings();

// Adds --allow-local, and --timeout unless the command has its own (then
// it sets naming_settings().timeout itself), to the command's options.
void naming_options_add(GOptionContext *ctx, bool timeout);

// The URL's naming context (its corbaloc: URL) and the name in it: FALSE
// with error set (IOR_INPUT_ERROR) for a malformed URL or name.
bool corbaname_parse(const std::string &url, std::string *corbaloc, CosName *name, GError **error);

// The reference the URL names: the octets of an encapsulation, or NULL
// with error set (IOR_INPUT_ERROR for a malformed URL or name, IOR_GIOP_ERROR
// for a service that does not answer or does not know the name). An
// empty name is the naming context itself, the URL's corbaloc: reference,
// and nothing is called (*named_by is then unset); otherwise *named_by is
// where the service that handed the reference out lies: the kinds of its
// address (net/address-kind.h).
GBytes *corbaname_resolve(const std::string &url, std::optional<guint> *named_by, GError **error);

#endif
