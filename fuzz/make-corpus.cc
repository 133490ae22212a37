// Writes the seed corpus: make-corpus DIR [IOR-STRING...]
//   DIR/ior/     selector octet + reference octets (see ior-check.h)
//   DIR/string/  stringified references and corbaloc: URLs
// Seeds are references the module writes for several server lists, the
// worked examples of the wire format in both byte orders, hand-made edge
// cases and any stringified references given (such as another ORB's).
#include <cstdio>
#include <cstring>
#include <string>

#include <glib.h>

#include "iop/iop-profiles.h"
#include "platform/objref.h"
#include "support/cdr-writer.h"

using iop_fuzz::Bytes;
using iop_fuzz::Cdr;

namespace {

// Builds seed files from references, each passing through save(), which puts its path under this
// directory; main therefore sets it before the first seed. crafted() writes hand-built references
// through save_ior() and save_encaps(), module_written() saves what the ORB itself produces, and
// given strings are decoded and go through save_encaps().
std::string g_dir;

// An existing file of the same name is replaced. The length is explicit, so data may hold NUL
// octets. A failed write ends the program with status 1, which is why no caller checks a result.
void save(const std::string &sub, const std::string &name, const void *data, size_t n) {
  std::string path = g_dir + "/" + sub + "/" + name;
  if (!g_file_set_contents(path.c_str(), static_cast<const char *>(data), gssize(n), nullptr)) {
    fprintf(stderr, "make-corpus: cannot write %s\n", path.c_str());
    exit(1);
  }
}

// A reference in a message body (selector 0 or 1) and, the same head and
// profiles, in an encapsulation (selector 2).
void save_ior(const std::string &name, const Bytes &body, bool le) {
  // The selector also tells the byte order, since a message body, unlike an encapsulation, has no
  // order octet of its own: 1 for little-endian, 0 for big-endian.
  Bytes in{uint8_t(le ? 1 : 0)};
  in.insert(in.end(), body.begin(), body.end());
  save("ior", name + (le ? "-le" : "-be"), in.data(), in.size());
}

// One encapsulation gives two seeds: the raw octets behind selector 2, and "IOR:" followed by two
// hex digits an octet, so that 0x0a becomes "0a".
void save_encaps(const std::string &name, const Bytes &encaps) {
  Bytes in{2};
  in.insert(in.end(), encaps.begin(), encaps.end());
  save("ior", name + "-encaps", in.data(), in.size());
  std::string text = "IOR:";
  for (uint8_t o : encaps) {
    char b[3];
    g_snprintf(b, sizeof b, "%02x", o);
    text += b;
  }
  save("string", name, text.data(), text.size());
}

// The head (type id, count) and the profiles, written by `profiles` into a
// body writer and into an encapsulation writer of each byte order.
template <typename F>
void crafted(const std::string &name, const std::string &type_id, uint32_t count, F profiles) {
  // profiles runs three times, twice here and once for the encapsulation, each time on a fresh
  // writer. It must take the byte order of nested encapsulations from the writer it is given and
  // keep no state between runs.
  for (bool le : {false, true}) {
    Cdr body(le);
    body.string(type_id).ulong(count);
    profiles(body);
    save_ior(name, body.bytes(), le);
  }
  // The encapsulation form is written big-endian only, so one crafted() call leaves four files:
  // -be, -le and -encaps under ior, and the text under string.
  Cdr encaps(false, true);
  encaps.string(type_id).ulong(count);
  profiles(encaps);
  save_encaps(name, encaps.bytes());
}

// servers is a plain function pointer, so the lambdas passed in cannot capture. It runs before the
// profiles are generated, because they are to describe the servers it adds.
void module_written(const std::string &name, void (*servers)(CORBA_ORB)) {
  CORBA_ORB orb = Brenk_ORB_new(GIOP_1_2);
  servers(orb);
  // An object id is octets, not text: the NUL and 0xff inside it show up any code that treats it
  // as a string. Its length therefore comes from sizeof.
  const guint8 id[] = {'o', 'b', 'j', 0, 0xff};
  Brenk_OAObject *oa = Brenk_OAObject_new(id, sizeof id);
  CORBA_Object obj = Brenk_Object_new(orb, oa);
  IOP_generate_profiles(obj);

  char *text = Brenk_object_to_string(obj, "IDL:Echo:1.0");
  save("string", name, text, strlen(text));
  GBytes *octets = Brenk_string_to_octets(text, nullptr);
  gsize n;
  auto *p = static_cast<const guint8 *>(g_bytes_get_data(octets, &n));
  // The octets are copied here because p points into the GBytes, which is released below.
  Bytes in{2};
  in.insert(in.end(), p, p + n);
  save("ior", name + "-encaps", in.data(), in.size());
  g_bytes_unref(octets);
  g_free(text);

  SendBuffer *buf = giop_send_buffer_new();
  giop_send_buffer_append_string(buf, "IDL:Echo:1.0");
  // The same reference again as a message body: type id, profile count aligned to 4, then each
  // profile, the head that crafted() writes by hand.
  guint32 count = g_slist_length(obj->profile_list);
  giop_send_buffer_append_aligned(buf, &count, 4);
  for (GSList *l = obj->profile_list; l; l = l->next) IOP_profile_marshal(obj, buf, l->data);
  GBytes *body = giop_send_buffer_to_bytes(buf);
  p = static_cast<const guint8 *>(g_bytes_get_data(body, &n));
  // The count was appended straight from memory, so the body is in the host's byte order and only
  // one of -le and -be is written.
  save_ior(name, Bytes(p, p + n), G_BYTE_ORDER == G_LITTLE_ENDIAN);
  g_bytes_unref(body);
  giop_send_buffer_free(buf);

  Brenk_Object_release(obj);
  Brenk_OAObject_free(oa);
  Brenk_ORB_destroy(orb);
}

// Three octets, so a ulong written behind the key needs one octet of padding.
const Bytes kKey = {0xaa, 0xbb, 0xcc};

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: make-corpus DIR [IOR-STRING...]\n");
    return 2;
  }
  g_dir = argv[1];
  // Creates DIR as well if needed, and accepts directories that exist. A failure here shows at the
  // first save().
  g_mkdir_with_parents((g_dir + "/ior").c_str(), 0755);
  g_mkdir_with_parents((g_dir + "/string").c_str(), 0755);

  // What the ORB writes for its own references, for several server lists.
  module_written("own-ipv4", [](CORBA_ORB orb) { Brenk_ORB_add_server(orb, "IPv4", "box", "2809", FALSE); });
  module_written("own-ipv4-ssl", [](CORBA_ORB orb) { Brenk_ORB_add_server(orb, "IPv4", "box", "2809", TRUE); });
  module_written("own-four", [](CORBA_ORB orb) {
    Brenk_ORB_add_server(orb, "IPv4", "box", "2809", FALSE);
    Brenk_ORB_add_server(orb, "IPv4", "box", "2810", TRUE);
    Brenk_ORB_add_server(orb, "IPv6", "::1", "2811", FALSE);
    Brenk_ORB_add_server(orb, "UNIX", "", "/tmp/orb-0", FALSE);
  });
  module_written("own-ipv6", [](CORBA_ORB orb) { Brenk_ORB_add_server(orb, "IPv6", "fe80::1", "9000", FALSE); });
  // For a UNIX server the host is empty and the socket path takes the place of the port text.
  module_written("own-unix", [](CORBA_ORB orb) { Brenk_ORB_add_server(orb, "UNIX", "", "/run/orb/s", FALSE); });
  module_written("own-other-ssl", [](CORBA_ORB orb) {
    Brenk_ORB_add_server(orb, "IrDA", "dev0", "7", TRUE);
    Brenk_ORB_add_server(orb, "IPv6", "::1", "2811", TRUE);
  });

  // The worked examples, in both byte orders.
  crafted("example-iiop", "IDL:A:1.0", 1, [](Cdr &c) {
    // 4660 is 0x1234, whose two octets differ, so the byte order shows in the port: 12 34 or 34
    // 12.
    Cdr b = iop_fuzz::iiop_body(c.little_endian(), 2, "box", 4660, kKey);
    b.ulong(0);
    c.ulong(0).encaps(b);
  });
  crafted("example-mc", "IDL:A:1.0", 1, [](Cdr &c) {
    Cdr b(c.little_endian(), true);
    b.ulong(2).ulong(5).sequence(kKey).ulong(1).encaps(iop_fuzz::code_sets_body(c.little_endian()));
    c.ulong(1).encaps(b);
  });
  crafted("example-ssl", "IDL:A:1.0", 1, [](Cdr &c) {
    Cdr ssl(c.little_endian(), true);
    // The last two octets are written singly and stay 12 35 in either byte order, unlike the
    // ushorts of ssl-standard-layout below.
    ssl.ulong(6).ulong(6).octet(0x12).octet(0x35);
    Cdr b = iop_fuzz::iiop_body(c.little_endian(), 2, "box", 4660, kKey);
    b.ulong(1).ulong(20).encaps(ssl);
    c.ulong(0).encaps(b);
  });

  // Edge cases.
  crafted("nil", "", 0, [](Cdr &) {});
  crafted("no-profiles", "IDL:A:1.0", 0, [](Cdr &) {});
  crafted("iiop-1.0-with-components", "IDL:A:1.0", 2, [](Cdr &c) {
    Cdr b = iop_fuzz::iiop_body(c.little_endian(), 0, "h", 1, {});
    b.ulong(1).ulong(99).sequence({1, 2, 3});
    c.ulong(0).encaps(b).ulong(0).encaps(iop_fuzz::iiop_body(c.little_endian(), 1, "h2", 2, kKey).ulong(0));
  });
  crafted("ssl-standard-layout", "IDL:A:1.0", 1, [](Cdr &c) {
    // 443 is 0x01bb, so inside a big-endian message it is written bb 01; a reader has to change
    // order for this encapsulation and back after it.
    Cdr ssl(!c.little_endian(), true);  // the other order than the message's
    ssl.ushort(6).ushort(2).ushort(443);
    Cdr b = iop_fuzz::iiop_body(c.little_endian(), 1, "box", 1, kKey);
    b.ulong(1).ulong(20).encaps(ssl);
    c.ulong(0).encaps(b);
  });
  crafted("code-sets-conversions", "IDL:A:1.0", 1, [](Cdr &c) {
    Cdr b = iop_fuzz::iiop_body(c.little_endian(), 2, "box", 1, kKey);
    b.ulong(1).ulong(1).encaps(iop_fuzz::code_sets_body(c.little_endian(), 3));
    c.ulong(0).encaps(b);
  });
  crafted("generic-with-ssl", "IDL:A:1.0", 2, [](Cdr &c) {
    Cdr gssl(c.little_endian(), true);
    gssl.string("2812");
    Cdr g(c.little_endian(), true);
    // The same number serves as a component tag here and as a profile tag below; the two are
    // separate number spaces. This body has no key field, so the second profile carries the key.
    g.octet(1).octet(2).string("IPv6").string("::1").string("2811").ulong(1).ulong(0x4b4c5800).encaps(gssl);
    Cdr mc(c.little_endian(), true);
    mc.ulong(1).ulong(5).sequence(kKey);
    c.ulong(0x4b4c5800).encaps(g).ulong(1).encaps(mc);
  });
  crafted("vendor-odd-octets", "IDL:A:1.0", 1, [](Cdr &c) {
    Cdr v(c.little_endian(), true);
    v.octet(7).octet(9).string("/tmp/s").ushort(2811).sequence(kKey);
    c.ulong(0xbadfaeca).encaps(v);
  });
  crafted("unknown-profile-and-components", "IDL:A:1.0", 2, [](Cdr &c) {
    Cdr b = iop_fuzz::iiop_body(c.little_endian(), 2, "box", 1, kKey);
    // Component data of length 0 and 3 tries the padding between components. The one-octet key
    // under tag 5 differs from the profile's own, the case KeyRule in record-compare.h describes.
    b.ulong(3).ulong(0).sequence({}).ulong(3).sequence({1, 2, 3}).ulong(5).sequence({9});
    c.ulong(0).encaps(b).ulong(77).sequence({1, 0, 0});
  });
  // The explicit lengths keep what follows the NUL: without the 7, the type id would end after the
  // five characters of "IDL:A".
  crafted("interior-nul-strings", std::string("IDL:A\0B", 7), 1, [](Cdr &c) {
    Cdr b = iop_fuzz::iiop_body(c.little_endian(), 2, std::string("bo\0x", 4), 1, kKey);
    b.ulong(0);
    c.ulong(0).encaps(b);
  });
  // Twelve zero octets hold one whole profile, tag 0 and length 0 in eight octets, and then only a
  // tag, so the data runs out long before the count does.
  crafted("profile-count-max", "IDL:A:1.0", 0xffffffffu, [](Cdr &c) { c.octets(Bytes(12, 0)); });
  crafted("component-count-max", "IDL:A:1.0", 1, [](Cdr &c) {
    Cdr b = iop_fuzz::iiop_body(c.little_endian(), 2, "box", 1, kKey);
    b.ulong(0xffffffffu).octets(Bytes(12, 0));
    c.ulong(0).encaps(b);
  });
  // The length is written by hand as 0, which leaves out even the byte-order octet that an
  // encapsulation starts with.
  crafted("empty-encapsulation", "IDL:A:1.0", 1, [](Cdr &c) { c.ulong(0).ulong(0); });
  // In the body form the data starts at octet 28, and 28 + 0xfffffffc is 24 in 32 bits, so an end
  // computed that way would seem to lie inside the buffer.
  crafted("length-wraps", "IDL:A:1.0", 1, [](Cdr &c) { c.ulong(0).ulong(0xfffffffcu).octets(Bytes(8, 1)); });

  // Any stringified references given, such as another ORB's.
  for (int i = 2; i < argc; i++) {
    // The first string is argv[2] and becomes given-1. One that does not decode ends the run with
    // status 1, leaving the seeds already written.
    GBytes *octets = Brenk_string_to_octets(argv[i], nullptr);
    if (!octets) {
      fprintf(stderr, "make-corpus: not a stringified reference: %s\n", argv[i]);
      return 1;
    }
    gsize n;
    auto *p = static_cast<const guint8 *>(g_bytes_get_data(octets, &n));
    save_encaps("given-" + std::to_string(i - 1), Bytes(p, p + n));
    g_bytes_unref(octets);
  }

  // corbaloc: URLs.
  const char *urls[] = {
      "corbaloc::box:2809/NameService",
      "corbaloc:iiop:1.2@box,:[::1]:2810,iiop:1.0@10.0.0.1/a%20b%ff",
      "corbaloc:iiop:[fe80::1%25eth0]:1/x",
      "corbaloc:rir:/NameService",
      "corbaloc::box:65536/k",
      "corbaloc:iiop:1.3@box/k",
      "corbaloc::/k",
      "CORBALOC::Box/%4",
  };
  // Names come from the position in the list, corbaloc-0 to corbaloc-7, so a URL added anywhere
  // but at the end renames those behind it. Malformed ones belong here too, such as port 65536,
  // one above the 16-bit range, and the cut-off escape "%4".
  for (size_t i = 0; i < G_N_ELEMENTS(urls); i++)
    save("string", "corbaloc-" + std::to_string(i), urls[i], strlen(urls[i]));
  return 0;
}
