/* The naming service's operations the sweep calls, as GIOP 1.2 messages:
 * list, resolve and, on the binding iterator that list may return,
 * next_n and destroy. Each request is a whole message for the object with
 * the key; each parser reads the body of a NO_EXCEPTION reply. */
#ifndef IOR_NET_NAMING_H
#define IOR_NET_NAMING_H

#include <string>
#include <vector>

#include <glib.h>

#include "common/cos-name.h"
#include "iop/iop-profiles.h"

struct NamingBinding {
  CosName name;
  bool context = false;  // ncontext; otherwise nobject
};

// Each in the GIOP version of the profile it goes to.
GBytes *naming_list_request(guint32 request_id, const guint8 *key, gsize key_len, guint32 how_many,
                            GIOP_VersionIndex version = GIOP_1_2);
GBytes *naming_next_n_request(guint32 request_id, const guint8 *key, gsize key_len, guint32 how_many,
                              GIOP_VersionIndex version = GIOP_1_2);
GBytes *naming_destroy_request(guint32 request_id, const guint8 *key, gsize key_len,
                               GIOP_VersionIndex version = GIOP_1_2);
GBytes *naming_resolve_request(guint32 request_id, const guint8 *key, gsize key_len, const CosName &name,
                               GIOP_VersionIndex version = GIOP_1_2);

// list's out arguments: at most how_many bindings, then the iterator's
// reference (*iterator NULL when it is nil).
gboolean naming_list_parse(RecvBuffer *body, guint32 how_many, std::vector<NamingBinding> *bindings,
                           GBytes **iterator, GError **error);
// next_n's result and out argument: whether the iterator gave any, and
// at most how_many bindings.
gboolean naming_next_n_parse(RecvBuffer *body, guint32 how_many, bool *more, std::vector<NamingBinding> *bindings,
                             GError **error);

// A user exception of a naming context, said shortly: "NotFound
// (missing_node)"; other exceptions by their short name.
std::string naming_exception_text(RecvBuffer *body, const std::string &repository_id, const std::string &name);

#endif
