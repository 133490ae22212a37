// Arbitrary octets through the structural scan of `ior scan`: every
// reference it finds must be one the walk reads whole and the module's
// reader accepts, lie inside the octets, and follow the one before it
// without overlapping; the first octet chooses an alignment origin (or
// none) and how many octets the scan is told to look at.
#include "finding.h"
#include "iop/iop-profiles.h"
#include "wire/struct-scan.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  iop_fuzz::install_finding_handler();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  guint8 mode = data[0];
  data++;
  size--;
  std::optional<gsize> origin;
  if (mode & 8) origin = mode & 7;
  gsize limit = (mode & 0x10) ? size / 2 : size;
  ior::wire::StructScanner scanner(origin);
  gsize last_end = 0;
  scanner.scan(data, size, 0, limit, [&](ior::wire::StructVerdict v, const ior::wire::StructRef &r) {
    if (v != ior::wire::StructVerdict::kFound) return;
    if (r.offset < last_end || r.offset >= limit || r.offset + r.length > size) iop_fuzz::finding("a reference out of place");
    if (r.encaps_len != r.length + 4 || !r.tree->ok()) iop_fuzz::finding("a reference the walk does not read whole");
    last_end = r.offset + r.length;
    RecvBuffer *buf = giop_recv_buffer_new_encapsulation(r.encaps, r.encaps_len);
    GSList *list = nullptr;
    char *id = nullptr;
    // The type id points into the buffer's octets.
    gboolean failed = Brenk_demarshal_IOR(nullptr, buf, &id, &list);
    giop_recv_buffer_unuse(buf);
    if (failed) iop_fuzz::finding("a reference the module's reader refuses");
    IOP_delete_profiles(nullptr, &list);
  });
  return 0;
}
