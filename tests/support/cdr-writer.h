/* A CDR writer of its own for crafted references: any byte order, any
 * length, any count, whether or not the octets behind it are there. The
 * module's writer only writes well-formed references in the host's order,
 * so the suites' wire fixtures and the fuzz seeds are built with this one.
 * Header-only, so that the fuzz harnesses need no test library. */
#ifndef TESTS_SUPPORT_CDR_WRITER_H
#define TESTS_SUPPORT_CDR_WRITER_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace iop_fuzz {

using Bytes = std::vector<uint8_t>;

class Cdr {
 public:
  // A message body (origin at its first octet), or with encaps = true an
  // encapsulation whose byte-order octet is written first.
  explicit Cdr(bool little_endian, bool encaps = false) : le_(little_endian) {
    if (encaps) out_.push_back(le_ ? 1 : 0);
  }

  bool little_endian() const { return le_; }
  const Bytes &bytes() const { return out_; }
  size_t size() const { return out_.size(); }

  Cdr &align(size_t n) {
    while (out_.size() % n) out_.push_back(0);
    return *this;
  }
  Cdr &octet(uint8_t v) {
    out_.push_back(v);
    return *this;
  }
  Cdr &octets(const Bytes &b) {
    out_.insert(out_.end(), b.begin(), b.end());
    return *this;
  }
  Cdr &ushort(uint16_t v) {
    align(2);
    return put(v, 2);
  }
  Cdr &ulong(uint32_t v) {
    align(4);
    return put(v, 4);
  }
  // A CDR string with its NUL; the length counts it.
  Cdr &string(const std::string &s) {
    ulong(uint32_t(s.size() + 1));
    out_.insert(out_.end(), s.begin(), s.end());
    out_.push_back(0);
    return *this;
  }
  Cdr &sequence(const Bytes &b) {
    ulong(uint32_t(b.size()));
    return octets(b);
  }
  // An encapsulation: its length, then what the nested writer holds.
  Cdr &encaps(const Cdr &inner) { return sequence(inner.bytes()); }

 private:
  bool le_;
  Bytes out_;

  Cdr &put(uint32_t v, int n) {
    for (int i = 0; i < n; i++) out_.push_back(uint8_t(le_ ? v >> (8 * i) : v >> (8 * (n - 1 - i))));
    return *this;
  }
};

// Common bodies, in the byte order of the writer they are given.
inline Cdr iiop_body(bool le, uint8_t minor, const std::string &host, uint16_t port, const Bytes &key) {
  Cdr b(le, true);
  b.octet(1).octet(minor).string(host).ushort(port).sequence(key);
  return b;
}

// A reference as an encapsulation: the type id, the profile count (the
// profiles' own unless one is given) and each profile's tag and body.
inline Cdr ior_encaps(bool le, const std::string &type_id, const std::vector<std::pair<uint32_t, Cdr>> &profiles,
                      uint32_t count = ~0u) {
  Cdr c(le, true);
  c.string(type_id).ulong(count == ~0u ? uint32_t(profiles.size()) : count);
  for (const auto &[tag, body] : profiles) c.ulong(tag).encaps(body);
  return c;
}

inline Cdr code_sets_body(bool le, uint32_t n_char_conv = 0) {
  Cdr b(le, true);
  b.ulong(0x05010001).ulong(n_char_conv);
  for (uint32_t i = 0; i < n_char_conv; i++) b.ulong(0x00010001);
  b.ulong(0x00010109).ulong(0);
  return b;
}

}  // namespace iop_fuzz

#endif
