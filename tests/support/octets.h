/* Octet fixtures for wire tests. */
#ifndef TESTS_SUPPORT_OCTETS_H
#define TESTS_SUPPORT_OCTETS_H

#include <string>
#include <vector>

#include <glib.h>

#include "iop/iop-profiles.h"

using Octets = std::vector<guint8>;

// "01 02 0a" or "01020a": white space ignored; aborts the test on a bad digit.
Octets hex(const char *text);
std::string to_hex(const Octets &o);
std::string to_hex(const guint8 *data, gsize n);

// The octets placed in a send buffer.
Octets octets_of(const SendBuffer *buf);

// A message body of exactly these octets in the given byte order (an exact
// size copy, so the sanitizers see any read past its end).
RecvBuffer *recv_buffer(const Octets &body, bool little_endian);

// A key holding these octets, from the ORB core's allocator.
IOP_ObjectKey *make_key(const Octets &octets);

// The octets of the stringified reference a file holds (white space around
// it ignored); none, and a failed expectation, where it does not read.
Octets reference_file_octets(const std::string &path);

#endif
