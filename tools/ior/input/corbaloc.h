/* corbaloc: URLs of IIOP endpoints:
 *   corbaloc:[iiop]:[MAJOR.MINOR@]HOST[:PORT][,...][/KEY]
 * HOST is a name, an IPv4 address or an IPv6 address in brackets; the port
 * defaults to 2809 and the version to 1.0; KEY holds %xx escapes. Plain C
 * interface: no printing, errors as a GError. */
#ifndef IOR_CORBALOC_H
#define IOR_CORBALOC_H

#include <glib.h>

G_BEGIN_DECLS

#define IOR_CORBALOC_ERROR (ior_corbaloc_error_quark())
GQuark ior_corbaloc_error_quark(void);

typedef enum {
  IOR_CORBALOC_ERROR_NOT_CORBALOC = 1, /* no "corbaloc:" prefix */
  IOR_CORBALOC_ERROR_PROTOCOL,         /* an address of another protocol (rir:, ...) */
  IOR_CORBALOC_ERROR_VERSION,          /* a malformed or unsupported IIOP version */
  IOR_CORBALOC_ERROR_HOST,             /* an empty or malformed host */
  IOR_CORBALOC_ERROR_PORT,             /* a port that is not a number in 0..65535 */
  IOR_CORBALOC_ERROR_ESCAPE            /* a '%' not followed by two hex digits */
} IorCorbalocError;

#define IOR_CORBALOC_DEFAULT_PORT 2809

typedef struct {
  guint8  major, minor; /* 1.0 when the URL names none */
  char   *host;         /* without the brackets of an IPv6 address */
  guint16 port;
} CorbalocAddr;

typedef struct {
  CorbalocAddr *addrs;  /* in URL order */
  guint         n_addrs;
  guint8       *key;    /* the unescaped key, NULL when empty */
  gsize         key_len;
} CorbalocAddrs;

/* Fills *out (released with ior_corbaloc_clear) and returns TRUE; or returns
 * FALSE with error set and nothing to release, and *column (when not NULL)
 * the character of url where it goes wrong, counted from 1 as the input's
 * FILE:LINE:COLUMN does. Messages say what is wrong, not where. */
gboolean ior_corbaloc_parse_at (const char *url, CorbalocAddrs *out, gsize *column, GError **error);
gboolean ior_corbaloc_parse (const char *url, CorbalocAddrs *out, GError **error);
void     ior_corbaloc_clear (CorbalocAddrs *addrs);

/* The key as a URL's key string: the characters that URLs leave unescaped
 * as they are, every other octet as %xx. A new string, g_free it. */
char    *ior_corbaloc_escape_key (const guint8 *key, gsize len);

G_END_DECLS

#endif
