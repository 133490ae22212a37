#include "view/print-records.h"

#include "iop/iop-profiles.h"

namespace {

const char *version_name(GIOP_VersionIndex v) {
  static const char *const kNames[] = {"1.0", "1.1", "1.2"};
  return v < GIOP_NUM_VERSIONS ? kNames[v] : "?";
}

const char *or_absent(const char *s) { return s ? s : "(none)"; }

void print_components(GString *out, GSList *components) {
  for (GSList *l = components; l; l = l->next) {
    auto *c = static_cast<const IOP_Component_rec *>(l->data);
    if (c->tag == IOP_TAG_CODE_SETS) {
      g_string_append(out, "  component TAG_CODE_SETS\n");
    } else if (c->tag == IOP_TAG_COMPLETE_OBJECT_KEY) {
      g_string_append(out, "  component TAG_COMPLETE_OBJECT_KEY\n");
    } else if (c->tag == IOP_TAG_SSL_SEC_TRANS) {
      auto *ssl = reinterpret_cast<const IOP_TAG_SSL_SEC_TRANS_rec *>(c);
      g_string_append_printf(out, "  component TAG_SSL_SEC_TRANS target_supports=%u target_requires=%u port=%u\n",
                             ssl->target_supports, ssl->target_requires, guint(ssl->port));
    } else if (c->tag == IOP_TAG_GENERIC_SSL_SEC_TRANS) {
      g_string_append_printf(out, "  component TAG_GENERIC_SSL_SEC_TRANS service=%s\n",
                             or_absent(reinterpret_cast<const IOP_TAG_GENERIC_SSL_SEC_TRANS_rec *>(c)->service));
    } else {
      g_string_append_printf(out, "  component %u (unknown) %u octets\n", c->tag,
                             reinterpret_cast<const IOP_UnknownComponent_rec *>(c)->component_data._length);
    }
  }
}

}  // namespace

void print_profile_records(GString *out, GSList *profiles) {
  for (GSList *l = profiles; l; l = l->next) {
    auto *p = static_cast<const IOP_Profile_rec *>(l->data);
    if (p->tag == IOP_TAG_INTERNET_IOP) {
      auto *iiop = reinterpret_cast<const IOP_TAG_INTERNET_IOP_rec *>(p);
      g_string_append_printf(out, "profile TAG_INTERNET_IOP iiop_version=%s host=%s port=%u\n",
                             version_name(iiop->iiop_version), or_absent(iiop->host), guint(iiop->port));
      print_components(out, iiop->components);
    } else if (p->tag == IOP_TAG_MULTIPLE_COMPONENTS) {
      g_string_append(out, "profile TAG_MULTIPLE_COMPONENTS\n");
      print_components(out, reinterpret_cast<const IOP_TAG_MULTIPLE_COMPONENTS_rec *>(p)->components);
    } else if (p->tag == IOP_TAG_GENERIC_IOP) {
      auto *giop = reinterpret_cast<const IOP_TAG_GENERIC_IOP_rec *>(p);
      g_string_append_printf(out, "profile IOP_TAG_GENERIC_IOP iiop_version=%s protocol=%s host=%s service=%s\n",
                             version_name(giop->iiop_version), or_absent(giop->protocol_name), or_absent(giop->host),
                             or_absent(giop->service));
      print_components(out, giop->components);
    } else if (p->tag == IOP_TAG_BRENK_SPECIFIC) {
      auto *os = reinterpret_cast<const IOP_TAG_BRENK_SPECIFIC_rec *>(p);
      g_string_append_printf(out, "profile IOP_TAG_BRENK_SPECIFIC socket_path=%s ip6_port=%u\n",
                             or_absent(os->socket_path), guint(os->ip6_port));
    } else {
      g_string_append_printf(out, "profile %u (unknown) %u octets\n", p->tag,
                             reinterpret_cast<const IOP_UnknownProfile_rec *>(p)->profile_data._length);
    }
  }
}
