/*
 * Decodes pcap and pcapng streams into frames through one buffer that moves and grows. The first
 * next() tells the format from the magic number, then each call goes to the pcap record or the
 * pcapng block decoder. Both call need() to bring octets in, read them at buf_ + pos_, and advance
 * pos_ and offset_ together; multi-octet fields are right only once swapped_ has been set from a
 * header. need() may move or replace the buffer, so a pointer into it, a returned packet's data
 * included, holds only until the next need().
 */
#include "input/capture-file.h"

#include <cstring>

namespace {

constexpr guint32 kPcapMicro = 0xa1b2c3d4, kPcapNano = 0xa1b23c4d;
constexpr guint32 kSectionHeader = 0x0a0d0d0a, kByteOrderMagic = 0x1a2b3c4d;
constexpr guint32 kInterfaceBlock = 1, kOldPacketBlock = 2, kSimplePacketBlock = 3, kEnhancedPacketBlock = 6;
// The most interfaces a section may describe: more are not kept.
constexpr gsize kMaxInterfaces = 4096;

// Copied, not cast, as a field may lie at any alignment; no swap is applied yet.
guint32 raw32(const guint8 *p) {
  guint32 v;
  memcpy(&v, p, 4);
  return v;
}

}  // namespace

CaptureReader::CaptureReader(const guint8 *head, gsize n, Read read)
    : read_(std::move(read)), buf_(std::make_unique_for_overwrite<guint8[]>(MAX(n, gsize(1)))), cap_(MAX(n, gsize(1))),
      end_(n) {
  if (n) memcpy(buf_.get(), head, n);
}

guint32 CaptureReader::u32(const guint8 *p) const {
  guint32 v = raw32(p);
  return swapped_ ? GUINT32_SWAP_LE_BE(v) : v;
}

guint16 CaptureReader::u16(const guint8 *p) const {
  guint16 v;
  memcpy(&v, p, 2);
  return swapped_ ? GUINT16_SWAP_LE_BE(v) : v;
}

bool CaptureReader::need(gsize n) {
  if (end_ - pos_ >= n) return true;
  // Move what is left to the front, then read behind it.
  // Room for n at least, and for a good read behind what is left; the
  // octets are not cleared, only written over.
  gsize want = MAX(n, MIN(gsize(256 * 1024), end_ - pos_ + gsize(64 * 1024)));
  // With 6 octets left in a buffer of 4096, need(16) wants 6 + 65536 = 65542 and the buffer is
  // replaced. Doubling stops at 256 KiB; beyond that only n itself makes it larger.
  if (cap_ < want) {
    want = MAX(want, MIN(2 * cap_, gsize(256 * 1024)));
    auto bigger = std::make_unique_for_overwrite<guint8[]>(want);
    if (end_ > pos_) memcpy(bigger.get(), buf_.get() + pos_, end_ - pos_);
    buf_ = std::move(bigger);
    cap_ = want;
  } else if (pos_ && end_ > pos_) {
    memmove(buf_.get(), buf_.get() + pos_, end_ - pos_);
  }
  // end_ is still measured from the old pos_, so it must shrink before pos_ is cleared.
  end_ -= pos_;
  pos_ = 0;
  // A read may give fewer octets than asked for, hence the loop. An error counts as the end of the
  // file, and eof_ keeps read_ from being called again after either.
  while (end_ < n && !eof_) {
    gssize r = read_(buf_.get() + end_, cap_ - end_);
    if (r <= 0) {
      eof_ = true;
      break;
    }
    end_ += gsize(r);
  }
  return end_ - pos_ >= n;
}

bool CaptureReader::is_capture(const guint8 *head, gsize n) {
  if (n < 4) return false;
  guint32 m = raw32(head);
  // The section header's type reads the same either way round.
  for (guint32 magic : {kPcapMicro, kPcapNano})
    if (m == GUINT32_TO_LE(magic) || m == GUINT32_TO_BE(magic)) return true;
  return m == kSectionHeader;
}

CaptureReader::Result CaptureReader::fail(std::string *error, std::string text) {
  // Makes each later next() return kEnd, so an error is reported once.
  failed_ = true;
  *error = std::move(text);
  return kError;
}

CaptureReader::Result CaptureReader::next(CapturedPacket *p, std::string *error) {
  if (failed_) return kEnd;
  if (!started_) {
    started_ = true;
    if (!need(4)) return fail(error, "no capture header: the file is shorter than 4 octets");
    guint32 magic = raw32(buf_.get());
    if (magic == kSectionHeader) {
      pcapng_ = true;
    } else {
      if (!need(24)) return fail(error, "the pcap file header is cut short (24 octets needed)");
      // Any magic not in host order is first taken as swapped and judged after the swap:
      // 0xd4c3b2a1 turns into kPcapMicro, while garbage matches neither value and is refused
      // below.
      swapped_ = magic != kPcapMicro && magic != kPcapNano;
      guint32 m = u32(buf_.get());
      if (m != kPcapMicro && m != kPcapNano) return fail(error, "not a pcap or pcapng file");
      // Scales a record's fraction: 2 s and 500000 in a microsecond file give 2000000000 + 500000
      // * 1000 = 2500000000 ns.
      tick_ns_ = m == kPcapNano ? 1 : 1000;
      link_type_ = u32(buf_.get() + 20) & 0x0fffffff;
      pos_ += 24;
      offset_ += 24;
    }
  }
  if (!pcapng_) return pcap_record(p, error);
  // kPacket with got still false means a block was consumed that held no frame, such as an
  // interface description.
  for (;;) {
    bool got = false;
    Result r = pcapng_block(p, error, &got);
    if (r != kPacket || got) return r;
  }
}

CaptureReader::Result CaptureReader::pcap_record(CapturedPacket *p, std::string *error) {
  if (!need(16)) {
    // Ending exactly between two records is a normal end; 1 to 15 octets left over are an error.
    if (end_ == pos_) return kEnd;
    return fail(error, "frame " + std::to_string(frame_ + 1) + ": its record header is cut short at octet " +
                           std::to_string(offset_));
  }
  const guint8 *h = buf_.get() + pos_;
  // Copied out before the second need(), which may leave h dangling.
  guint32 sec = u32(h), frac = u32(h + 4), caplen = u32(h + 8), origlen = u32(h + 12);
  if (caplen > kMaxRecord)
    return fail(error, "frame " + std::to_string(frame_ + 1) + ": a record length of " + std::to_string(caplen) +
                           " octets, more than a capture holds: the rest of the file is not read");
  if (!need(16 + gsize(caplen)))
    return fail(error, "frame " + std::to_string(frame_ + 1) + ": its record is cut short by the end of the file");
  *p = {++frame_, guint64(sec) * 1000000000 + guint64(frac) * tick_ns_, link_type_, origlen,
        buf_.get() + pos_ + 16, caplen};
  pos_ += 16 + caplen;
  offset_ += 16 + caplen;
  return kPacket;
}

CaptureReader::Result CaptureReader::pcapng_block(CapturedPacket *p, std::string *error, bool *got) {
  // 12 octets are the smallest block, and also reach the byte-order magic at h + 8.
  if (!need(12)) {
    if (end_ == pos_) return kEnd;
    return fail(error, "a block header is cut short at octet " + std::to_string(offset_));
  }
  const guint8 *h = buf_.get() + pos_;
  guint32 type = raw32(h);
  if (type == kSectionHeader) {
    // Each section names its own byte order.
    guint32 bom = raw32(h + 8);
    if (bom == kByteOrderMagic)
      swapped_ = false;
    else if (bom == GUINT32_SWAP_LE_BE(kByteOrderMagic))
      swapped_ = true;
    else
      return fail(error, "a section header without its byte-order magic at octet " + std::to_string(offset_));
    // Interface numbers start again from 0 in each section.
    interfaces_.clear();
  } else {
    type = u32(h);
  }
  // Read only now, as a section header may just have changed swapped_.
  guint32 len = u32(h + 4);
  std::string where = " at octet " + std::to_string(offset_);
  if (len < 12 || len % 4) return fail(error, "a block length of " + std::to_string(len) + where);
  if (len > kMaxRecord + 64)
    return fail(error, "a block length of " + std::to_string(len) +
                           " octets, more than a capture holds: the rest of the file is not read" + where);
  if (!need(len)) return fail(error, "a block cut short by the end of the file" + where);
  // need(len) may have moved the block, so h is taken anew.
  h = buf_.get() + pos_;
  const guint8 *body = h + 8;
  gsize body_len = len - 12;
  auto done = [&] {
    pos_ += len;
    offset_ += len;
  };
  if (type == kInterfaceBlock) {
    if (body_len < 8) return fail(error, "an interface block cut short" + where);
    Interface itf{u16(body), 1000000};
    // Options: if_tsresol (9) gives the clock's ticks per second.
    for (gsize o = 8; o + 4 <= body_len;) {
      guint16 code = u16(body + o), olen = u16(body + o + 2);
      if (code == 0 || o + 4 + olen > body_len) break;
      if (code == 9 && olen >= 1) {
        guint8 r = body[o + 4];
        guint64 ticks = 1;
        // The top bit chooses powers of two: 9 gives 10^9, 0x8a gives 2^10 = 1024. The bound stops
        // the product before it overflows: 10^18 is multiplied once more, 10^19 is not.
        for (int i = 0; i < (r & 0x7f) && ticks < G_MAXUINT64 / 10; i++) ticks *= (r & 0x80) ? 2 : 10;
        if ((r & 0x7f) <= 30) itf.ticks_per_s = ticks;
      }
      // Values are padded to four octets: one of length 1 takes 4 + 4 = 8.
      o += 4 + ((olen + 3u) & ~3u);
    }
    // A frame that names an interface dropped here fails later as not described.
    if (interfaces_.size() < kMaxInterfaces) interfaces_.push_back(itf);
    done();
    return kPacket;
  }
  if (type != kEnhancedPacketBlock && type != kSimplePacketBlock && type != kOldPacketBlock) {
    done();
    return kPacket;
  }
  guint32 itf = 0, hi = 0, lo = 0, caplen, origlen;
  gsize data_at;
  if (type == kSimplePacketBlock) {
    if (body_len < 4) return fail(error, "a packet block cut short" + where);
    origlen = u32(body);
    // This block has no captured length, so padding and a cut are told from the body: 5 octets in
    // a room of 8 give 5, 1500 in a room of 96 give 96. It has no time or interface number either,
    // so both stay 0.
    caplen = MIN(origlen, guint32(body_len - 4));
    data_at = 4;
  } else {
    if (body_len < 20) return fail(error, "a packet block cut short" + where);
    // The old block's interface number is 16 bits wide; the fields read after it lie at the same
    // offsets in both kinds.
    itf = type == kOldPacketBlock ? u16(body) : u32(body);
    hi = u32(body + 4);
    lo = u32(body + 8);
    caplen = u32(body + 12);
    origlen = u32(body + 16);
    data_at = 20;
    if (caplen > body_len - 20) return fail(error, "a packet's length runs past its block" + where);
  }
  frame_++;
  if (itf >= interfaces_.size())
    return fail(error, "frame " + std::to_string(frame_) + ": interface " + std::to_string(itf) +
                           " is not described before it" + where);
  const Interface &i = interfaces_[itf];
  guint64 ticks = guint64(hi) << 32 | lo;
  // Below 10^9 ticks per second, whole seconds and the remainder are scaled apart, so that the
  // remainder's product stays under 10^18: 2500000 ticks at 1000000 give 2 * 10^9 + 500000 * 10^9
  // / 1000000 = 2500000000.
  guint64 ns = i.ticks_per_s >= 1000000000 ? ticks / (i.ticks_per_s / 1000000000)
                                            : ticks / i.ticks_per_s * 1000000000 +
                                                  ticks % i.ticks_per_s * 1000000000 / i.ticks_per_s;
  *p = {frame_, ns, i.link_type, origlen, body + data_at, caplen};
  // Only moves the positions, so p->data stays valid on return.
  done();
  *got = true;
  return kPacket;
}
