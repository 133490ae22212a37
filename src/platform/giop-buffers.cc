#include "platform/giop-buffers.h"

#include <cstring>

const guint8 giop_version_ids[GIOP_NUM_VERSIONS][2] = {{1, 0}, {1, 1}, {1, 2}};

// One block of placed octets. Blocks are never reallocated, so the address
// of every placed octet stays valid until the buffer is freed. The buffer
// writes the last block through its own pos and end; `used` is set when a
// block stops being the last.
struct SendBufferChunk {
  SendBufferChunk *next;
  gsize used;
  gsize size;
  alignas(8) guint8 data[];
};

namespace {

// Whole blocks (header and octets) of 1 KiB doubling up to 1 MiB: a small
// message costs one allocation that malloc serves from its per-thread cache
// (a first block even a few octets over 1 KiB went to the slow path and made
// encoding a small reference half malloc), a large one a handful, and
// nothing placed is ever copied again.
constexpr gsize kFirstBlock = 1024;
constexpr gsize kMaxBlock = 1024 * 1024;

// The buffer and its first chunk share the first block, the chunk behind
// the buffer.
constexpr gsize kFirstChunkAt = (sizeof(SendBuffer) + alignof(SendBufferChunk) - 1) / alignof(SendBufferChunk) *
                                alignof(SendBufferChunk);
static_assert(kFirstChunkAt + sizeof(SendBufferChunk) < kFirstBlock / 2);

SendBufferChunk *chunk_new(gsize at_least, gsize previous_block) {
  gsize block = MIN(previous_block * 2, kMaxBlock);
  block = MAX(block, sizeof(SendBufferChunk) + at_least);
  auto *c = static_cast<SendBufferChunk *>(g_malloc(block));
  c->next = nullptr;
  c->used = 0;
  c->size = block - sizeof(SendBufferChunk);
  return c;
}

void start_chunk(SendBuffer *buf, SendBufferChunk *c) {
  buf->last = c;
  buf->pos = c->data;
  buf->end = c->data + c->size;
}

gsize room(const SendBuffer *buf) { return gsize(buf->end - buf->pos); }

// Room for n contiguous octets in a fresh chunk, when the last one lacks it.
G_GNUC_NO_INLINE guint8 *reserve_in_new_chunk(SendBuffer *buf, gsize n) {
  SendBufferChunk *c = buf->last;
  c->used = gsize(buf->pos - c->data);
  // Blocks double from the first one's size, which the buffer shares.
  c->next = chunk_new(n, c == buf->first ? kFirstBlock : sizeof(SendBufferChunk) + c->size);
  start_chunk(buf, c->next);
  guint8 *p = buf->pos;
  buf->pos += n;
  buf->header.message_size += guint32(n);
  return p;
}

// Room for n contiguous octets in the last chunk.
inline guint8 *reserve(SendBuffer *buf, gsize n) {
  if (G_UNLIKELY(room(buf) < n)) return reserve_in_new_chunk(buf, n);
  guint8 *p = buf->pos;
  buf->pos += n;
  buf->header.message_size += guint32(n);
  return p;
}

// Octets of padding before a value of n octets; n need not be a power of
// two here.
gsize padding(const SendBuffer *buf, gsize n) {
  if (giop_send_buffer_is_cdr_size(n)) return giop_send_buffer_padding(buf, n);
  gsize rem = buf->header.message_size % n;
  return rem ? n - rem : 0;
}

void pad(SendBuffer *buf, gsize n) {
  if (gsize k = padding(buf, n)) memset(reserve(buf, k), 0, k);
}

gsize used(const SendBuffer *buf, const SendBufferChunk *c) {
  return c == buf->last ? gsize(buf->pos - c->data) : c->used;
}

}  // namespace

SendBuffer *giop_send_buffer_new(void) {
  auto *block = static_cast<guint8 *>(g_malloc(kFirstBlock));
  auto *buf = reinterpret_cast<SendBuffer *>(block);
  *buf = SendBuffer{};
  memcpy(buf->header.magic, "GIOP", 4);
  buf->header.version[0] = 1;
  buf->header.version[1] = 2;
  buf->header.flags = G_BYTE_ORDER == G_LITTLE_ENDIAN ? 1 : 0;
  auto *c = reinterpret_cast<SendBufferChunk *>(block + kFirstChunkAt);
  c->next = nullptr;
  c->used = 0;
  c->size = kFirstBlock - kFirstChunkAt - sizeof(SendBufferChunk);
  buf->first = c;
  start_chunk(buf, c);
  return buf;
}

void giop_send_buffer_free(SendBuffer *buf) {
  if (!buf) return;
  // The first chunk lives in the buffer's own block.
  for (SendBufferChunk *c = buf->first->next; c;) {
    SendBufferChunk *next = c->next;
    g_free(c);
    c = next;
  }
  g_free(buf);
}

GBytes *giop_send_buffer_to_bytes(const SendBuffer *buf) {
  auto *out = static_cast<guint8 *>(g_malloc(buf->header.message_size ? buf->header.message_size : 1));
  gsize at = 0;
  for (const SendBufferChunk *c = buf->first; c; c = c->next) {
    gsize n = used(buf, c);
    memcpy(out + at, c->data, n);
    at += n;
  }
  return g_bytes_new_take(out, at);
}

gpointer giop_send_buffer_append_aligned_slow(SendBuffer *buf, gconstpointer data, gsize n) {
  if (G_UNLIKELY(n != 4))
    g_log(nullptr, G_LOG_LEVEL_ERROR, "file %s: line %d (%s): assertion failed: (%s)", "giop-buffers", __LINE__,
          "giop_send_buffer_append_aligned", "n == 4");
  pad(buf, n);
  guint8 *p = reserve(buf, n);
  if (data)
    memcpy(p, data, n);
  else
    memset(p, 0, n);
  return p;
}

void giop_send_buffer_append_slow(SendBuffer *buf, gconstpointer data, gsize n) {
  // A long run fills what is left of the last chunk, then goes on in a new
  // one: only aligned values need to be contiguous.
  auto *src = static_cast<const guint8 *>(data);
  while (n) {
    gsize k = room(buf) ? MIN(room(buf), n) : n;
    memcpy(reserve(buf, k), src, k);
    src += k;
    n -= k;
  }
}

void giop_send_buffer_align_slow(SendBuffer *buf, gsize n) {
  g_return_if_fail(n > 0);
  pad(buf, n);
}

namespace {

// Storage whose first octet lies at a multiple-of-8 address (malloc gives
// at least that), sized exactly, so that a read past the end is a read past
// the allocation that the sanitizers see.
RecvBuffer *recv_new(const guint8 *data, gsize len, guint8 flags) {
  auto *buf = g_new0(RecvBuffer, 1);
  memcpy(buf->header.magic, "GIOP", 4);
  buf->header.version[0] = 1;
  buf->header.version[1] = 2;
  buf->header.flags = flags;
  buf->header.message_size = guint32(MIN(len, G_MAXUINT32));
  buf->storage = static_cast<guint8 *>(g_malloc(len ? len : 1));
  if (len) memcpy(buf->storage, data, len);
  buf->read_pos = buf->storage;
  buf->read_end = buf->storage + len;
  return buf;
}

}  // namespace

RecvBuffer *giop_recv_buffer_new(const guint8 *body, gsize len, gboolean little_endian) {
  return recv_new(body, len, little_endian ? 1 : 0);
}

RecvBuffer *giop_recv_buffer_new_encapsulation(const guint8 *data, gsize len) {
  if (len == 0) return nullptr;
  RecvBuffer *buf = recv_new(data, len, data[0] & 1);
  buf->read_pos = buf->storage + 1;
  return buf;
}

namespace {

// Every encapsulation read opens a view and releases it soon after, nested
// two deep at most (a profile, a component in it): a few released views kept
// per thread spare a malloc and a free for each profile and component. The
// sanitizer builds allocate every view afresh, so that a view used after its
// release is still seen.
#if defined(__SANITIZE_ADDRESS__)
#define GIOP_KEEP_SPARE_VIEWS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GIOP_KEEP_SPARE_VIEWS 0
#endif
#endif
#ifndef GIOP_KEEP_SPARE_VIEWS
#define GIOP_KEEP_SPARE_VIEWS 1
#endif

#if GIOP_KEEP_SPARE_VIEWS
// Plain data, so that reaching it costs one thread-pointer-relative load: a
// thread_local with a destructor is reached through a call that checks
// whether it has been set up, at every view. The destructor lives in a
// second object, set up by the first view kept on the thread.
struct SpareViews {
  RecvBuffer *views[4];
  int n;
  bool release_set_up;
};
thread_local SpareViews spare_views;

struct SpareViewsRelease {
  ~SpareViewsRelease() {
    while (spare_views.n) g_free(spare_views.views[--spare_views.n]);
  }
};
thread_local SpareViewsRelease spare_views_release;
#endif

bool keep_view(RecvBuffer *view) {
#if GIOP_KEEP_SPARE_VIEWS
  SpareViews &s = spare_views;
  if (G_UNLIKELY(!s.release_set_up)) {
    // Using it sets it up, and its destructor then runs at the thread's end.
    [[maybe_unused]] SpareViewsRelease *release = &spare_views_release;
    s.release_set_up = true;
  }
  if (s.n < int(G_N_ELEMENTS(s.views))) {
    s.views[s.n++] = view;
    return true;
  }
#endif
  (void)view;
  return false;
}

}  // namespace

namespace {

// Moves buf past the encapsulation at its next multiple of 4 and fills in
// a view of it; FALSE when it does not fit, or is empty (an empty
// encapsulation has no byte-order octet to read).
inline bool open_view(RecvBuffer *buf, RecvBuffer *view) {
  auto p = reinterpret_cast<guintptr>(buf->read_pos);
  buf->read_pos = reinterpret_cast<guint8 *>((p + 3) & ~guintptr(3));
  if (buf->read_pos > buf->read_end || buf->read_end - buf->read_pos < 4) return false;
  guint32 len;
  memcpy(&len, buf->read_pos, 4);
  if (bool(buf->header.flags & 1) != (G_BYTE_ORDER == G_LITTLE_ENDIAN)) len = GUINT32_SWAP_LE_BE(len);
  buf->read_pos += 4;
  if (len == 0 || len > gsize(buf->read_end - buf->read_pos)) return false;
  guint8 *start = buf->read_pos;
  buf->read_pos += len;
  view->header = buf->header;
  view->header.flags = start[0] & 1;
  view->header.message_size = len;
  view->read_pos = start + 1;
  view->read_end = start + len;
  view->storage = nullptr;
  return true;
}

// A view of its own, where no spare one is kept: out of line, so that the
// common path saves no registers around a call.
[[gnu::noinline]] RecvBuffer *use_encaps_buf_fresh(RecvBuffer *buf) {
  RecvBuffer scratch;
  if (!open_view(buf, &scratch)) return nullptr;
  RecvBuffer *view = g_new(RecvBuffer, 1);
  *view = scratch;
  return view;
}

}  // namespace

RecvBuffer *giop_recv_buffer_use_encaps_buf(RecvBuffer *buf) {
#if GIOP_KEEP_SPARE_VIEWS
  SpareViews &s = spare_views;
  if (G_LIKELY(s.n)) {
    RecvBuffer *view = s.views[s.n - 1];
    if (!open_view(buf, view)) return nullptr;  // the spare stays kept
    s.n--;
    return view;
  }
#endif
  return use_encaps_buf_fresh(buf);
}

void giop_recv_buffer_unuse(RecvBuffer *buf) {
  if (!buf) return;
  if (!buf->storage && keep_view(buf)) return;
  g_free(buf->storage);
  g_free(buf);
}
