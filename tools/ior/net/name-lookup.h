/* A host-name lookup that the caller can stop waiting for. getaddrinfo
 * cannot be interrupted, so it runs on a thread of its own; at the deadline
 * the caller goes on without it, and the thread, once its lookup ends,
 * frees whatever it found. */
#ifndef IOR_NET_NAME_LOOKUP_H
#define IOR_NET_NAME_LOOKUP_H

#include <netdb.h>

#include <glib.h>

// What the lookup calls: getaddrinfo, or a stand-in in tests.
using ResolveFn = int (*)(const char *host, const char *service, const struct addrinfo *hints,
                          struct addrinfo **res);

enum class LookupResult { kFound, kFailed, kTimedOut };

// getaddrinfo(host, service, hints) given up at deadline_us (on the clock
// of g_get_monotonic_time). kFound: *res is the answer, for freeaddrinfo;
// kFailed: *gai_error is getaddrinfo's error code.
LookupResult lookup_within(const char *host, const char *service, const struct addrinfo *hints, gint64 deadline_us,
                           struct addrinfo **res, int *gai_error, ResolveFn resolve = getaddrinfo);

// Lookup threads that have not ended yet, given up on or not.
guint name_lookups_running();

#endif
