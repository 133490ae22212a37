// The profile layer's costs on the references an ORB meets, beside
// omniORB's reader and writer on the same octets in the same run, and two
// floors: malloc + memcpy of the octets, and the allocation floor (the heap
// blocks that the decoded records hold, with the same allocators and sizes,
// filled and released). bench/run turns the output into a table.
#include <omniORB4/CORBA.h>
#include <omniORB4/IIOP.h>
#include <omniORB4/IOP.h>

#include <benchmark/benchmark.h>

#include <ctime>
#include <cstring>
#include <string>
#include <vector>

#include <glib.h>

#include "iop/iop-profiles.h"
#include "platform/objref.h"

namespace {

using Bytes = std::vector<guint8>;

// Made once with omniORB's tool:  genior IDL:Echo:1.0 host 2809 key
// (IIOP 1.2, TAG_ORB_TYPE, TAG_CODE_SETS), the hex behind "IOR:". It is an
// encapsulation in little-endian order; its first four octets are the
// byte-order octet and padding, so the rest is a message body with the same
// alignment.
const char kGeniorEcho[] =
    "010000000d00000049444c3a4563686f3a312e30000000000100000000000000"
    "500000000101020005000000686f73740000f90a030000006b65790002000000"
    "00000000080000000100000000545441010000001c0000000100000001000100"
    "0100000001000105090101000100000009010100";

Bytes from_hex(const char *hex) {
  Bytes out;
  for (const char *p = hex; p[0] && p[1]; p += 2) out.push_back(guint8(g_ascii_xdigit_value(p[0]) << 4 | g_ascii_xdigit_value(p[1])));
  return out;
}

// A reference as a message body in the host's order, written by the module.
struct Ref {
  std::string name;
  Bytes body;
  bool little_endian;
  guint n_profiles;
};

Bytes write_body(CORBA_Object obj, const char *type_id) {
  SendBuffer *buf = giop_send_buffer_new();
  Brenk_IOR_marshal(buf, obj, type_id);
  GBytes *bytes = giop_send_buffer_to_bytes(buf);
  giop_send_buffer_free(buf);
  gsize n;
  auto *p = static_cast<const guint8 *>(g_bytes_get_data(bytes, &n));
  Bytes out(p, p + n);
  g_bytes_unref(bytes);
  return out;
}

const guint8 kKey[] = {'k', 'e', 'y', 0, 1, 2, 3, 4};

// The ORB's own reference: IPv4 with SSL, IPv6 and UNIX servers.
Ref own_reference() {
  CORBA_ORB orb = Brenk_ORB_new(GIOP_1_2);
  Brenk_ORB_add_server(orb, "IPv4", "box.example", "2809", FALSE);
  Brenk_ORB_add_server(orb, "IPv4", "box.example", "2810", TRUE);
  Brenk_ORB_add_server(orb, "IPv6", "::1", "2811", FALSE);
  Brenk_ORB_add_server(orb, "UNIX", "", "/tmp/orb-0", FALSE);
  Brenk_OAObject *oa = Brenk_OAObject_new(kKey, sizeof kKey);
  CORBA_Object obj = Brenk_Object_new(orb, oa);
  IOP_generate_profiles(obj);
  Ref r{"own", write_body(obj, "IDL:Echo:1.0"), G_BYTE_ORDER == G_LITTLE_ENDIAN, g_slist_length(obj->profile_list)};
  Brenk_Object_release(obj);
  Brenk_OAObject_free(oa);
  Brenk_ORB_destroy(orb);
  return r;
}

// n IIOP 1.2 profiles without components, one key.
Ref iiop_reference(guint n) {
  CORBA_Object obj = Brenk_Object_new(nullptr, nullptr);
  IOP_ObjectKey *key = static_cast<IOP_ObjectKey *>(Brenk_small_alloc(TC_CORBA_sequence_CORBA_octet));
  key->_maximum = key->_length = sizeof kKey;
  key->_buffer = static_cast<guint8 *>(Brenk_small_allocbuf(TC_CORBA_sequence_CORBA_octet, sizeof kKey));
  key->_release = TRUE;
  memcpy(key->_buffer, kKey, sizeof kKey);
  obj->object_key = key;
  GSList *list = nullptr;
  for (guint i = 0; i < n; i++) {
    auto *p = g_new0(IOP_TAG_INTERNET_IOP_rec, 1);
    p->tag = IOP_TAG_INTERNET_IOP;
    p->iiop_version = GIOP_1_2;
    p->host = g_strdup_printf("h%u", i % 100);
    p->port = guint16(1000 + i);
    list = g_slist_prepend(list, p);
  }
  obj->profile_list = g_slist_reverse(list);
  Ref r{"iiop-" + std::to_string(n), write_body(obj, "IDL:Echo:1.0"), G_BYTE_ORDER == G_LITTLE_ENDIAN, n};
  Brenk_Object_release(obj);
  return r;
}

std::vector<Ref> &refs() {
  static std::vector<Ref> all = [] {
    std::vector<Ref> v;
    Bytes genior = from_hex(kGeniorEcho);
    v.push_back({"typical", Bytes(genior.begin() + 4, genior.end()), genior[0] == 1, 1});
    v.push_back(own_reference());
    for (guint n : {1u, 10u, 100u, 1000u, 10000u, 100000u}) v.push_back(iiop_reference(n));
    // The two everyday references once more, in the heap that the 100,000
    // profile runs leave behind, as an ORB's process goes on after a peer
    // sent it a large reference.
    for (int i = 0; i < 2; i++) {
      Ref again = v[i];
      again.name += "-after-100k";
      v.push_back(again);
    }
    return v;
  }();
  return all;
}

// --- ours -------------------------------------------------------------------

RecvBuffer *recv_for(const Ref &r) { return giop_recv_buffer_new(r.body.data(), r.body.size(), r.little_endian); }

GSList *decode(RecvBuffer *buf) {
  buf->read_pos = buf->storage;
  GSList *profiles = nullptr;
  if (Brenk_demarshal_IOR(nullptr, buf, nullptr, &profiles)) abort();
  return profiles;
}

void set_bytes(benchmark::State &state, const Ref &r) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(r.body.size()));
  state.counters["profiles"] = r.n_profiles;
  state.counters["octets"] = double(r.body.size());
}

void BM_decode(benchmark::State &state, const Ref *r) {
  RecvBuffer *buf = recv_for(*r);
  for (auto _ : state) {
    GSList *profiles = decode(buf);
    benchmark::DoNotOptimize(profiles);
    IOP_delete_profiles(nullptr, &profiles);
  }
  giop_recv_buffer_unuse(buf);
  set_bytes(state, *r);
}

// A decoded, harvested reference for the services.
struct Decoded {
  RecvBuffer *buf;
  CORBA_Object obj;
  explicit Decoded(const Ref &r) : buf(recv_for(r)), obj(Brenk_Object_new(nullptr, nullptr)) {
    obj->profile_list = decode(buf);
    obj->object_key = IOP_profiles_sync_objkey(obj->profile_list);
  }
  ~Decoded() {
    Brenk_Object_release(obj);
    giop_recv_buffer_unuse(buf);
  }
};

void BM_encode(benchmark::State &state, const Ref *r) {
  Decoded d(*r);
  guint32 count = g_slist_length(d.obj->profile_list);
  for (auto _ : state) {
    SendBuffer *buf = giop_send_buffer_new();
    giop_send_buffer_append_string(buf, "IDL:Echo:1.0");
    giop_send_buffer_append_aligned(buf, &count, 4);
    for (GSList *l = d.obj->profile_list; l; l = l->next) IOP_profile_marshal(d.obj, buf, l->data);
    benchmark::DoNotOptimize(buf->header.message_size);
    giop_send_buffer_free(buf);
  }
  set_bytes(state, *r);
}

// The encode with the work split the way omniORB's is: the IIOP profiles
// written from their records, every other profile appended as the octets it
// is held as (omniORB keeps those as octet sequences and copies them). The
// same octets as BM_encode; on a reference of IIOP profiles only, the same
// work.
void BM_encode_others_raw(benchmark::State &state, const Ref *r) {
  Decoded d(*r);
  guint32 count = g_slist_length(d.obj->profile_list);
  std::vector<Bytes> held;  // each non-IIOP profile's tag and encapsulation
  for (GSList *l = d.obj->profile_list; l; l = l->next) {
    if (static_cast<const IOP_Profile_rec *>(l->data)->tag == IOP_TAG_INTERNET_IOP) continue;
    SendBuffer *one = giop_send_buffer_new();
    IOP_profile_marshal(d.obj, one, l->data);
    GBytes *bytes = giop_send_buffer_to_bytes(one);
    gsize n;
    auto *p = static_cast<const guint8 *>(g_bytes_get_data(bytes, &n));
    held.emplace_back(p, p + n);
    g_bytes_unref(bytes);
    giop_send_buffer_free(one);
  }
  for (auto _ : state) {
    SendBuffer *buf = giop_send_buffer_new();
    giop_send_buffer_append_string(buf, "IDL:Echo:1.0");
    giop_send_buffer_append_aligned(buf, &count, 4);
    size_t next = 0;
    for (GSList *l = d.obj->profile_list; l; l = l->next) {
      if (static_cast<const IOP_Profile_rec *>(l->data)->tag == IOP_TAG_INTERNET_IOP) {
        IOP_profile_marshal(d.obj, buf, l->data);
      } else {
        giop_send_buffer_align(buf, 4);
        giop_send_buffer_append(buf, held[next].data(), held[next].size());
        next++;
      }
    }
    benchmark::DoNotOptimize(buf->header.message_size);
    giop_send_buffer_free(buf);
  }
  set_bytes(state, *r);
}

void BM_copy(benchmark::State &state, const Ref *r) {
  Decoded d(*r);
  for (auto _ : state) {
    GSList *copy = IOP_profiles_copy(d.obj->profile_list);
    benchmark::DoNotOptimize(copy);
    IOP_delete_profiles(nullptr, &copy);
  }
  set_bytes(state, *r);
}

// The thread's processor time: on a shared machine a wall clock counts the
// time the thread waited for a core. The table is in processor time.
double thread_seconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Times `consume` on freshly decoded lists: the harvest consumes the keys it
// visits, so each timed batch works on lists decoded beforehand, outside
// the clock, and released after it.
template <typename Consume>
void on_decoded_lists(benchmark::State &state, const Ref *r, Consume consume) {
  RecvBuffer *buf = recv_for(*r);
  const int batch = r->n_profiles >= 1000 ? 1 : 64;
  std::vector<GSList *> lists(batch);
  for (auto _ : state) {
    for (auto &l : lists) l = decode(buf);
    const double start = thread_seconds();
    for (auto &l : lists) consume(l);
    state.SetIterationTime((thread_seconds() - start) / batch);
    for (auto &l : lists) IOP_delete_profiles(nullptr, &l);
  }
  giop_recv_buffer_unuse(buf);
  set_bytes(state, *r);
}

void BM_harvest(benchmark::State &state, const Ref *r) {
  on_decoded_lists(state, r, [](GSList *l) {
    IOP_ObjectKey *key = IOP_profiles_sync_objkey(l);
    benchmark::DoNotOptimize(key);
    Brenk_free(key);
  });
}

// The allocator's own part of the harvest: the same key blocks released in
// the same order from a list decoded the same way, with the walk to reach
// them, but no key compared. At 100,000 profiles both grow with the heap
// the blocks lie scattered in; this shows how much of that is the memory
// system's.
void BM_floor_free(benchmark::State &state, const Ref *r) {
  on_decoded_lists(state, r, [](GSList *l) {
    bool first = true;
    for (GSList *p = l; p; p = p->next) {
      auto *iiop = static_cast<IOP_TAG_INTERNET_IOP_rec *>(p->data);
      if (iiop->tag != IOP_TAG_INTERNET_IOP) continue;
      if (!first) Brenk_free(iiop->object_key), iiop->object_key = nullptr;
      first = false;
    }
  });
}

// Two whole references, profile by profile in wire order, as the ORB and
// `ior compare` compare them.
void BM_equal(benchmark::State &state, const Ref *r) {
  Decoded a(*r), b(*r);
  for (auto _ : state) {
    int same = 0;
    for (GSList *x = a.obj->profile_list, *y = b.obj->profile_list; x; x = x->next, y = y->next)
      same += IOP_profile_equal(a.obj, b.obj, x->data, y->data);
    benchmark::DoNotOptimize(same);
  }
  set_bytes(state, *r);
}

void BM_hash(benchmark::State &state, const Ref *r) {
  Decoded d(*r);
  for (auto _ : state) {
    guint32 h = 0;
    for (GSList *l = d.obj->profile_list; l; l = l->next) IOP_profile_hash(l->data, &h);
    benchmark::DoNotOptimize(h);
  }
  set_bytes(state, *r);
}

void BM_describe(benchmark::State &state, const Ref *r) {
  Decoded d(*r);
  for (auto _ : state) {
    for (GSList *l = d.obj->profile_list; l; l = l->next) {
      char *text = IOP_profile_dump(d.obj, l->data);
      benchmark::DoNotOptimize(text);
      g_free(text);
    }
  }
  set_bytes(state, *r);
}

// The connection info of every profile, as the connection layer asks it.
void BM_info(benchmark::State &state, const Ref *r) {
  Decoded d(*r);
  for (auto _ : state) {
    int usable = 0;
    for (GSList *l = d.obj->profile_list; l; l = l->next) {
      GIOP_VersionIndex version;
      const char *proto, *host, *service;
      gboolean ssl;
      char port[8];
      usable += IOP_profile_get_info(d.obj, l->data, &version, &proto, &host, &service, &ssl, port);
      benchmark::DoNotOptimize(host);
    }
    benchmark::DoNotOptimize(usable);
  }
  set_bytes(state, *r);
}

// --- floors -----------------------------------------------------------------

// What the floor walks read of one cell: its record's tag, and an IIOP
// record's host's first octet.
inline guint32 touch(const GSList *l) {
  auto *p = static_cast<const IOP_Profile_rec *>(l->data);
  guint32 v = p->tag;
  if (p->tag == IOP_TAG_INTERNET_IOP) v += guint8(reinterpret_cast<const IOP_TAG_INTERNET_IOP_rec *>(p)->host[0]);
  return v;
}

// The memory system's part of a walk over a decoded list: each cell, its
// record and the record's first string read, in list order, as hash, equal
// and the connection info read them, with nothing computed. Its growth with
// n is the caches' and the memory's, which no walk over these records
// escapes.
void BM_floor_walk(benchmark::State &state, const Ref *r) {
  Decoded d(*r);
  for (auto _ : state) {
    guint32 sum = 0;
    for (GSList *l = d.obj->profile_list; l; l = l->next) sum += touch(l);
    benchmark::DoNotOptimize(sum);
  }
  set_bytes(state, *r);
}

// The same walk over two references at once, in step, as a comparison of
// two whole references reads them: twice the records, so twice the memory
// the caches must hold.
void BM_floor_walk_pair(benchmark::State &state, const Ref *r) {
  Decoded a(*r), b(*r);
  for (auto _ : state) {
    guint32 sum = 0;
    for (GSList *x = a.obj->profile_list, *y = b.obj->profile_list; x; x = x->next, y = y->next)
      sum += touch(x) + touch(y);
    benchmark::DoNotOptimize(sum);
  }
  set_bytes(state, *r);
}

void BM_floor_memcpy(benchmark::State &state, const Ref *r) {
  for (auto _ : state) {
    auto *p = static_cast<guint8 *>(malloc(r->body.size()));
    memcpy(p, r->body.data(), r->body.size());
    benchmark::DoNotOptimize(p);
    free(p);
  }
  set_bytes(state, *r);
}

// The blocks of a decoded list, as decode leaves them: list cells (from
// g_slist_prepend), records (g_malloc of the record's size, zeroed), strings and raw
// octets (g_malloc of their length, filled by memcpy) and keys (the ORB
// core's value and buffer).
struct Block {
  enum Kind { kCell, kRecord, kOctets, kKey } kind;
  gsize size;
};

void shape_components(GSList *components, std::vector<Block> *out) {
  for (GSList *l = components; l; l = l->next) {
    out->push_back({Block::kCell, 0});
    auto *c = static_cast<IOP_Component_rec *>(l->data);
    switch (c->tag) {
      case IOP_TAG_CODE_SETS: out->push_back({Block::kRecord, sizeof(IOP_TAG_CODE_SETS_rec)}); break;
      case IOP_TAG_COMPLETE_OBJECT_KEY:
        out->push_back({Block::kRecord, sizeof(IOP_TAG_COMPLETE_OBJECT_KEY_rec)});
        if (auto *key = reinterpret_cast<IOP_TAG_COMPLETE_OBJECT_KEY_rec *>(c)->object_key)
          out->push_back({Block::kKey, key->_length});
        break;
      case IOP_TAG_SSL_SEC_TRANS: out->push_back({Block::kRecord, sizeof(IOP_TAG_SSL_SEC_TRANS_rec)}); break;
      case IOP_TAG_GENERIC_SSL_SEC_TRANS:
        out->push_back({Block::kRecord, sizeof(IOP_TAG_GENERIC_SSL_SEC_TRANS_rec)});
        out->push_back({Block::kOctets, strlen(reinterpret_cast<IOP_TAG_GENERIC_SSL_SEC_TRANS_rec *>(c)->service) + 1});
        break;
      default:
        out->push_back({Block::kRecord, sizeof(IOP_UnknownComponent_rec)});
        if (gsize n = reinterpret_cast<IOP_UnknownComponent_rec *>(c)->component_data._length)
          out->push_back({Block::kOctets, n});
    }
  }
}

std::vector<Block> shape(GSList *profiles) {
  std::vector<Block> out;
  for (GSList *l = profiles; l; l = l->next) {
    out.push_back({Block::kCell, 0});
    auto *p = static_cast<IOP_Profile_rec *>(l->data);
    if (p->tag == IOP_TAG_INTERNET_IOP) {
      auto *x = reinterpret_cast<IOP_TAG_INTERNET_IOP_rec *>(p);
      out.push_back({Block::kRecord, sizeof *x});
      out.push_back({Block::kOctets, strlen(x->host) + 1});
      if (x->object_key) out.push_back({Block::kKey, x->object_key->_length});
      shape_components(x->components, &out);
    } else if (p->tag == IOP_TAG_MULTIPLE_COMPONENTS) {
      out.push_back({Block::kRecord, sizeof(IOP_TAG_MULTIPLE_COMPONENTS_rec)});
      shape_components(reinterpret_cast<IOP_TAG_MULTIPLE_COMPONENTS_rec *>(p)->components, &out);
    } else if (p->tag == IOP_TAG_GENERIC_IOP) {
      auto *x = reinterpret_cast<IOP_TAG_GENERIC_IOP_rec *>(p);
      out.push_back({Block::kRecord, sizeof *x});
      out.push_back({Block::kOctets, strlen(x->protocol_name) + 1});
      out.push_back({Block::kOctets, strlen(x->host) + 1});
      out.push_back({Block::kOctets, strlen(x->service) + 1});
      shape_components(x->components, &out);
    } else if (p->tag == IOP_TAG_BRENK_SPECIFIC) {
      auto *x = reinterpret_cast<IOP_TAG_BRENK_SPECIFIC_rec *>(p);
      out.push_back({Block::kRecord, sizeof *x});
      out.push_back({Block::kOctets, strlen(x->socket_path) + 1});
      if (x->object_key) out.push_back({Block::kKey, x->object_key->_length});
    } else {
      out.push_back({Block::kRecord, sizeof(IOP_UnknownProfile_rec)});
      if (gsize n = reinterpret_cast<IOP_UnknownProfile_rec *>(p)->profile_data._length)
        out.push_back({Block::kOctets, n});
    }
  }
  return out;
}

void make_and_free(benchmark::State &state, const Ref *r, const std::vector<Block> &blocks) {
  std::vector<gpointer> held(blocks.size());
  const guint8 *src = r->body.data();
  for (auto _ : state) {
    GSList *cells = nullptr;
    for (size_t i = 0; i < blocks.size(); i++) {
      const Block &b = blocks[i];
      switch (b.kind) {
        case Block::kCell: cells = g_slist_prepend(cells, nullptr); break;
        case Block::kRecord:
          held[i] = g_malloc(b.size);
          memset(held[i], 0, b.size);
          break;
        case Block::kOctets:
          held[i] = g_malloc(b.size);
          memcpy(held[i], src, b.size);
          break;
        case Block::kKey: {
          auto *key = static_cast<IOP_ObjectKey *>(Brenk_small_alloc(TC_CORBA_sequence_CORBA_octet));
          key->_buffer = static_cast<guint8 *>(Brenk_small_allocbuf(TC_CORBA_sequence_CORBA_octet, guint32(b.size)));
          key->_length = key->_maximum = guint32(b.size);
          key->_release = TRUE;
          if (b.size) memcpy(key->_buffer, src, b.size);
          held[i] = key;
          break;
        }
      }
    }
    benchmark::DoNotOptimize(cells);
    for (size_t i = 0; i < blocks.size(); i++) {
      if (blocks[i].kind == Block::kKey)
        Brenk_free(held[i]);
      else if (blocks[i].kind != Block::kCell)
        g_free(held[i]);
    }
    g_slist_free(cells);
  }
  state.counters["blocks"] = double(blocks.size());
  set_bytes(state, *r);
}

void BM_floor_alloc(benchmark::State &state, const Ref *r) {
  RecvBuffer *buf = recv_for(*r);
  GSList *profiles = decode(buf);
  std::vector<Block> blocks = shape(profiles);
  IOP_delete_profiles(nullptr, &profiles);
  giop_recv_buffer_unuse(buf);
  make_and_free(state, r, blocks);
}

// The same for a copy: the blocks of a harvested list, whose profiles hold
// no key but the first.
void BM_floor_copy(benchmark::State &state, const Ref *r) {
  std::vector<Block> blocks;
  {
    Decoded d(*r);
    blocks = shape(d.obj->profile_list);
  }
  make_and_free(state, r, blocks);
}

// --- omniORB ----------------------------------------------------------------

void omni_decode_ior(const Ref &r, IOP::IOR *ior) {
  cdrMemoryStream s(const_cast<guint8 *>(r.body.data()), r.body.size());
  s.setByteSwapFlag(r.little_endian);
  *ior <<= s;
}

void BM_omni_decode(benchmark::State &state, const Ref *r) {
  for (auto _ : state) {
    IOP::IOR ior;
    omni_decode_ior(*r, &ior);
    for (CORBA::ULong i = 0; i < ior.profiles.length(); i++) {
      if (ior.profiles[i].tag != IOP::TAG_INTERNET_IOP) continue;
      IIOP::ProfileBody body;
      IIOP::unmarshalProfile(ior.profiles[i], body);
      benchmark::DoNotOptimize(body.address.port);
    }
  }
  set_bytes(state, *r);
}

void BM_omni_encode(benchmark::State &state, const Ref *r) {
  IOP::IOR in;
  omni_decode_ior(*r, &in);
  std::vector<IIOP::ProfileBody> bodies(in.profiles.length());
  for (CORBA::ULong i = 0; i < in.profiles.length(); i++)
    if (in.profiles[i].tag == IOP::TAG_INTERNET_IOP) IIOP::unmarshalProfile(in.profiles[i], bodies[i]);
  for (auto _ : state) {
    IOP::IOR ior;
    ior.type_id = in.type_id;
    ior.profiles.length(in.profiles.length());
    for (CORBA::ULong i = 0; i < in.profiles.length(); i++) {
      if (in.profiles[i].tag == IOP::TAG_INTERNET_IOP)
        IIOP::encodeProfile(bodies[i], ior.profiles[i]);
      else
        ior.profiles[i] = in.profiles[i];
    }
    cdrMemoryStream out;
    ior >>= out;
    benchmark::DoNotOptimize(out.bufSize());
  }
  set_bytes(state, *r);
}

void register_all() {
  for (const Ref &r : refs()) {
    const Ref *p = &r;
    auto reg = [&](const char *what, void (*fn)(benchmark::State &, const Ref *)) {
      return benchmark::RegisterBenchmark((std::string(what) + "/" + r.name).c_str(), fn, p);
    };
    reg("decode", BM_decode);
    reg("omni_decode", BM_omni_decode);
    reg("encode", BM_encode);
    reg("omni_encode", BM_omni_encode);
    if (r.name.rfind("own", 0) == 0) reg("encode_others_raw", BM_encode_others_raw);
    reg("floor_memcpy", BM_floor_memcpy);
    reg("floor_alloc", BM_floor_alloc);
    reg("copy", BM_copy);
    reg("floor_copy", BM_floor_copy);
    // Most of a harvest iteration is the untimed decode: a short minimum
    // time keeps the run's length in bounds.
    // Below 1,000 profiles each iteration decodes 64 lists for one timed
    // harvest each, so the timed minimum is 64 times smaller there.
    const double harvest_min_time = r.n_profiles >= 1000 ? 0.05 : 0.002;
    reg("harvest", BM_harvest)->UseManualTime()->MinTime(harvest_min_time);
    // Where the harvest frees enough blocks to time: the two sizes its growth
    // is read between.
    if (r.name.rfind("iiop-", 0) == 0 && r.n_profiles >= 1000)
      reg("floor_free", BM_floor_free)->UseManualTime()->MinTime(harvest_min_time);
    reg("equal", BM_equal);
    reg("hash", BM_hash);
    reg("describe", BM_describe);
    reg("info", BM_info);
    reg("floor_walk", BM_floor_walk);
    reg("floor_walk_pair", BM_floor_walk_pair);
  }
}

void quiet(const gchar *, GLogLevelFlags, const gchar *, gpointer) {}

// A fifth of a second of decoding before the first row, so that the first
// row does not pay for the processor's and the heap's first steps.
void warm_up() {
  RecvBuffer *buf = recv_for(refs()[0]);
  const double until = thread_seconds() + 0.2;
  while (thread_seconds() < until) {
    for (int i = 0; i < 1000; i++) {
      GSList *profiles = decode(buf);
      IOP_delete_profiles(nullptr, &profiles);
    }
  }
  giop_recv_buffer_unuse(buf);
}

}  // namespace

int main(int argc, char **argv) {
  // Comparing profiles and reading code set conversions warn once each.
  g_log_set_default_handler(quiet, nullptr);
  // omniORB's streams marshal strings through the code sets that ORB_init
  // sets up; no endpoint is opened until an object is activated.
  int orb_argc = 1;
  char orb_name[] = "profiles-bench";
  char *orb_argv[] = {orb_name, nullptr};
  CORBA::ORB_var orb = CORBA::ORB_init(orb_argc, orb_argv);
  register_all();
  warm_up();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  orb->destroy();
  return 0;
}
