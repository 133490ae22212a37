/* `ior scan` over a network capture: packets read from pcap or pcapng,
 * TCP streams reassembled, GIOP messages framed, and the references in
 * each message judged and written with where they were. */
#ifndef IOR_SCAN_CAPTURE_H
#define IOR_SCAN_CAPTURE_H

#include <functional>
#include <string>

#include <glib.h>

#include "commands/scan-judge.h"

// Reads the capture whose first n octets are head, the rest from read
// (as read(2): 0 at the end, -1 on an error it has reported). FALSE when
// the capture could not be read to its end (said on stderr).
bool scan_capture(const std::string &name, const guint8 *head, gsize n, std::function<gssize(guint8 *, gsize)> read,
                  ScanJudge &judge);

#endif
