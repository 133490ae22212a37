#include "commands/naming-targets.h"

#include "commands/ping-target.h"

namespace {

// A client tries the first few addresses of a reference; a reference of
// thousands of profiles is called through its first distinct ones, and
// no more of it is kept.
constexpr gsize kMaxTargets = 16;

// One of ping's targets, owning what it holds; a secure one called with
// client.
NamingTarget naming_target(const RefTarget &r, TlsClient *client) {
  NamingTarget t;
  t.protocol = r.protocol;
  t.host = r.host;
  t.service = r.service;
  t.version = r.version;
  if (r.key._buffer) t.key.assign(r.key._buffer, r.key._buffer + r.key._length);
  t.where = r.where;
  if (r.tls) t.tls = client;
  return t;
}

}  // namespace

std::vector<NamingTarget> naming_targets(const DecodedRef &ref, std::string *why, const NamingTls &tls) {
  std::vector<NamingTarget> out;
  // ref_targets lists each address once.
  for (const RefTarget &r : ref_targets(ref, why, tls.mode)) {
    if (out.size() == kMaxTargets) break;
    out.push_back(naming_target(r, tls.client));
  }
  return out;
}

std::vector<NamingTarget> naming_tls_targets_of(GBytes *octets, std::string *why, const NamingTls &tls) {
  DecodedRef ref;
  GError *error = nullptr;
  // The module's warnings go to ref.notes, which nothing here shows.
  if (!ior_decode_octets(octets, &ref, &error, ior::wire::Detail::kSummary)) {
    *why = std::string("the reference does not read: ") + error->message;
    g_error_free(error);
    return {};
  }
  return naming_targets(ref, why, tls);
}
