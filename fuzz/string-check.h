/* The checks for the two text forms of a reference, shared by the string
 * fuzz harness and the suite that replays the fuzz corpus: the stringified
 * form ("IOR:" and hex) and the tool's corbaloc: URLs. Header-only.
 *
 * The input is the text itself (up to its first NUL). A stringified
 * reference that reads is checked like any other encapsulation, then
 * written out as text and read again; a corbaloc: URL that parses is built
 * again from what was parsed, key escapes included, and must parse to the
 * same addresses and key. */
#ifndef IOP_FUZZ_STRING_CHECK_H
#define IOP_FUZZ_STRING_CHECK_H

#include <cstring>
#include <string>

#include <glib.h>

#include "ior-check.h"
#include "platform/objref.h"
#include "record-compare.h"
#include "../tools/ior/input/corbaloc.h"

namespace iop_fuzz {

inline std::string check_stringified(const char *text) {
  GError *error = nullptr;
  GBytes *bytes = Brenk_string_to_octets(text, &error);
  if (!bytes) {
    bool ok = error && error->domain == BRENK_IOR_ERROR && error->message;
    g_clear_error(&error);
    return ok ? "" : "a rejected string gives no error";
  }
  if (error) return "an accepted string sets an error";
  gsize n;
  auto *octets = static_cast<const guint8 *>(g_bytes_get_data(bytes, &n));
  std::string result = check_ior(Setting::kEncapsulation, octets, n);
  g_bytes_unref(bytes);
  if (!result.empty()) return result;

  char *type_id = nullptr;
  GSList *profiles = nullptr;
  if (!Brenk_string_to_object(text, &type_id, &profiles, &error)) {
    bool ok = error && error->domain == BRENK_IOR_ERROR && error->code == BRENK_IOR_ERROR_MALFORMED;
    g_clear_error(&error);
    return ok ? "" : "a malformed reference gives the wrong error";
  }
  if (!type_id) return "a read reference has no type id";

  CORBA_Object obj = Brenk_Object_new(nullptr, nullptr);
  obj->profile_list = profiles;
  const bool keys_resized = iiop_key_lengths_differ(profiles);
  obj->object_key = IOP_profiles_sync_objkey(profiles);
  char *again = Brenk_object_to_string(obj, type_id);
  char *type_id2 = nullptr;
  GSList *profiles2 = nullptr;
  if (!Brenk_string_to_object(again, &type_id2, &profiles2, &error)) {
    result = "the written string does not read back";
    g_clear_error(&error);
  } else {
    CORBA_Object obj2 = Brenk_Object_new(nullptr, nullptr);
    obj2->profile_list = profiles2;
    obj2->object_key = IOP_profiles_sync_objkey(profiles2);
    if (strcmp(type_id, type_id2) != 0)
      result = "the type id reads back as another";
    else if (!keys_equal(obj->object_key, obj2->object_key))
      result = "the key reads back as another";
    else
      result = compare_profiles(profiles, profiles2, KeyRule{true, obj->object_key, keys_resized});
    Brenk_Object_release(obj2);
  }
  g_free(type_id2);
  g_free(again);
  g_free(type_id);
  Brenk_Object_release(obj);
  return result;
}

// A URL made of what a parse gave: every address with its version and port
// spelled out, the key escaped.
inline std::string corbaloc_url(const CorbalocAddrs &a) {
  std::string url = "corbaloc:";
  for (guint i = 0; i < a.n_addrs; i++) {
    const CorbalocAddr &addr = a.addrs[i];
    if (i) url += ',';
    url += "iiop:" + std::to_string(addr.major) + "." + std::to_string(addr.minor) + "@";
    bool v6 = strchr(addr.host, ':') != nullptr;
    url += v6 ? "[" + std::string(addr.host) + "]" : std::string(addr.host);
    url += ":" + std::to_string(addr.port);
  }
  if (a.key_len) {
    char *key = ior_corbaloc_escape_key(a.key, a.key_len);
    url += "/";
    url += key;
    g_free(key);
  }
  return url;
}

inline std::string compare_corbaloc(const CorbalocAddrs &a, const CorbalocAddrs &b) {
  if (a.n_addrs != b.n_addrs) return "another number of addresses";
  for (guint i = 0; i < a.n_addrs; i++) {
    const CorbalocAddr &x = a.addrs[i], &y = b.addrs[i];
    if (x.major != y.major || x.minor != y.minor || x.port != y.port || strcmp(x.host, y.host) != 0)
      return "address " + std::to_string(i) + " differs";
  }
  if (a.key_len != b.key_len || (a.key_len && memcmp(a.key, b.key, a.key_len) != 0)) return "the key differs";
  return "";
}

inline std::string check_corbaloc(const char *text) {
  GError *error = nullptr;
  CorbalocAddrs addrs{};
  if (!ior_corbaloc_parse(text, &addrs, &error)) {
    bool ok = error && error->domain == IOR_CORBALOC_ERROR && error->message;
    g_clear_error(&error);
    if (addrs.addrs || addrs.key) return "a rejected URL left something to release";
    return ok ? "" : "a rejected URL gives no error";
  }
  if (error) return "an accepted URL sets an error";
  std::string result;
  if (addrs.n_addrs == 0) result = "an accepted URL has no address";
  for (guint i = 0; i < addrs.n_addrs && result.empty(); i++) {
    const CorbalocAddr &a = addrs.addrs[i];
    if (!a.host || !a.host[0]) result = "an address without a host";
    else if (a.major != 1 || a.minor > 2) result = "an address of a version that is not 1.0 to 1.2";
  }
  if (result.empty() && (addrs.key_len == 0) != (addrs.key == nullptr)) result = "the key and its length disagree";
  if (result.empty()) {
    std::string url = corbaloc_url(addrs);
    CorbalocAddrs again{};
    if (!ior_corbaloc_parse(url.c_str(), &again, &error)) {
      result = "the URL built from a parse does not parse: " + url;
      g_clear_error(&error);
    } else {
      result = compare_corbaloc(addrs, again);
      if (!result.empty()) result = url + ": " + result;
      ior_corbaloc_clear(&again);
    }
  }
  ior_corbaloc_clear(&addrs);
  return result;
}

inline std::string check_string_input(const guint8 *data, gsize size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  const char *s = text.c_str();  // up to the first NUL, as a C caller sees it
  std::string result = check_stringified(s);
  if (result.empty()) result = check_corbaloc(s);
  if (result.empty() && !log_findings().empty()) result = "logged: " + log_findings();
  return result;
}

}  // namespace iop_fuzz

#endif
