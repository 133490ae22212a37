/*
 * Converts fixture text to octets and back, and moves octets in and out of the library's buffers
 * and keys. A test writes its message as hex text, hex() parses it, recv_buffer() hands it to a
 * reader, and to_hex() makes results comparable as strings. Failures here are recorded with
 * non-fatal checks, so a helper still returns after bad input.
 */
#include "support/octets.h"

#include <cstring>

#include <gtest/gtest.h>

#include "platform/objref.h"

Octets hex(const char *text) {
  Octets out;
  // Holds the first digit of a pair until its partner arrives; -1 means none is pending. For "3f",
  // hi becomes 3 and the octet is 3 << 4 | 15 = 63.
  int hi = -1;
  for (const char *p = text; *p; p++) {
    if (g_ascii_isspace(*p)) continue;
    int v = g_ascii_xdigit_value(*p);
    if (v < 0) {
      ADD_FAILURE() << "bad hex digit in fixture: " << *p;
      return out;
    }
    if (hi < 0) {
      hi = v;
    } else {
      out.push_back(guint8(hi << 4 | v));
      hi = -1;
    }
  }
  if (hi >= 0) ADD_FAILURE() << "odd number of hex digits in fixture";
  return out;
}

std::string to_hex(const guint8 *data, gsize n) {
  static const char kHex[] = "0123456789abcdef";
  std::string s;
  for (gsize i = 0; i < n; i++) {
    s += kHex[data[i] >> 4];
    s += kHex[data[i] & 15];
  }
  return s;
}

std::string to_hex(const Octets &o) { return to_hex(o.data(), o.size()); }

Octets octets_of(const SendBuffer *buf) {
  GBytes *bytes = giop_send_buffer_to_bytes(buf);
  gsize n;
  auto *p = static_cast<const guint8 *>(g_bytes_get_data(bytes, &n));
  // The copy must be taken before the unref, which may free p's memory.
  Octets out(p, p + n);
  g_bytes_unref(bytes);
  return out;
}

RecvBuffer *recv_buffer(const Octets &body, bool little_endian) {
  return giop_recv_buffer_new(body.data(), body.size(), little_endian);
}

IOP_ObjectKey *make_key(const Octets &octets) {
  auto *key = static_cast<IOP_ObjectKey *>(Brenk_small_alloc(TC_CORBA_sequence_CORBA_octet));
  key->_maximum = key->_length = guint32(octets.size());
  key->_buffer = static_cast<guint8 *>(Brenk_small_allocbuf(TC_CORBA_sequence_CORBA_octet, key->_length));
  key->_release = TRUE;
  // An empty vector may give a null data(), which memcpy must not get.
  if (!octets.empty()) memcpy(key->_buffer, octets.data(), octets.size());
  return key;
}

Octets reference_file_octets(const std::string &path) {
  gchar *text = nullptr;
  EXPECT_TRUE(g_file_get_contents(path.c_str(), &text, nullptr, nullptr)) << path;
  GBytes *b = text ? Brenk_string_to_octets(g_strstrip(text), nullptr) : nullptr;
  g_free(text);
  EXPECT_NE(b, nullptr) << path;
  Octets out;
  if (b) {
    gsize n;
    auto *p = static_cast<const guint8 *>(g_bytes_get_data(b, &n));
    out.assign(p, p + n);
    g_bytes_unref(b);
  }
  return out;
}
