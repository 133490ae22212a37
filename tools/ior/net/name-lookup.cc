#include "net/name-lookup.h"

#include <atomic>
#include <optional>
#include <string>
#include <utility>

namespace {

std::atomic<guint> running{0};

// Shared by the caller and the thread; whichever lets go last frees it, so
// that neither frees it under the other and a given-up answer is not lost.
struct Lookup {
  GMutex mutex;
  GCond cond;
  int refs = 2;
  bool done = false;
  std::optional<std::string> host, service;
  struct addrinfo hints;
  ResolveFn resolve;
  int rc = 0;
  struct addrinfo *res = nullptr;
};

void release(Lookup *l) {
  g_mutex_lock(&l->mutex);
  bool last = --l->refs == 0;
  g_mutex_unlock(&l->mutex);
  if (!last) return;
  if (l->res) freeaddrinfo(l->res);
  g_mutex_clear(&l->mutex);
  g_cond_clear(&l->cond);
  delete l;
}

gpointer run(gpointer data) {
  auto *l = static_cast<Lookup *>(data);
  struct addrinfo *res = nullptr;
  int rc =
      l->resolve(l->host ? l->host->c_str() : nullptr, l->service ? l->service->c_str() : nullptr, &l->hints, &res);
  g_mutex_lock(&l->mutex);
  l->rc = rc;
  l->res = rc == 0 ? res : nullptr;
  l->done = true;
  g_cond_signal(&l->cond);
  g_mutex_unlock(&l->mutex);
  release(l);
  running--;
  return nullptr;
}

}  // namespace

LookupResult lookup_within(const char *host, const char *service, const struct addrinfo *hints, gint64 deadline_us,
                           struct addrinfo **res, int *gai_error, ResolveFn resolve) {
  *res = nullptr;
  auto *l = new Lookup;
  g_mutex_init(&l->mutex);
  g_cond_init(&l->cond);
  if (host) l->host = host;
  if (service) l->service = service;
  l->hints = *hints;
  l->resolve = resolve;
  running++;
  GThread *thread = g_thread_try_new("ior-lookup", run, l, nullptr);
  if (thread)
    g_thread_unref(thread);
  else
    run(l);  // no thread to spare: here, bounded by the resolver's own timeouts only
  g_mutex_lock(&l->mutex);
  while (!l->done && g_cond_wait_until(&l->cond, &l->mutex, deadline_us)) {
  }
  LookupResult result = !l->done ? LookupResult::kTimedOut : l->rc == 0 ? LookupResult::kFound : LookupResult::kFailed;
  if (result == LookupResult::kFound) std::swap(*res, l->res);
  *gai_error = l->rc;
  g_mutex_unlock(&l->mutex);
  release(l);
  return result;
}

guint name_lookups_running() { return running.load(); }
