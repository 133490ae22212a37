#include "ref/ref-rewrite.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>

#include "iop/iop-profiles.h"
#include "iop/scope-exit.h"
#include "iop/wire/cdr.h"

namespace cdr = iop::cdr;

G_DEFINE_QUARK(ior-rewrite-error-quark, ior_rewrite_error)

namespace {

constexpr guint32 kTagAlternateIiopAddress = 3;
constexpr gsize kStandardSslEncapsulation = 8;

bool dns_name(const std::string &h) {
  if (h.empty() || h.size() > 253) return false;
  gsize label = 0;
  char prev = '.';
  for (char c : h) {
    if (c == '.') {
      if (label == 0 || prev == '-') return false;
      label = 0;
    } else if (g_ascii_isalnum(c) || c == '-') {
      if (label == 0 && c == '-') return false;
      if (++label > 63) return false;
    } else {
      return false;
    }
    prev = c;
  }
  // A trailing dot names the root; a name of digits and dots alone is an
  // address that did not parse.
  if (prev == '-') return false;
  return h.find_first_not_of("0123456789.") != std::string::npos;
}

// Where the output stands and in which order it is written. Everything
// written goes through the module's writer helpers; a value is swapped
// first when the encapsulation it lies in came in the other byte order
// than the host's, so that the reference keeps its order.
class Rewriter {
 public:
  Rewriter(const RewriteOptions &o) : opts_(o), out_(giop_send_buffer_new()) {}
  ~Rewriter() { giop_send_buffer_free(out_); }

  bool ior(RecvBuffer *in);
  GBytes *bytes() const { return giop_send_buffer_to_bytes(out_); }

 private:
  struct Address {
    std::string host;
    guint16 port;
    bool operator==(const Address &o) const { return host == o.host && port == o.port; }
  };

  static bool le(const RecvBuffer *b) { return cdr::little_endian(b); }
  static guint32 order32(guint32 v, bool little) { return little == cdr::kHostLittle ? v : GUINT32_SWAP_LE_BE(v); }
  static guint16 order16(guint16 v, bool little) { return little == cdr::kHostLittle ? v : GUINT16_SWAP_LE_BE(v); }

  gsize out_pos() const { return out_->header.message_size; }

  // The input's padding before an item aligned to n, and the output's: the
  // input's octets are kept where the output needs as many, else the
  // writer pads.
  void pad(RecvBuffer *in, gsize n) {
    const guint8 *from = in->read_pos;
    cdr::align(in, n);
    gsize in_pad = in->read_pos <= in->read_end ? gsize(in->read_pos - from) : 0;
    gsize out_pad = (n - out_pos() % n) % n;
    if (in_pad == out_pad && in_pad)
      giop_send_buffer_append(out_, from, in_pad);
    else
      giop_send_buffer_align(out_, n);
  }

  void put32(guint32 v, bool little) { cdr::put_ulong(out_, order32(v, little)); }
  void put16(guint16 v, bool little) { cdr::put_ushort(out_, order16(v, little)); }
  void put_string(const std::string &s, bool little) {
    put32(guint32(s.size() + 1), little);
    giop_send_buffer_append(out_, s.c_str(), s.size() + 1);
  }

  bool copy32(RecvBuffer *in, guint32 *v = nullptr) {
    guint32 x;
    pad(in, 4);
    if (!cdr::get_ulong(in, &x)) return false;
    put32(x, le(in));
    if (v) *v = x;
    return true;
  }

  // An octet sequence or string: its length and octets as they are.
  bool copy_run(RecvBuffer *in, std::string *text = nullptr) {
    guint32 len;
    if (!copy32(in, &len) || !cdr::run_fits(in, len)) return false;
    if (len) giop_send_buffer_append(out_, in->read_pos, len);
    if (text) *text = len ? std::string(reinterpret_cast<const char *>(in->read_pos), len - 1) : std::string();
    in->read_pos += len;
    return true;
  }

  // A string whose value is replaced; *old is what was there.
  bool replace_string(RecvBuffer *in, const std::string &value, std::string *old) {
    pad(in, 4);
    char *s = cdr::get_string(in);
    if (!s) return false;
    *old = s;
    g_free(s);
    put_string(value, le(in));
    return true;
  }

  // The octets that no reader reads at the end of a view, kept as they are.
  void copy_rest(RecvBuffer *view) {
    if (view->read_pos < view->read_end)
      giop_send_buffer_append(out_, view->read_pos, gsize(view->read_end - view->read_pos));
    view->read_pos = view->read_end;
  }

  // A length reserved in the order of the enclosing data and patched when
  // the encapsulation is written: cdr::LengthSlot's measure, kept in the
  // order the reference came in rather than the host's.
  class Slot {
   public:
    Slot(SendBuffer *buf, bool little)
        : buf_(buf),
          little_(little),
          slot_(static_cast<guint8 *>(giop_send_buffer_append_aligned(buf, nullptr, 4))),
          start_(buf->header.message_size) {}
    ~Slot() {
      guint32 len = order32(buf_->header.message_size - start_, little_);
      memcpy(slot_, &len, 4);
    }
    Slot(const Slot &) = delete;
    Slot &operator=(const Slot &) = delete;

   private:
    SendBuffer *buf_;
    bool little_;
    guint8 *slot_;
    guint32 start_;
  };

  // Opens the input's encapsulation and starts the output's: length slot
  // and the byte-order octet as received.
  RecvBuffer *open(RecvBuffer *in) {
    pad(in, 4);
    return giop_recv_buffer_use_encaps_buf(in);
  }
  void byte_order(RecvBuffer *view) { giop_send_buffer_append(out_, view->read_pos - 1, 1); }

  bool verbatim_item(RecvBuffer *in) { return copy_run(in); }

  bool components(RecvBuffer *in, const Address *own_old, const Address *own_new);
  bool component(RecvBuffer *in, guint32 tag, const Address *own_old, const Address *own_new, bool *dropped);
  bool alternate(RecvBuffer *in, const Address *own_old, const Address *own_new, bool *dropped);
  bool ssl(RecvBuffer *in);
  bool iiop(RecvBuffer *in);
  bool generic(RecvBuffer *in);
  bool multiple(RecvBuffer *in);
  bool encapsulated(RecvBuffer *in, bool (Rewriter::*body)(RecvBuffer *));

  const RewriteOptions &opts_;
  SendBuffer *out_;
};

bool Rewriter::encapsulated(RecvBuffer *in, bool (Rewriter::*body)(RecvBuffer *)) {
  bool little = le(in);
  RecvBuffer *view = open(in);
  if (!view) return false;
  iop::ScopeExit unuse([view] { giop_recv_buffer_unuse(view); });
  Slot slot(out_, little);
  byte_order(view);
  if (!(this->*body)(view)) return false;
  copy_rest(view);
  return true;
}

// An alternate address: host and port changed like its profile's; one
// that would then repeat the profile's own address is dropped. One that
// does not parse is kept as received.
bool Rewriter::alternate(RecvBuffer *in, const Address *own_old, const Address *own_new, bool *dropped) {
  RecvBuffer probe = *in;
  cdr::align(&probe, 4);
  RecvBuffer *view = giop_recv_buffer_use_encaps_buf(&probe);
  if (!view) return false;  // does not even fit: the readers fail too
  iop::ScopeExit unuse([view] { giop_recv_buffer_unuse(view); });
  RecvBuffer body = *view;
  char *host = cdr::get_string(&body);
  guint16 port;
  bool parses = host && cdr::get_ushort(&body, &port);
  Address old{host ? host : "", parses ? port : guint16(0)};
  g_free(host);
  if (!parses) return verbatim_item(in);
  Address now{opts_.host, opts_.port >= 0 ? guint16(opts_.port) : old.port};
  if (own_new && now == *own_new && !(own_old && old == *own_old)) {
    *dropped = true;
    in->read_pos = probe.read_pos;
    return true;
  }
  pad(in, 4);
  in->read_pos = probe.read_pos;
  Slot slot(out_, le(in));
  byte_order(view);
  std::string ignored;
  if (!replace_string(view, now.host, &ignored)) return false;
  pad(view, 2);
  if (!cdr::get_ushort(view, &port)) return false;
  put16(now.port, le(view));
  copy_rest(view);
  return true;
}

// An SSL component with its port changed, in whichever of the two layouts
// the reader accepts it came in.
bool Rewriter::ssl(RecvBuffer *in) {
  bool little = le(in);
  RecvBuffer *view = open(in);
  if (!view) return false;
  iop::ScopeExit unuse([view] { giop_recv_buffer_unuse(view); });
  Slot slot(out_, little);
  byte_order(view);
  guint16 port = guint16(opts_.ssl_port);
  if (gsize(view->read_end - view->read_pos) + 1 == kStandardSslEncapsulation) {
    guint16 s, r, p;
    pad(view, 2);
    if (!cdr::get_ushort(view, &s)) return false;
    put16(s, le(view));
    pad(view, 2);
    if (!cdr::get_ushort(view, &r)) return false;
    put16(r, le(view));
    pad(view, 2);
    if (!cdr::get_ushort(view, &p)) return false;
    put16(port, le(view));
  } else {
    pad(view, 4);
    if (!cdr::fits(view, 10)) return false;
    // Two ulongs and the port right behind them, unpadded.
    giop_send_buffer_append(out_, view->read_pos, 8);
    view->read_pos += 10;
    guint16 p = order16(port, le(view));
    giop_send_buffer_append(out_, &p, 2);
  }
  copy_rest(view);
  return true;
}

bool Rewriter::component(RecvBuffer *in, guint32 tag, const Address *own_old, const Address *own_new,
                         bool *dropped) {
  if (tag == kTagAlternateIiopAddress) return alternate(in, own_old, own_new, dropped);
  if (tag == IOP_TAG_SSL_SEC_TRANS && opts_.ssl_port >= 0) return ssl(in);
  return verbatim_item(in);
}

bool Rewriter::components(RecvBuffer *in, const Address *own_old, const Address *own_new) {
  guint32 count;
  pad(in, 4);
  if (!cdr::get_ulong(in, &count)) return false;
  // The count is patched once the dropped alternates are known.
  auto *count_slot = static_cast<guint8 *>(giop_send_buffer_append_aligned(out_, nullptr, 4));
  guint32 kept = 0;
  for (guint32 i = 0; i < count; i++) {
    // The tag is written only for a component that is kept.
    RecvBuffer at = *in;
    guint32 tag;
    cdr::align(in, 4);
    if (!cdr::get_ulong(in, &tag)) return false;
    RecvBuffer probe = *in;
    bool dropped = false;
    if (tag == kTagAlternateIiopAddress) {
      // Decide first: a dropped alternate leaves no tag behind.
      SendBuffer *saved = out_;
      out_ = giop_send_buffer_new();
      bool ok = alternate(&probe, own_old, own_new, &dropped);
      giop_send_buffer_free(out_);
      out_ = saved;
      if (!ok) return false;
    }
    if (dropped) {
      in->read_pos = probe.read_pos;
      continue;
    }
    *in = at;
    pad(in, 4);
    cdr::get_ulong(in, &tag);
    put32(tag, le(in));
    if (!component(in, tag, own_old, own_new, &dropped)) return false;
    kept++;
  }
  guint32 v = order32(kept, le(in));
  memcpy(count_slot, &v, 4);
  return true;
}

bool Rewriter::iiop(RecvBuffer *view) {
  if (!cdr::fits(view, 2)) return false;
  guint8 minor = view->read_pos[1];
  giop_send_buffer_append(out_, view->read_pos, 2);
  view->read_pos += 2;
  Address own_old, own_new;
  if (!replace_string(view, opts_.host, &own_old.host)) return false;
  pad(view, 2);
  if (!cdr::get_ushort(view, &own_old.port)) return false;
  own_new = {opts_.host, opts_.port >= 0 && own_old.port != 0 ? guint16(opts_.port) : own_old.port};
  put16(own_new.port, le(view));
  if (!copy_run(view)) return false;  // the object key
  if (minor != 0) return components(view, &own_old, &own_new);
  // A 1.0 profile's readers stop at the key; a component list behind it is
  // rewritten like any other when it is one, else kept as it is.
  RecvBuffer probe = *view;
  SendBuffer *saved = out_;
  out_ = giop_send_buffer_new();
  bool list = components(&probe, &own_old, &own_new) && probe.read_pos <= probe.read_end;
  GBytes *written = giop_send_buffer_to_bytes(out_);
  giop_send_buffer_free(out_);
  out_ = saved;
  if (list) {
    pad(view, 4);
    gsize n;
    const void *p = g_bytes_get_data(written, &n);
    giop_send_buffer_append(out_, p, n);
    view->read_pos = probe.read_pos;
  }
  g_bytes_unref(written);
  return true;
}

bool Rewriter::generic(RecvBuffer *view) {
  if (!cdr::fits(view, 2)) return false;
  giop_send_buffer_append(out_, view->read_pos, 2);
  view->read_pos += 2;
  std::string old;
  return copy_run(view) && replace_string(view, opts_.host, &old) && copy_run(view) &&
         components(view, nullptr, nullptr);
}

bool Rewriter::multiple(RecvBuffer *view) { return components(view, nullptr, nullptr); }

bool Rewriter::ior(RecvBuffer *in) {
  giop_send_buffer_append(out_, in->read_pos - 1, 1);
  guint32 count;
  if (!copy_run(in) || !copy32(in, &count)) return false;
  for (guint32 i = 0; i < count; i++) {
    guint32 tag;
    if (!copy32(in, &tag)) return false;
    bool ok;
    if (tag == IOP_TAG_INTERNET_IOP)
      ok = encapsulated(in, &Rewriter::iiop);
    else if (tag == IOP_TAG_GENERIC_IOP)
      ok = encapsulated(in, &Rewriter::generic);
    else if (tag == IOP_TAG_MULTIPLE_COMPONENTS)
      ok = encapsulated(in, &Rewriter::multiple);
    else  // the vendor profile names no host; unknown ones are kept whole
      ok = verbatim_item(in);
    if (!ok) return false;
  }
  copy_rest(in);
  return true;
}

}  // namespace

gboolean rewrite_parse_host(const char *text, std::string *out, GError **error) {
  std::string h = text ? text : "";
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  guint8 addr[16];
  bool ok = !h.empty() && (inet_pton(AF_INET, h.c_str(), addr) == 1 || inet_pton(AF_INET6, h.c_str(), addr) == 1 ||
                           dns_name(h));
  if (!ok) {
    g_set_error(error, IOR_REWRITE_ERROR, 0, h.empty() ? "the host is empty"
                                                       : "'%s' is not a host name, an IPv4 or an IPv6 address",
                h.c_str());
    return FALSE;
  }
  *out = h;
  return TRUE;
}

gboolean rewrite_parse_port(const char *text, int *out, GError **error) {
  char *end = nullptr;
  errno = 0;
  guint64 v = text && g_ascii_isdigit(*text) ? g_ascii_strtoull(text, &end, 10) : 0;
  if (!end || *end || errno || v < 1 || v > 65535) {
    g_set_error(error, IOR_REWRITE_ERROR, 0, "port '%s' is not a number in 1..65535", text ? text : "");
    return FALSE;
  }
  *out = int(v);
  return TRUE;
}

GBytes *ior_rewrite_octets(const guint8 *octets, gsize len, const RewriteOptions &opts, GError **error) {
  RecvBuffer *in = giop_recv_buffer_new_encapsulation(octets, len);
  if (!in) {
    g_set_error(error, IOR_REWRITE_ERROR, 0, "no octets to rewrite");
    return nullptr;
  }
  iop::ScopeExit unuse([in] { giop_recv_buffer_unuse(in); });
  Rewriter w(opts);
  if (!w.ior(in)) {
    g_set_error(error, IOR_REWRITE_ERROR, 0, "the reference does not read: nothing to rewrite");
    return nullptr;
  }
  return w.bytes();
}
