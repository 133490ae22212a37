/*
 * Turns a corbaname: URL into the octets of the reference it names. The URL is split and its name
 * parsed; the corbaloc: part becomes octets, which are the answer when the name is empty and
 * otherwise are decoded to find where the naming service is asked. The settings for that call are
 * one object for the whole process, written by option parsing, so the options must be parsed
 * before the first resolve.
 */
#include "commands/corbaname-resolve.h"

#include "commands/naming-targets.h"
#include "common/errors.h"
#include "input/corbaname.h"
#include "input/text-octets.h"
#include "net/naming-call.h"
#include "ref/decoded.h"

NamingSettings &naming_settings() {
  static NamingSettings settings;
  return settings;
}

void naming_options_add(GOptionContext *ctx, bool timeout) {
  NamingSettings &s = naming_settings();
  static const GOptionEntry kEntries[] = {
      {"timeout", 0, 0, G_OPTION_ARG_DOUBLE, &s.timeout,
       "Seconds for a corbaname: input's naming service to answer (default 5)", "SECONDS"},
      {"allow-local", 0, 0, G_OPTION_ARG_NONE, &s.allow_local,
       "Let references a naming service hands out lead to UNIX sockets, and to loopback or link-local "
       "addresses when the service is elsewhere",
       nullptr},
      {}};
  // --timeout is the first entry, so starting one further on leaves --allow-local and the
  // terminator.
  g_option_context_add_main_entries(ctx, timeout ? kEntries : kEntries + 1, nullptr);
}

bool corbaname_parse(const std::string &url, std::string *corbaloc, CosName *name, GError **error) {
  std::string text, why;
  if (!ior_corbaname_split(url.c_str(), corbaloc, &text, error)) return false;
  if (cos_name_parse(text, name, &why)) return true;
  g_set_error(error, IOR_INPUT_ERROR, IOR_INPUT_ERROR_SYNTAX, "the name: %s", why.c_str());
  return false;
}

GBytes *corbaname_resolve(const std::string &url, std::optional<guint> *named_by, GError **error) {
  named_by->reset();
  std::string corbaloc, why;
  CosName name;
  if (!corbaname_parse(url, &corbaloc, &name, error)) return nullptr;
  GBytes *context = ior_text_octets(corbaloc.c_str(), error);
  // A null context comes with error already set, and both cases leave *named_by unset.
  if (!context || name.empty()) return context;
  DecodedRef ref;
  bool read = ior_decode_octets(context, &ref, error, ior::wire::Detail::kSummary);
  g_bytes_unref(context);
  if (!read) return nullptr;
  std::vector<NamingTarget> at = naming_targets(ref, &why);
  if (at.empty()) {
    g_set_error(error, IOR_GIOP_ERROR, IOR_GIOP_ERROR_NO_ADDRESS, "%s", why.c_str());
    return nullptr;
  }
  const NamingSettings &s = naming_settings();
  // The deadline is in microseconds of the monotonic clock: a timeout of 5 adds 5000000. Only the
  // first target is examined and asked.
  guint service = naming_target_kinds(at.front(), g_get_monotonic_time() + gint64(s.timeout * G_USEC_PER_SEC));
  GBytes *octets =
      naming_resolve(at.front(), name, s.timeout, naming_targets_of, naming_refused_kinds(service, s.allow_local), &why);
  if (octets)
    *named_by = service;
  else
    g_set_error(error, IOR_GIOP_ERROR, IOR_GIOP_ERROR_BAD_REPLY, "%s: %s", cos_name_display(name).c_str(), why.c_str());
  return octets;
}
