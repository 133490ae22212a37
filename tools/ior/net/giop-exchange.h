/* One GIOP request and its reply, on a connection of its own and within
 * one timeout: the naming sweep's calls. */
#ifndef IOR_NET_GIOP_EXCHANGE_H
#define IOR_NET_GIOP_EXCHANGE_H

#include <glib.h>

#include "net/ping.h"

// Connects to the target, sends the message, and reads one whole message
// back (header and body) within timeout_s in all; a reply whose header
// claims more than max_body octets is refused unread. FALSE with error set
// on a refused connection, a timeout, or an answer that is not GIOP.
gboolean giop_exchange(const PingTarget *target, GBytes *request, double timeout_s, guint32 max_body,
                       GBytes **reply, GError **error);

#endif
