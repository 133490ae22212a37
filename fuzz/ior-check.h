/* The checks a decoded reference must pass, shared by the IOR fuzz harness
 * and the suite that replays the fuzz corpus. Header-only, so that the
 * suites need nothing beyond the library.
 *
 * An input is one selector octet and the octets of a reference: selector
 * bits 0-1 name the setting the reference arrives in, 0 a big-endian message
 * body, 1 a little-endian one, 2 and 3 an encapsulation whose first octet is
 * its byte-order octet. Whatever decodes is harvested, compared with itself,
 * hashed, copied, described, written again and read back; the second read
 * must succeed and give equal records, and writing those gives the same
 * octets again. */
#ifndef IOP_FUZZ_IOR_CHECK_H
#define IOP_FUZZ_IOR_CHECK_H

#include <cstdio>
#include <cstring>
#include <string>

#include <glib.h>

#include "iop/iop-profiles.h"
#include "platform/objref.h"
#include "record-compare.h"

namespace iop_fuzz {

enum class Setting { kBigEndianBody, kLittleEndianBody, kEncapsulation };

inline Setting setting_of(guint8 selector) {
  switch (selector & 3) {
    case 0: return Setting::kBigEndianBody;
    case 1: return Setting::kLittleEndianBody;
    default: return Setting::kEncapsulation;
  }
}

// Criticals (a g_return_if_fail that failed) are findings; warnings are the
// module's normal reaction to odd input and are dropped, so that a run does
// not spend its time printing. Errors (the module's assertions) still end the
// process once the handler returns.
inline std::string &log_findings() {
  static std::string findings;
  return findings;
}

inline void log_handler(const gchar *, GLogLevelFlags level, const gchar *message, gpointer) {
  if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) {
    fprintf(stderr, "%s\n", message);
    log_findings() += message;
    log_findings() += '\n';
  }
}

inline void install_log_handler() {
  static bool done = false;
  if (done) return;
  done = true;
  g_log_set_default_handler(log_handler, nullptr);
}

inline RecvBuffer *recv_buffer_for(Setting setting, const guint8 *data, gsize size) {
  switch (setting) {
    case Setting::kBigEndianBody: return giop_recv_buffer_new(data, size, FALSE);
    case Setting::kLittleEndianBody: return giop_recv_buffer_new(data, size, TRUE);
    case Setting::kEncapsulation: return giop_recv_buffer_new_encapsulation(data, size);
  }
  return nullptr;
}

// Reads and checks one reference; "" when every property holds, else the
// first that does not. Everything allocated is released on every path, so a
// leak the sanitizers report is a finding too.
class IorCheck {
 public:
  std::string run(Setting setting, const guint8 *data, gsize size) {
    log_findings().clear();
    setting_ = setting;
    RecvBuffer *buf = recv_buffer_for(setting, data, size);
    if (!buf) return "";  // an empty encapsulation: nothing to read
    std::string result = decoded(buf);
    giop_recv_buffer_unuse(buf);
    if (result.empty() && !log_findings().empty()) result = "logged: " + log_findings();
    return result;
  }

 private:
  Setting setting_ = Setting::kBigEndianBody;
  std::string written_;
  bool keys_resized_ = false;


  std::string decoded(RecvBuffer *buf) {
    // Neither output may be written on failure or for the nil reference.
    static char id_unset;
    static GSList list_unset;
    char *type_id = &id_unset;
    GSList *profiles = &list_unset;
    guint8 *end = buf->read_end;
    gboolean failed = Brenk_demarshal_IOR(nullptr, buf, &type_id, &profiles);
    bool untouched = type_id == &id_unset && profiles == &list_unset;
    if (failed) return untouched ? "" : "a failed read wrote its outputs";
    if (untouched) return "";  // the nil reference
    if (type_id == &id_unset || profiles == &list_unset) return "a read wrote only one of its outputs";
    if (!type_id || type_id < reinterpret_cast<char *>(buf->storage) ||
        !memchr(type_id, 0, gsize(end - reinterpret_cast<guint8 *>(type_id))))
      return "the type id does not lie, terminated, in the buffer";

    CORBA_Object obj = Brenk_Object_new(nullptr, nullptr);
    obj->profile_list = profiles;
    keys_resized_ = iiop_key_lengths_differ(profiles);
    obj->object_key = IOP_profiles_sync_objkey(profiles);
    std::string result = services(obj);
    if (result.empty()) result = round_trip(obj, type_id);
    Brenk_Object_release(obj);
    return result;
  }

  static std::string services(CORBA_Object obj) {
    GSList *profiles = obj->profile_list;
    bool has_mci = IOP_get_mci_public(profiles);
    guint32 hash = 0;
    guint i = 0;
    for (GSList *l = profiles; l; l = l->next, i++) {
      auto *p = static_cast<const IOP_Profile_rec *>(l->data);
      bool expect = p->tag == IOP_TAG_INTERNET_IOP || p->tag == IOP_TAG_BRENK_SPECIFIC ||
                    (p->tag == IOP_TAG_GENERIC_IOP && has_mci);
      if (bool(IOP_profile_equal(obj, obj, p, p)) != expect)
        return "profile " + std::to_string(i) + " (tag " + std::to_string(p->tag) + ") compared with itself gives " +
               (expect ? "FALSE" : "TRUE");
      IOP_profile_hash(p, &hash);

      char *text = IOP_profile_dump(obj, p);
      if (!text) return "profile " + std::to_string(i) + " has no description";
      volatile gsize n = strlen(text);
      (void)n;
      g_free(text);

      GIOP_VersionIndex version = GIOP_NUM_VERSIONS;
      const char *proto = nullptr, *host = nullptr, *service = nullptr;
      gboolean ssl = TRUE;
      char portbuf[8];
      if (IOP_profile_get_info(obj, p, &version, &proto, &host, &service, &ssl, portbuf)) {
        if (!proto || !host || !service || version >= GIOP_NUM_VERSIONS)
          return "profile " + std::to_string(i) + " gives incomplete connection info";
        volatile gsize m = strlen(proto) + strlen(host) + strlen(service);
        (void)m;
      }
    }

    GSList *copy = IOP_profiles_copy(profiles);
    std::string result = compare_profiles(profiles, copy);
    if (!result.empty()) result = "copy differs: " + result;
    guint32 copy_hash = 0;
    for (GSList *l = copy; l; l = l->next) IOP_profile_hash(l->data, &copy_hash);
    if (result.empty() && copy_hash != hash) result = "the copy hashes differently";
    if (result.empty()) {
      CORBA_Object other = Brenk_Object_new(nullptr, nullptr);
      other->profile_list = copy;
      GSList *c = copy;
      for (GSList *l = profiles; l && result.empty(); l = l->next, c = c->next) {
        auto *p = static_cast<const IOP_Profile_rec *>(l->data);
        bool expect = p->tag == IOP_TAG_INTERNET_IOP || p->tag == IOP_TAG_BRENK_SPECIFIC ||
                      (p->tag == IOP_TAG_GENERIC_IOP && has_mci);
        if (bool(IOP_profile_equal(obj, other, p, c->data)) != expect)
          result = "a profile compared with its copy gives " + std::string(expect ? "FALSE" : "TRUE");
      }
      other->profile_list = nullptr;
      Brenk_Object_release(other);
    }
    IOP_delete_profiles(nullptr, &copy);
    return result;
  }

  // IOP_get_mci is internal; the harness sees only the public header.
  static bool IOP_get_mci_public(GSList *profiles) {
    for (GSList *l = profiles; l; l = l->next)
      if (static_cast<const IOP_Profile_rec *>(l->data)->tag == IOP_TAG_MULTIPLE_COMPONENTS) return true;
    return false;
  }

  // The head as the ORB's object-reference code writes it, then each
  // profile through the module's writer.
  std::string write(CORBA_Object obj, const char *type_id) const {
    SendBuffer *buf = giop_send_buffer_new();
    if (setting_ == Setting::kEncapsulation) giop_send_buffer_append(buf, &buf->header.flags, 1);
    Brenk_IOR_marshal(buf, obj, type_id);
    GBytes *bytes = giop_send_buffer_to_bytes(buf);
    giop_send_buffer_free(buf);
    gsize n;
    auto *p = static_cast<const char *>(g_bytes_get_data(bytes, &n));
    std::string out(p, n);
    g_bytes_unref(bytes);
    return out;
  }

  std::string round_trip(CORBA_Object obj, const char *type_id) {
    std::string octets = write(obj, type_id);
    auto *data = reinterpret_cast<const guint8 *>(octets.data());
    RecvBuffer *buf = setting_ == Setting::kEncapsulation
                          ? giop_recv_buffer_new_encapsulation(data, octets.size())
                          : giop_recv_buffer_new(data, octets.size(), G_BYTE_ORDER == G_LITTLE_ENDIAN);
    char *id2 = nullptr;
    GSList *list2 = nullptr;
    if (Brenk_demarshal_IOR(nullptr, buf, &id2, &list2)) {
      giop_recv_buffer_unuse(buf);
      return "what the writer wrote does not read back";
    }
    std::string result;
    if (!id2 || strcmp(id2, type_id) != 0) result = "the type id reads back as another";

    CORBA_Object obj2 = Brenk_Object_new(nullptr, nullptr);
    obj2->profile_list = list2;
    obj2->object_key = IOP_profiles_sync_objkey(list2);
    if (result.empty() && !keys_equal(obj->object_key, obj2->object_key))
      result = "the harvested key reads back as " + key_text(obj2->object_key) + ", not " + key_text(obj->object_key);
    if (result.empty()) {
      result = compare_profiles(obj->profile_list, list2, KeyRule{true, obj->object_key, keys_resized_});
      if (!result.empty()) result = "read back differs: " + result;
    }
    // The records read back write the same octets: nothing is lost or
    // gained at the second pass.
    if (result.empty() && write(obj2, id2) != octets) result = "the records read back write other octets";
    Brenk_Object_release(obj2);
    giop_recv_buffer_unuse(buf);
    return result;
  }
};

inline std::string check_ior(Setting setting, const guint8 *data, gsize size) {
  return IorCheck().run(setting, data, size);
}

// The harness input: the selector octet, then the reference.
inline std::string check_ior_input(const guint8 *data, gsize size) {
  if (size < 1) return "";
  return check_ior(setting_of(data[0]), data + 1, size - 1);
}

}  // namespace iop_fuzz

#endif
