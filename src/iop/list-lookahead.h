/* A walk over a long profile list is a chain of dependent loads: the cell,
 * then its record, then the record's strings and key. Once a list is larger
 * than the caches, each of them waits for memory in turn, and a walk over
 * 100,000 profiles cost several times as much per profile as one over
 * 1,000. The look-ahead runs a few cells in front of the walk and asks for
 * those blocks early, so that the waits overlap; it only reads, and what it
 * reads is never changed before the walk itself reaches it. */
#ifndef IOP_LIST_LOOKAHEAD_H
#define IOP_LIST_LOOKAHEAD_H

#include "iop/iop-profiles.h"

namespace iop {

inline void prefetch(const void *p) {
  if (p) __builtin_prefetch(p);
}

class ProfileLookahead {
 public:
  // Called once for each profile the walk visits, with its cell, before the
  // visit. A short list fits the caches: the look-ahead starts only once the
  // walk has visited kStartAfter profiles, so that it costs nothing there.
  void step(GSList *at) {
    if (G_LIKELY(started_)) {
      if (records_) records_ = ask_record(records_);
      if (fields_) fields_ = ask_fields(fields_);
      if (keys_) keys_ = ask_key_octets(keys_);
      return;
    }
    if (++visited_ < kStartAfter) return;
    started_ = true;
    records_ = fields_ = keys_ = at;
    for (int i = 0; i < kRecords && records_; i++) records_ = ask_record(records_);
    for (int i = 0; i < kFields && fields_; i++) fields_ = ask_fields(fields_);
    for (int i = 0; i < kKeys && keys_; i++) keys_ = ask_key_octets(keys_);
  }

 private:
  // How far ahead of the walk each level runs: a record is asked for first,
  // its fields when it has had time to arrive, a key's octets last.
  static constexpr int kRecords = 8;
  static constexpr int kFields = 4;
  static constexpr int kKeys = 2;
  static constexpr int kStartAfter = 32;

  static GSList *ask_record(GSList *l) {
    prefetch(l->data);
    return l->next;
  }

  static GSList *ask_fields(GSList *l) {
    auto *p = static_cast<const IOP_Profile_rec *>(l->data);
    if (p->tag == IOP_TAG_INTERNET_IOP) {
      auto *r = reinterpret_cast<const IOP_TAG_INTERNET_IOP_rec *>(p);
      prefetch(r->host);
      prefetch(r->object_key);
      prefetch(r->components);
    } else if (p->tag == IOP_TAG_GENERIC_IOP) {
      auto *r = reinterpret_cast<const IOP_TAG_GENERIC_IOP_rec *>(p);
      prefetch(r->protocol_name);
      prefetch(r->host);
      prefetch(r->service);
      prefetch(r->components);
    } else if (p->tag == IOP_TAG_BRENK_SPECIFIC) {
      auto *r = reinterpret_cast<const IOP_TAG_BRENK_SPECIFIC_rec *>(p);
      prefetch(r->socket_path);
      prefetch(r->object_key);
    } else if (p->tag == IOP_TAG_MULTIPLE_COMPONENTS) {
      prefetch(reinterpret_cast<const IOP_TAG_MULTIPLE_COMPONENTS_rec *>(p)->components);
    } else {
      prefetch(reinterpret_cast<const IOP_UnknownProfile_rec *>(p)->profile_data._buffer);
    }
    return l->next;
  }

  static GSList *ask_key_octets(GSList *l) {
    auto *p = static_cast<const IOP_Profile_rec *>(l->data);
    const IOP_ObjectKey *key = nullptr;
    if (p->tag == IOP_TAG_INTERNET_IOP)
      key = reinterpret_cast<const IOP_TAG_INTERNET_IOP_rec *>(p)->object_key;
    else if (p->tag == IOP_TAG_BRENK_SPECIFIC)
      key = reinterpret_cast<const IOP_TAG_BRENK_SPECIFIC_rec *>(p)->object_key;
    if (key) prefetch(key->_buffer);
    return l->next;
  }

  GSList *records_ = nullptr;
  GSList *fields_ = nullptr;
  GSList *keys_ = nullptr;
  int visited_ = 0;
  bool started_ = false;
};

}  // namespace iop

#endif
