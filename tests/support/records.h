/* Profile and component records built the way the ORB or a reader fills
 * them, for suites that hand records to the module rather than octets.
 * Every record is zeroed, holds its tag and owns what it points to, so the
 * module's release functions free it. */
#ifndef TESTS_SUPPORT_RECORDS_H
#define TESTS_SUPPORT_RECORDS_H

#include <glib.h>

#include <initializer_list>
#include <memory>

#include "iop/iop-profiles.h"
#include "support/octets.h"

// A record of type T, every field zero, holding its tag.
template <typename T>
T *record(guint32 tag) {
  T *rec = g_new0(T, 1);
  rec->tag = tag;
  return rec;
}

// A list of these items, in this order.
GSList *list_of(std::initializer_list<gpointer> items);

// A copy of the octets into the sequence (no buffer for none), with the
// release flag the readers leave unless told otherwise.
void set_octets(CORBA_sequence_CORBA_octet *seq, const Octets &octets, gboolean release = FALSE);

// --- components ---------------------------------------------------------------

IOP_Component_rec *ssl_component(guint32 supports, guint32 requires_, guint16 port);
IOP_Component_rec *generic_ssl_component(const char *service);
IOP_Component_rec *code_sets_component();
// A key of the component's own (none by default).
IOP_Component_rec *key_component(IOP_ObjectKey *key = nullptr);
IOP_Component_rec *unknown_component(guint32 tag, const Octets &octets, gboolean release = FALSE);

// --- profiles -----------------------------------------------------------------

IOP_Profile_rec *iiop_profile(const char *host, guint16 port, GIOP_VersionIndex version = GIOP_1_2,
                              IOP_ObjectKey *key = nullptr, GSList *components = nullptr);
IOP_Profile_rec *generic_profile(const char *protocol, const char *host, const char *service,
                                 GIOP_VersionIndex version = GIOP_1_2, GSList *components = nullptr);
IOP_Profile_rec *vendor_profile(const char *socket_path, guint16 ip6_port, IOP_ObjectKey *key = nullptr);
IOP_Profile_rec *multiple_components_profile(GSList *components);
IOP_Profile_rec *unknown_profile(guint32 tag, const Octets &octets, gboolean release = FALSE);

// The component appended to an IIOP profile's list; gives back the profile.
IOP_Profile_rec *with_component(IOP_Profile_rec *iiop, IOP_Component_rec *component);

// --- references ---------------------------------------------------------------

struct RefRelease {
  void operator()(CORBA_Object o) const { Brenk_Object_release(o); }
};
using Ref = std::unique_ptr<CORBA_Object_type, RefRelease>;

#endif
