#include "iop/iop-profiles.h"

#include <cstring>

#include "iop/iop-assert.h"
#include "iop/iop-internal.h"
#include "iop/list-builder.h"

using iop::ListBuilder;
using iop::new_record;

namespace {

IOP_TAG_GENERIC_IOP_rec *find_generic(GSList *list, const char *name) {
  for (GSList *l = list; l; l = l->next) {
    auto *p = static_cast<IOP_Profile_rec *>(l->data);
    if (p->tag != IOP_TAG_GENERIC_IOP) continue;
    auto *giop = reinterpret_cast<IOP_TAG_GENERIC_IOP_rec *>(p);
    if (strcmp(giop->protocol_name, name) == 0) return giop;
  }
  return nullptr;
}

}  // namespace

GSList *IOP_start_profiles(CORBA_ORB orb) {
  ListBuilder list;
  IOP_TAG_INTERNET_IOP_rec *iiop = nullptr;
  // Held off the list until every IIOP and generic profile is on it.
  IOP_TAG_BRENK_SPECIFIC_rec *vendor = nullptr;
  gboolean seen_server = FALSE;

  for (GSList *l = orb->server_list; l; l = l->next) {
    auto *server = static_cast<const Server *>(l->data);
    const char *name = server->protocol->name;
    const bool ssl = server->options & SERVER_SSL;
    const bool is_ipv4 = strcmp(name, "IPv4") == 0;
    const bool is_ipv6 = strcmp(name, "IPv6") == 0;
    const bool is_unix = strcmp(name, "UNIX") == 0;

    if (!vendor && (is_unix || (is_ipv6 && !ssl))) vendor = new_record<IOP_TAG_BRENK_SPECIFIC_rec>(IOP_TAG_BRENK_SPECIFIC);
    if (is_unix && !vendor->socket_path) vendor->socket_path = g_strdup(server->local_service);
    if (is_ipv6 && !ssl) vendor->ip6_port = IOP_service_port(server->local_service);

    if (is_ipv4) {
      if (!iiop) {
        iiop = new_record<IOP_TAG_INTERNET_IOP_rec>(IOP_TAG_INTERNET_IOP);
        iiop->host = g_strdup(server->local_host);
        list.append(iiop);
      }
      if (ssl) {
        auto *c = new_record<IOP_TAG_SSL_SEC_TRANS_rec>(IOP_TAG_SSL_SEC_TRANS);
        c->target_supports = 6;  // Integrity | Confidentiality
        c->target_requires = 6;
        c->port = IOP_service_port(server->local_service);
        iiop->components = g_slist_append(iiop->components, c);
      } else {
        IOP_ASSERT(!iiop->port);
        iiop->port = IOP_service_port(server->local_service);
        iiop->iiop_version = orb->giop_version;
      }
    } else {
      IOP_TAG_GENERIC_IOP_rec *giop = find_generic(list.head, name);
      if (!giop) {
        giop = new_record<IOP_TAG_GENERIC_IOP_rec>(IOP_TAG_GENERIC_IOP);
        giop->iiop_version = orb->giop_version;
        giop->protocol_name = g_strdup(name);
        giop->host = g_strdup(server->local_host);
        list.append(giop);
      }
      if (ssl) {
        auto *c = new_record<IOP_TAG_GENERIC_SSL_SEC_TRANS_rec>(IOP_TAG_GENERIC_SSL_SEC_TRANS);
        c->service = g_strdup(server->local_service);
        giop->components = g_slist_append(giop->components, c);
      } else {
        IOP_ASSERT(!giop->service);
        giop->service = g_strdup(server->local_service);
      }
    }
    seen_server = TRUE;
  }

  if (vendor) list.append(vendor);

  auto *mc = new_record<IOP_TAG_MULTIPLE_COMPONENTS_rec>(IOP_TAG_MULTIPLE_COMPONENTS);
  if (seen_server)
    mc->components = g_slist_append(mc->components, new_record<IOP_TAG_COMPLETE_OBJECT_KEY_rec>(IOP_TAG_COMPLETE_OBJECT_KEY));
  mc->components = g_slist_append(mc->components, new_record<IOP_TAG_CODE_SETS_rec>(IOP_TAG_CODE_SETS));
  list.append(mc);
  return list.head;
}
