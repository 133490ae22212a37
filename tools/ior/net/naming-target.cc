#include "net/naming-target.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include "common/text-escape.h"
#include "net/name-lookup.h"

namespace {

struct Lookup {
  struct addrinfo *res = nullptr;
  ~Lookup() {
    if (res) freeaddrinfo(res);
  }
};

// The target's addresses; FALSE when the name does not resolve in time.
bool addresses(const NamingTarget &t, gint64 deadline_us, Lookup *out) {
  struct addrinfo hints = {};
  hints.ai_family = t.protocol == "IPv6" ? AF_INET6 : AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  int rc;
  return lookup_within(t.host.c_str(), t.service.c_str(), &hints, deadline_us, &out->res, &rc) == LookupResult::kFound;
}

std::string refusal(AddressScope scope, const std::string &what) {
  return std::string(address_scope_text(scope)) + " (" + what +
         ") handed out by a naming service elsewhere: not connected to without --allow-local";
}

}  // namespace

PingTarget NamingTarget::ping(IOP_ObjectKey *key_view) const {
  *key_view = {};
  key_view->_length = key_view->_maximum = guint32(key.size());
  key_view->_buffer = const_cast<guint8 *>(key.data());
  return {protocol.c_str(), host.c_str(), service.c_str(), version, key_view};
}

AddressScope naming_target_scope(const NamingTarget &target, gint64 deadline_us) {
  if (target.protocol == "UNIX") return AddressScope::kLocalSocket;
  Lookup l;
  if (!addresses(target, deadline_us, &l)) return AddressScope::kElsewhere;
  return address_scope(l.res->ai_addr);
}

bool naming_target_pin(NamingTarget *target, const ReachPolicy &policy, gint64 deadline_us, std::string *why) {
  if (policy.allow_local) return true;
  if (target->protocol == "UNIX") {
    *why = std::string(address_scope_text(AddressScope::kLocalSocket)) + " (" + target->where +
           ") handed out by a naming service: not connected to without --allow-local";
    return false;
  }
  Lookup l;
  if (!addresses(*target, deadline_us, &l)) return true;
  AddressScope refused = AddressScope::kElsewhere;
  std::string refused_text;
  for (struct addrinfo *a = l.res; a; a = a->ai_next) {
    if (a->ai_family != AF_INET && a->ai_family != AF_INET6) continue;
    char text[INET6_ADDRSTRLEN];
    const void *raw = a->ai_family == AF_INET
                          ? static_cast<const void *>(&reinterpret_cast<struct sockaddr_in *>(a->ai_addr)->sin_addr)
                          : static_cast<const void *>(&reinterpret_cast<struct sockaddr_in6 *>(a->ai_addr)->sin6_addr);
    if (!inet_ntop(a->ai_family, raw, text, sizeof text)) continue;
    AddressScope scope = address_scope(a->ai_addr);
    if (address_scope_allowed(scope, policy.service)) {
      target->host = text;
      target->protocol = a->ai_family == AF_INET ? "IPv4" : "IPv6";
      return true;
    }
    if (refused_text.empty()) {
      refused = scope;
      refused_text = text_escape(target->host.c_str());
      if (target->host != text) refused_text += " = " + std::string(text);
    }
  }
  if (refused_text.empty()) return true;  // no IP address at all: the connect says so
  *why = refusal(refused, refused_text);
  return false;
}

bool naming_targets_pick(const std::vector<NamingTarget> &targets, const ReachPolicy &policy, gint64 deadline_us,
                         NamingTarget *out, std::string *why) {
  std::string first;
  for (const NamingTarget &t : targets) {
    *out = t;
    std::string refused;
    if (naming_target_pin(out, policy, deadline_us, &refused)) return true;
    if (first.empty()) first = refused;
  }
  *why = first.empty() ? "no address" : first;
  return false;
}
