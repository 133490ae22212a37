/* GIOP message buffers: the least of the ORB's GIOP layer that the profile
 * module writes into and reads from. Nothing here touches a socket. */
#ifndef PLATFORM_GIOP_BUFFERS_H
#define PLATFORM_GIOP_BUFFERS_H

#include <glib.h>
#include <string.h>

G_BEGIN_DECLS

typedef enum { GIOP_1_0, GIOP_1_1, GIOP_1_2, GIOP_NUM_VERSIONS } GIOP_VersionIndex;

/* Major and minor octet of each version index: {1,0}, {1,1}, {1,2}. */
extern const guint8 giop_version_ids[GIOP_NUM_VERSIONS][2];

typedef struct {
  guint8  magic[4];        /* "GIOP" */
  guint8  version[2];
  guint8  flags;           /* bit 0: 1 = little-endian */
  guint8  message_type;
  guint32 message_size;    /* host order */
} GIOPMsgHeader;           /* 12 octets */

typedef struct SendBufferChunk SendBufferChunk;

/* Octets are placed in chunks that never move, so an address handed out by
 * giop_send_buffer_append_aligned stays writable until the buffer is freed.
 * Only `header` is for callers; the rest belongs to the buffer. */
typedef struct SendBuffer {
  GIOPMsgHeader    header;
  SendBufferChunk *first;
  SendBufferChunk *last;
  guint8          *pos;    /* the next octet of the last chunk */
  guint8          *end;    /* one past the last chunk's octets */
} SendBuffer;

/* A message body, or a view of an encapsulation inside one. The body's
 * alignment origin lies at a multiple-of-8 address, so rounding read_pos as
 * an address gives CDR alignment. Only `header`, `read_pos` and `read_end`
 * are for callers. */
typedef struct RecvBuffer {
  GIOPMsgHeader header;
  guint8       *read_pos;
  guint8       *read_end;
  guint8       *storage;   /* owned octets, NULL for a view */
} RecvBuffer;

/* A GIOP 1.2 header whose flags name the host's byte order; size 0. */
SendBuffer *giop_send_buffer_new      (void);
void        giop_send_buffer_free     (SendBuffer *buf);
/* The message_size octets appended so far, in one block. */
GBytes     *giop_send_buffer_to_bytes (const SendBuffer *buf);

/* The appends below are inline: a message is written a few octets at a
 * time, and a call per item would cost more than the item. What fits the
 * last chunk is placed here; the rest (a fresh chunk, an unusual size) goes
 * to the _slow functions, which callers need not call themselves. */
gpointer giop_send_buffer_append_aligned_slow (SendBuffer *buf, gconstpointer data, gsize n);
void     giop_send_buffer_append_slow         (SendBuffer *buf, gconstpointer data, gsize n);
void     giop_send_buffer_align_slow          (SendBuffer *buf, gsize n);

/* Octets of padding before a value of n octets, n a power of two. */
static inline gsize
giop_send_buffer_padding (const SendBuffer *buf, gsize n)
{
  return (0 - (gsize) buf->header.message_size) & (n - 1);
}

static inline gboolean
giop_send_buffer_is_cdr_size (gsize n)
{
  return n == 1 || n == 2 || n == 4 || n == 8;
}

/* Pads to a multiple of 4, then appends the 4 octets of a ulong (reserves
 * them, zeroed, when data is NULL); returns their address. The ORB's GIOP
 * layer takes only n == 4 here, so any other n is a fatal assertion: a
 * caller that works against this stand-in works against the real layer.
 * Other values go through giop_send_buffer_align and _append. */
static inline gpointer
giop_send_buffer_append_aligned (SendBuffer *buf, gconstpointer data, gsize n)
{
  if (G_LIKELY (n == 4)) {
    gsize k = giop_send_buffer_padding (buf, n);
    if (G_LIKELY ((gsize) (buf->end - buf->pos) >= k + n)) {
      guint8 *p = buf->pos;
      if (k) memset (p, 0, k);
      p += k;
      if (data) memcpy (p, data, n); else memset (p, 0, n);
      buf->pos = p + n;
      buf->header.message_size += (guint32) (k + n);
      return p;
    }
  }
  return giop_send_buffer_append_aligned_slow (buf, data, n);
}

/* Most runs a profile appends are short (a host, a version, a key of a few
 * octets): copied here in two overlapping moves, where a call to memcpy
 * with a length known only at run time cost more than the copy. */
static inline void
giop_send_buffer_copy_short (guint8 *d, const guint8 *s, gsize n)
{
  if (n >= 8) {
    guint64 a, b;
    memcpy (&a, s, 8);
    memcpy (&b, s + n - 8, 8);
    memcpy (d, &a, 8);
    memcpy (d + n - 8, &b, 8);
  } else if (n >= 4) {
    guint32 a, b;
    memcpy (&a, s, 4);
    memcpy (&b, s + n - 4, 4);
    memcpy (d, &a, 4);
    memcpy (d + n - 4, &b, 4);
  } else if (n) {
    d[0] = s[0];
    d[n / 2] = s[n / 2];
    d[n - 1] = s[n - 1];
  }
}

static inline void
giop_send_buffer_append (SendBuffer *buf, gconstpointer data, gsize n)
{
  if (G_LIKELY ((gsize) (buf->end - buf->pos) >= n)) {
    if (n <= 16)
      giop_send_buffer_copy_short (buf->pos, (const guint8 *) data, n);
    else
      memcpy (buf->pos, data, n);
    buf->pos += n;
    buf->header.message_size += (guint32) n;
    return;
  }
  giop_send_buffer_append_slow (buf, data, n);
}

static inline void
giop_send_buffer_align (SendBuffer *buf, gsize n)
{
  if (G_LIKELY (giop_send_buffer_is_cdr_size (n))) {
    gsize k = giop_send_buffer_padding (buf, n);
    if (G_LIKELY ((gsize) (buf->end - buf->pos) >= k)) {
      if (k) memset (buf->pos, 0, k);
      buf->pos += k;
      buf->header.message_size += (guint32) k;
      return;
    }
  }
  giop_send_buffer_align_slow (buf, n);
}

/* The CDR string: padding to 4, ulong length counting the NUL, the
 * characters and the NUL. NULL is written as the empty string. */
static inline void
giop_send_buffer_append_string (SendBuffer *buf, const char *s)
{
  gsize n;
  guint32 len;
  if (!s) s = "";
  n = strlen (s) + 1;
  len = (guint32) n;
  giop_send_buffer_append_aligned (buf, &len, 4);
  giop_send_buffer_append (buf, s, n);
}

/* A message whose body is a copy of the octets, exactly len long; flags bit 0
 * is little_endian. */
RecvBuffer *giop_recv_buffer_new (const guint8 *body, gsize len, gboolean little_endian);
/* data[0] is the byte-order octet and the alignment origin; read_pos is
 * data + 1. NULL when len is 0. */
RecvBuffer *giop_recv_buffer_new_encapsulation (const guint8 *data, gsize len);
/* Reads the ulong length at the next multiple of 4, moves buf past the whole
 * encapsulation and returns a view of it (no copy) positioned after its
 * byte-order octet, in that octet's byte order. NULL when the length or the
 * octets do not fit, or the encapsulation is empty. The view must not
 * outlive buf. */
RecvBuffer *giop_recv_buffer_use_encaps_buf (RecvBuffer *buf);
/* Releases any RecvBuffer, a view or not; NULL is ignored. */
void        giop_recv_buffer_unuse (RecvBuffer *buf);

G_END_DECLS

#endif
