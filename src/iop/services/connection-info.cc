#include "iop/iop-profiles.h"

#include "iop/services/absent-string.h"

gboolean IOP_profile_get_info(CORBA_Object, gconstpointer profile, GIOP_VersionIndex *iiop_version,
                              const char **proto, const char **host, const char **service, gboolean *ssl,
                              char *portbuf) {
  // The SSL components are not looked at: the connection layer is told to
  // use plain transport for every profile.
  *ssl = FALSE;
  auto *p = static_cast<const IOP_Profile_rec *>(profile);
  if (p->tag == IOP_TAG_INTERNET_IOP) {
    auto *iiop = static_cast<const IOP_TAG_INTERNET_IOP_rec *>(profile);
    g_snprintf(portbuf, 8, "%d", int(iiop->port));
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
