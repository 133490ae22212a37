/* corbaname: URLs, a name inside a naming service:
 *   corbaname:ADDRESSES[/KEY][#NAME]
 * ADDRESSES as in corbaloc:, KEY "NameService" when the URL names none,
 * NAME a stringified name ("a/b.kind") with %xx escapes. */
#ifndef IOR_INPUT_CORBANAME_H
#define IOR_INPUT_CORBANAME_H

#include <string>

#include <glib.h>

// TRUE when text begins with "corbaname:" (in any case).
bool ior_is_corbaname(const char *text);

// The naming context's corbaloc: URL and the name inside it (escapes
// undone; "" for the context itself). FALSE with error set
// (IOR_INPUT_ERROR_SYNTAX) for a malformed escape or no address; the
// addresses themselves are checked when the corbaloc: URL is read.
// *column, when given, is set to the place of the fault, counted in octets
// from 1.
bool ior_corbaname_split(const char *url, std::string *corbaloc, std::string *name, GError **error,
                         gsize *column = nullptr);

// The URL's syntax, its addresses' included, without a call: FALSE with
// error set and *column at the fault, counted in octets from 1.
bool ior_corbaname_check(const char *url, gsize *column, GError **error);

#endif
