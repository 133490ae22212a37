#include "iop/iop-profiles.h"

#include "iop/services/absent-string.h"

namespace {

// The port in decimal without leading zeros, then a NUL: what printing it
// with "%d" into the 8 characters gives (at most 5 digits), without the
// cost of a formatted print, which was most of the call.
void write_port(char *portbuf, guint16 port) {
  char digits[5];
  int n = 0;
  do {
    digits[n++] = char('0' + port % 10);
    port = guint16(port / 10);
  } while (port);
  char *p = portbuf;
  while (n) *p++ = digits[--n];
  *p = '\0';
}

}  // namespace

gboolean IOP_profile_get_info(CORBA_Object, gconstpointer profile, GIOP_VersionIndex *iiop_version,
                              const char **proto, const char **host, const char **service, gboolean *ssl,
                              char *portbuf) {
  // The SSL components are not looked at: the connection layer is told to
  // use plain transport for every profile.
  *ssl = FALSE;
  auto *p = static_cast<const IOP_Profile_rec *>(profile);
  if (p->tag == IOP_TAG_INTERNET_IOP) {
    auto *iiop = static_cast<const IOP_TAG_INTERNET_IOP_rec *>(profile);
    write_port(portbuf, iiop->port);
    *iiop_version = iiop->iiop_version;
    *proto = "IPv4";
    *host = iiop->host;
    *service = portbuf;
    return TRUE;
  }
  if (p->tag == IOP_TAG_GENERIC_IOP) {
    auto *giop = static_cast<const IOP_TAG_GENERIC_IOP_rec *>(profile);
    *iiop_version = giop->iiop_version;
    *proto = giop->protocol_name;
    *host = giop->host;
    *service = iop::or_empty(giop->service);  // a protocol with only SSL servers
    return TRUE;
  }
  if (p->tag == IOP_TAG_BRENK_SPECIFIC) {
    auto *os = static_cast<const IOP_TAG_BRENK_SPECIFIC_rec *>(profile);
    if (!os->socket_path || !os->socket_path[0]) return FALSE;
    *iiop_version = GIOP_1_0;
    *proto = "UNIX";
    *host = "";
    *service = os->socket_path;
    return TRUE;
  }
  return FALSE;
}
