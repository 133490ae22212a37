#include "iop/iop-profiles.h"

#include <atomic>
#include <cstring>

#include "iop/iop-assert.h"
#include "iop/iop-internal.h"
#include "iop/once.h"
#include "iop/services/absent-string.h"

using iop::or_empty;

IOP_TAG_MULTIPLE_COMPONENTS_rec *IOP_get_mci(GSList *profiles) {
  for (GSList *l = profiles; l; l = l->next) {
    auto *p = static_cast<IOP_Profile_rec *>(l->data);
    if (p->tag == IOP_TAG_MULTIPLE_COMPONENTS) return reinterpret_cast<IOP_TAG_MULTIPLE_COMPONENTS_rec *>(p);
  }
  return nullptr;
}

namespace {
// The warning goes out on the first comparison of two multiple-components
// profiles.
iop::Once no_multiple_components_support;

// Whether a list holds a multiple-components profile matters only to two
// generic profiles, and the ORB compares two references profile by profile:
// looked up for each pair, it made comparing two references of n profiles
// cost n squared (minutes for a hostile peer's 100,000). A short list is
// walked at each call, at a cost bounded by kShortList; for a longer one
// the last two answers are remembered per thread, keyed on the list's head
// cell and its first profile, so that a comparison of two whole references
// walks each list once. Lists are made by the module and released through
// it, and nothing changes their cells in between, so a remembered answer
// is the one IOP_get_mci gives, until a list is released: its head cell may
// come back from the allocator as the head of another list, so every
// release voids what is remembered.
constexpr int kShortList = 16;

// Profile lists released since anything was first remembered, process-wide.
// Counted only once something is: a process that never compares long lists
// of generic profiles pays nothing at release. A release of a list that a
// comparison remembered comes after that comparison (callers serialise all
// use of a list), so it sees remembering set and counts.
std::atomic<bool> remembering{false};
std::atomic<guint64> lists_released{0};

struct MciMemo {
  struct Entry {
    GSList *list = nullptr;
    gpointer first = nullptr;
    guint64 released = 0;
    IOP_TAG_MULTIPLE_COMPONENTS_rec *mci = nullptr;
  };
  Entry entries[2];
  int recent = 0;

  IOP_TAG_MULTIPLE_COMPONENTS_rec *lookup(GSList *list) {
    GSList *l = list;
    for (int i = 0; l && i < kShortList; l = l->next, i++) {
      auto *p = static_cast<IOP_Profile_rec *>(l->data);
      if (p->tag == IOP_TAG_MULTIPLE_COMPONENTS) return reinterpret_cast<IOP_TAG_MULTIPLE_COMPONENTS_rec *>(p);
    }
    if (!l) return nullptr;
    if (!remembering.load(std::memory_order_relaxed)) remembering.store(true, std::memory_order_relaxed);
    const guint64 released = lists_released.load(std::memory_order_relaxed);
    for (int i = 0; i < 2; i++) {
      const Entry &e = entries[i];
      if (e.list == list && e.first == list->data && e.released == released) {
        recent = i;
        return e.mci;
      }
    }
    recent ^= 1;  // the entry not used last makes room
    entries[recent] = {list, list->data, released, IOP_get_mci(l)};
    return entries[recent].mci;
  }
};
thread_local MciMemo mci_memo;

bool same(const char *a, const char *b) { return strcmp(or_empty(a), or_empty(b)) == 0; }
}  // namespace

void IOP_profile_lists_released(void) {
  if (remembering.load(std::memory_order_relaxed)) lists_released.fetch_add(1, std::memory_order_relaxed);
}

// The multiple-components look-up has no effect but its answer, which only
// the generic-profile rule uses: it is made there, and remembered.
gboolean IOP_profile_equal(CORBA_Object obj1, CORBA_Object obj2, gconstpointer profile1, gconstpointer profile2) {
  auto *p1 = static_cast<const IOP_Profile_rec *>(profile1);
  auto *p2 = static_cast<const IOP_Profile_rec *>(profile2);
  if (p1->tag != p2->tag) return FALSE;

  if (p1->tag == IOP_TAG_MULTIPLE_COMPONENTS) {
    if (no_multiple_components_support.first())
      g_log(nullptr, G_LOG_LEVEL_WARNING, "IOP_profile_equal: no multiple components support");
    return FALSE;
  }
  if (p1->tag == IOP_TAG_INTERNET_IOP) {
    auto *iiop1 = static_cast<const IOP_TAG_INTERNET_IOP_rec *>(profile1);
    auto *iiop2 = static_cast<const IOP_TAG_INTERNET_IOP_rec *>(profile2);
    IOP_ASSERT(!iiop1->object_key && !iiop2->object_key);
    if (iiop1->port != iiop2->port) return FALSE;
    return same(iiop1->host, iiop2->host);
  }
  if (p1->tag == IOP_TAG_GENERIC_IOP) {
    auto *giop1 = static_cast<const IOP_TAG_GENERIC_IOP_rec *>(profile1);
    auto *giop2 = static_cast<const IOP_TAG_GENERIC_IOP_rec *>(profile2);
    if (!mci_memo.lookup(obj1->profile_list) && !mci_memo.lookup(obj2->profile_list)) return FALSE;
    return same(giop1->service, giop2->service) && same(giop1->host, giop2->host) &&
           same(giop1->protocol_name, giop2->protocol_name);
  }
  if (p1->tag == IOP_TAG_BRENK_SPECIFIC) {
    auto *os1 = static_cast<const IOP_TAG_BRENK_SPECIFIC_rec *>(profile1);
    auto *os2 = static_cast<const IOP_TAG_BRENK_SPECIFIC_rec *>(profile2);
    IOP_ASSERT(!os1->object_key && !os2->object_key);
    if (os1->ip6_port != os2->ip6_port) return FALSE;
    return same(os1->socket_path, os2->socket_path);
  }
  g_log(nullptr, G_LOG_LEVEL_WARNING, "No IOP_Profile_match for component");
  return FALSE;
}

// Every step is an XOR: the result does not depend on the order profiles
// are folded in, and folding one twice undoes it.
void IOP_profile_hash(gconstpointer profile, guint32 *hash) {
  auto *p = static_cast<const IOP_Profile_rec *>(profile);
  *hash ^= p->tag;
  if (p->tag == IOP_TAG_MULTIPLE_COMPONENTS) {
    *hash ^= g_slist_length(static_cast<const IOP_TAG_MULTIPLE_COMPONENTS_rec *>(profile)->components);
  } else if (p->tag == IOP_TAG_INTERNET_IOP) {
    auto *iiop = static_cast<const IOP_TAG_INTERNET_IOP_rec *>(profile);
    *hash ^= g_str_hash(or_empty(iiop->host));
    *hash ^= iiop->port;
  } else if (p->tag == IOP_TAG_GENERIC_IOP) {
    auto *giop = static_cast<const IOP_TAG_GENERIC_IOP_rec *>(profile);
    *hash ^= g_str_hash(or_empty(giop->protocol_name));
    *hash ^= g_str_hash(or_empty(giop->host));
    *hash ^= g_str_hash(or_empty(giop->service));
  } else if (p->tag == IOP_TAG_BRENK_SPECIFIC) {
    *hash ^= g_str_hash(or_empty(static_cast<const IOP_TAG_BRENK_SPECIFIC_rec *>(profile)->socket_path));
  } else {
    auto *u = static_cast<const IOP_UnknownProfile_rec *>(profile);
    *hash ^= IOP_mem_hash(u->profile_data._buffer, u->profile_data._length);
  }
}
