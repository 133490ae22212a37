/* GIOP message buffers: the least of the ORB's GIOP layer that the profile
 * module writes into and reads from. Nothing here touches a socket. */
#ifndef PLATFORM_GIOP_BUFFERS_H
#define PLATFORM_GIOP_BUFFERS_H

#include <glib.h>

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
/* Pads to a multiple of n, then appends n octets (reserves them when data is
 * NULL); returns their address. n is at most 8. */
gpointer    giop_send_buffer_append_aligned (SendBuffer *buf, gconstpointer data, gsize n);
void        giop_send_buffer_append         (SendBuffer *buf, gconstpointer data, gsize n);
/* The CDR string: padding to 4, ulong length counting the NUL, the
 * characters and the NUL. NULL is written as the empty string. */
void        giop_send_buffer_append_string  (SendBuffer *buf, const char *s);
void        giop_send_buffer_align          (SendBuffer *buf, gsize n);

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
