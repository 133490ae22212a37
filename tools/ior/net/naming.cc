#include "net/naming.h"

#include "net/giop-locate.h"
#include "net/giop-request.h"
#include "wire/cursor.h"
#include "wire/walk.h"

namespace cdr = ior::cursor;

namespace {

gboolean fail(GError **error, const char *what) {
  g_set_error_literal(error, IOR_GIOP_ERROR, IOR_GIOP_ERROR_BAD_REPLY, what);
  return FALSE;
}

// A CDR string off the wire, without its NUL.
bool get_text(RecvBuffer *b, std::string *out) {
  char *s = cdr::get_string(b);
  if (!s) return false;
  *out = s;
  g_free(s);
  return true;
}

// A BindingList: a count, then each binding's name (a sequence of id and
// kind) and type. Counts are held to the octets left before anything is
// kept: a binding takes at least 8 of them, a name component 10.
gboolean get_bindings(RecvBuffer *b, guint32 how_many, std::vector<NamingBinding> *out, GError **error) {
  guint32 n;
  if (!cdr::get_ulong(b, &n)) return fail(error, "the binding list is cut short");
  if (n > how_many) {
    char *msg = g_strdup_printf("the service sent %u bindings for a list of at most %u", n, how_many);
    gboolean r = fail(error, msg);
    g_free(msg);
    return r;
  }
  if (n > cdr::left(b) / 8) return fail(error, "the binding list counts more bindings than its octets hold");
  for (guint32 i = 0; i < n; i++) {
    NamingBinding binding;
    guint32 parts, type;
    if (!cdr::get_ulong(b, &parts) || parts > cdr::left(b) / 10)
      return fail(error, "a binding's name counts more components than its octets hold");
    if (parts == 0) return fail(error, "a binding with an empty name");
    for (guint32 k = 0; k < parts; k++) {
      NameComponent c;
      if (!get_text(b, &c.id) || !get_text(b, &c.kind)) return fail(error, "a binding's name does not read");
      binding.name.push_back(std::move(c));
    }
    if (!cdr::get_ulong(b, &type) || type > 1) return fail(error, "a binding type that is neither object nor context");
    binding.context = type == 1;
    out->push_back(std::move(binding));
  }
  return TRUE;
}

GBytes *request(guint32 id, const guint8 *key, gsize key_len, const char *op, const guint32 *how_many,
                GIOP_VersionIndex version) {
  GiopRequest r(id, key, key_len, op, version);
  if (how_many) cdr::put_ulong(r.args(), *how_many);
  return r.message();
}

}  // namespace

GBytes *naming_list_request(guint32 request_id, const guint8 *key, gsize key_len, guint32 how_many,
                            GIOP_VersionIndex version) {
  return request(request_id, key, key_len, "list", &how_many, version);
}

GBytes *naming_next_n_request(guint32 request_id, const guint8 *key, gsize key_len, guint32 how_many,
                              GIOP_VersionIndex version) {
  return request(request_id, key, key_len, "next_n", &how_many, version);
}

GBytes *naming_destroy_request(guint32 request_id, const guint8 *key, gsize key_len, GIOP_VersionIndex version) {
  return request(request_id, key, key_len, "destroy", nullptr, version);
}

GBytes *naming_resolve_request(guint32 request_id, const guint8 *key, gsize key_len, const CosName &name,
                               GIOP_VersionIndex version) {
  GiopRequest r(request_id, key, key_len, "resolve", version);
  SendBuffer *b = r.args();
  cdr::put_ulong(b, guint32(name.size()));
  for (const NameComponent &c : name) {
    // Components are text of the service's own: a NUL inside one cannot
    // travel in a CDR string, and no binding the service lists holds one.
    cdr::put_string(b, c.id.c_str());
    cdr::put_string(b, c.kind.c_str());
  }
  return r.message();
}

gboolean naming_list_parse(RecvBuffer *body, guint32 how_many, std::vector<NamingBinding> *bindings, GBytes **iterator,
                           GError **error) {
  *iterator = nullptr;
  if (!get_bindings(body, how_many, bindings, error)) return FALSE;
  GBytes *it = giop_reply_object(body, error);
  if (!it) return FALSE;
  gsize len;
  auto *data = static_cast<const guint8 *>(g_bytes_get_data(it, &len));
  ior::wire::Tree t = ior::wire::walk(data, len, ior::wire::Detail::kSummary);
  bool nil = false;
  for (const ior::wire::Node &n : t.nodes) nil = nil || n.field == ior::wire::Field::kNil;
  if (nil)
    g_bytes_unref(it);
  else
    *iterator = it;
  return TRUE;
}

gboolean naming_next_n_parse(RecvBuffer *body, guint32 how_many, bool *more, std::vector<NamingBinding> *bindings,
                             GError **error) {
  // The boolean is one octet, after a fit test as every read; the list's
  // count is aligned behind it.
  if (!cdr::fits(body, 1) || *body->read_pos > 1) return fail(error, "next_n's result is not a boolean");
  *more = *body->read_pos++ == 1;
  return get_bindings(body, how_many, bindings, error);
}

std::string naming_exception_text(RecvBuffer *body, const std::string &repository_id, const std::string &name) {
  if (repository_id != "IDL:omg.org/CosNaming/NamingContext/NotFound:1.0") return name;
  static const char *const kWhy[] = {"missing_node", "not_context", "not_object"};
  guint32 why;
  if (!cdr::get_ulong(body, &why) || why >= G_N_ELEMENTS(kWhy)) return name;
  return name + " (" + kWhy[why] + ")";
}
