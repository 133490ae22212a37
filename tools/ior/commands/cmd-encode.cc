// ior encode: a reference built by the module's own profile builder and
// written by its writer.
#include <cstdio>
#include <cstring>
#include <vector>

#include "commands/commands.h"
#include "commands/line-fits.h"
#include "common/report.h"
#include "iop/iop-profiles.h"
#include "platform/objref.h"
#include "ref/server-config.h"

namespace {

// Turns command-line options into one stringified object reference and prints it. The option
// parser fills an EncodeOptions, check() validates it and derives the GIOP version, the key octets
// and the server configurations, and ior_cmd_encode starts an ORB from these only when both steps
// succeed. Profiles are then generated on an object, adjusted if the standard SSL layout was asked
// for, and written as text. A usage mistake at any stage travels in one GError, which is reported
// at the end, before the shared cleanup.
struct EncodeOptions {
  gchar *type_id = nullptr;
  gchar *key_hex = nullptr;
  gchar *key_text = nullptr;
  gchar *giop = nullptr;
  gchar **servers = nullptr;
  gchar *ssl_layout = nullptr;
  bool standard_ssl = false;
  ~EncodeOptions() {
    g_free(ssl_layout);
    g_free(type_id);
    g_free(key_hex);
    g_free(key_text);
    g_free(giop);
    g_strfreev(servers);
  }
};

// Each pair of digits becomes one octet, so "00ff" appends 00 and ff. An empty string passes and
// appends nothing. On a bad digit the octets of the earlier pairs stay in out, so a caller must
// not use the array after FALSE.
gboolean parse_key_hex(const char *hex, GByteArray *out, GError **error) {
  gsize n = strlen(hex);
  if (n % 2) {
    g_set_error(error, G_OPTION_ERROR, G_OPTION_ERROR_BAD_VALUE, "--key: odd number of hex digits (%" G_GSIZE_FORMAT ")", n);
    return FALSE;
  }
  for (gsize i = 0; i < n; i += 2) {
    // Both digits are tested before conversion, since g_ascii_xdigit_value gives -1 for anything
    // else. The reported position counts from 1: in "0g" the bad one is character 2.
    for (gsize j = i; j < i + 2; j++)
      if (!g_ascii_isxdigit(hex[j])) {
        g_set_error(error, G_OPTION_ERROR, G_OPTION_ERROR_BAD_VALUE,
                    "--key: character %" G_GSIZE_FORMAT " is not a hex digit", j + 1);
        return FALSE;
      }
    guint8 b = guint8(g_ascii_xdigit_value(hex[i]) << 4 | g_ascii_xdigit_value(hex[i + 1]));
    g_byte_array_append(out, &b, 1);
  }
  return TRUE;
}

// Stops at the first mistake. Without --giop, *version keeps the default the caller put there. The
// key octets are appended, so key must come in empty.
gboolean check(EncodeOptions &o, GIOP_VersionIndex *version, std::vector<ServerConfig> *configs, GByteArray *key,
               GError **error) {
  if (o.giop && !giop_version_parse(o.giop, version, error)) return FALSE;
  // Both options append to the same array, so taking both would join the two keys into one.
  if (o.key_hex && o.key_text) {
    g_set_error(error, G_OPTION_ERROR, G_OPTION_ERROR_BAD_VALUE, "--key and --key-text do not go together");
    return FALSE;
  }
  if (o.key_hex && !parse_key_hex(o.key_hex, key, error)) return FALSE;
  // "module" changes nothing, as it names the layout used when the option is absent. The
  // comparison is exact, case included.
  if (o.ssl_layout) {
    if (strcmp(o.ssl_layout, "standard") == 0) {
      o.standard_ssl = true;
    } else if (strcmp(o.ssl_layout, "module") != 0) {
      g_set_error(error, G_OPTION_ERROR, G_OPTION_ERROR_BAD_VALUE,
                  "--ssl-layout: '%s' is neither 'module' nor 'standard'", o.ssl_layout);
      return FALSE;
    }
  }
  // The terminating NUL is not part of the key: "echo" gives four octets.
  if (o.key_text) g_byte_array_append(key, reinterpret_cast<const guint8 *>(o.key_text), strlen(o.key_text));
  // The array is null when --server was never given.
  if (!o.servers || !*o.servers) {
    g_set_error(error, G_OPTION_ERROR, G_OPTION_ERROR_BAD_VALUE, "at least one --server is needed");
    return FALSE;
  }
  std::vector<std::string> notes;
  gboolean ok = server_configs_parse(o.servers, configs, &notes, error);
  // Notes are reported before the result is returned, so those gathered ahead of a failing server
  // are still shown.
  for (const std::string &n : notes) ior::report(ior::Grade::kNote, "", n);
  return ok;
}

// The module's SSL components in the standard 8-octet layout (three
// ushorts), which every ORB reads, instead of its own 14-octet one.
void use_standard_ssl_layout(CORBA_Object obj) {
  // This only sets a flag on records that already exist, so it has to run after the profiles are
  // generated and before they are written.
  for (GSList *l = obj->profile_list; l; l = l->next) {
    auto *p = static_cast<IOP_Profile_rec *>(l->data);
    // The tag decides which record type the cast may use. A profile with any other tag leaves this
    // null, and the loop below does nothing.
    GSList *components = nullptr;
    if (p->tag == IOP_TAG_INTERNET_IOP)
      components = reinterpret_cast<IOP_TAG_INTERNET_IOP_rec *>(p)->components;
    else if (p->tag == IOP_TAG_MULTIPLE_COMPONENTS)
      components = reinterpret_cast<IOP_TAG_MULTIPLE_COMPONENTS_rec *>(p)->components;
    else if (p->tag == IOP_TAG_GENERIC_IOP)
      components = reinterpret_cast<IOP_TAG_GENERIC_IOP_rec *>(p)->components;
    for (GSList *c = components; c; c = c->next)
      if (static_cast<IOP_Component_rec *>(c->data)->tag == IOP_TAG_SSL_SEC_TRANS)
        reinterpret_cast<IOP_TAG_SSL_SEC_TRANS_rec *>(c->data)->standard_layout = TRUE;
  }
}

}  // namespace

int ior_cmd_encode(int argc, char **argv) {
  EncodeOptions o;
  // The entries hold pointers into o, so o must live until parsing is done; its destructor then
  // frees the strings GLib stored there.
  const GOptionEntry entries[] = {
      {"type-id", 0, 0, G_OPTION_ARG_FILENAME, &o.type_id, "Repository id of the object's type (default: empty)", "ID"},
      {"key", 0, 0, G_OPTION_ARG_STRING, &o.key_hex, "The object key as hex digits", "HEX"},
      {"key-text", 0, 0, G_OPTION_ARG_FILENAME, &o.key_text, "The object key as text", "TEXT"},
      {"giop", 0, 0, G_OPTION_ARG_STRING, &o.giop, "GIOP version the servers speak (1.0, 1.1, 1.2; default 1.2)", "VERSION"},
      {"server", 0, 0, G_OPTION_ARG_FILENAME_ARRAY, &o.servers, "A listening server (repeatable, at least one)",
       "PROTOCOL,HOST,SERVICE[,ssl]"},
      {"ssl-layout", 0, 0, G_OPTION_ARG_STRING, &o.ssl_layout,
       "SSL components in iop-profiles' 14-octet layout (module, the default) or the standard 8-octet one that "
       "other ORBs read (standard)",
       "LAYOUT"},
      {}};
  // FILENAME options take the octets as given, whatever the locale: a type
  // id or key in UTF-8 must not fail under LANG=C.
  GOptionContext *ctx = g_option_context_new("- build a stringified object reference");
  g_option_context_set_summary(ctx,
                               "Builds the profiles that a program on iop-profiles, listening on the\n"
                               "servers, gives its references, and prints the reference (IOR:...) as this\n"
                               "module writes it, in this host's byte order. --server takes the same\n"
                               "forms, with the same checks, as in 'ior local'. Where other ORBs refuse\n"
                               "or cannot use what it writes (an IPv4 server with SSL only, --giop 1.0\n"
                               "with SSL, no IPv4 server), a note on standard error says so, and which\n"
                               "option avoids it.");
  g_option_context_set_description(ctx,
                                   "Examples:\n"
                                   "  ior encode --type-id IDL:Echo:1.0 --key-text echo --server IPv4,orb.example,2809\n"
                                   "  ior encode --giop 1.1 --key 00ff --server IPv4,h,2809 --server IPv4,h,2810,ssl \\\n"
                                   "             --server UNIX,h,/run/orb.sock\n");
  g_option_context_add_main_entries(ctx, entries, nullptr);

  GError *error = nullptr;
  GIOP_VersionIndex version = GIOP_1_2;
  std::vector<ServerConfig> configs;
  // Created before parsing so that the unref at the end holds on every path.
  GByteArray *key = g_byte_array_new();
  int status = IOR_EXIT_OK;
  // check() runs only after a successful parse, so error is still unset when it gets it. GLib
  // removes the options it knows from argv, and what remains past argv[0] is an argument this
  // command does not take.
  if (!g_option_context_parse(ctx, &argc, &argv, &error) || !check(o, &version, &configs, key, &error)) {
    status = IOR_EXIT_USAGE;
  } else if (argc > 1) {
    g_set_error(&error, G_OPTION_ERROR, G_OPTION_ERROR_FAILED, "unexpected argument '%s'", argv[1]);
    status = IOR_EXIT_USAGE;
  }

  if (status == IOR_EXIT_OK) {
    CORBA_ORB orb = server_configs_start_orb(configs, version);
    Brenk_OAObject *oa = Brenk_OAObject_new(key->data, key->len);
    CORBA_Object obj = Brenk_Object_new(orb, oa);
    IOP_generate_profiles(obj);
    // The layout is switched before the notes are drawn up, so both they and the writer work from
    // the same records.
    if (o.standard_ssl) use_standard_ssl_layout(obj);
    for (const std::string &n : server_profiles_notes(obj->profile_list)) ior::report(ior::Grade::kNote, "", n);
    char *s = Brenk_object_to_string(obj, o.type_id ? o.type_id : "");
    // A reference that does not fit leaves standard output empty and changes the exit status, but
    // the releases below still run.
    if (ior_line_fits("", strlen(s), "the reference"))
      printf("%s\n", s);
    else
      status = IOR_EXIT_BAD_INPUT;
    g_free(s);
    Brenk_Object_release(obj);
    Brenk_OAObject_free(oa);
    Brenk_ORB_destroy(orb);
  } else {
    // Only the usage paths come here; the bad-input status is set inside the other branch, where
    // error stays null.
    ior::report_plain(error->message);
    g_error_free(error);
  }
  g_byte_array_unref(key);
  g_option_context_free(ctx);
  return status;
}
