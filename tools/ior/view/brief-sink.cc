/*
 * Turns the decode events of one reference into a head line and a line per profile, appended to
 * out_. The open keys are kept in path_, and level() reads from its depth and names what an event
 * belongs to, so begin and end calls must pair up. The text, wire and number events all go through
 * value(), which stores what is shown in line_, component_ or mechanism_. Closing a mechanism adds
 * its words to mechanisms_, closing a component folds those into parts_, and closing a profile
 * writes the line.
 */
#include "view/brief-sink.h"

#include "common/text-escape.h"
#include "iop/iop-profiles.h"
#include "wire/tags.h"

namespace ior::view {

namespace {

// The components whose few words say what they are without their name.
bool speaks_for_itself(guint32 tag) {
  return tag == wire::kTagOrbType || tag == IOP_TAG_CODE_SETS || tag == IOP_TAG_SSL_SEC_TRANS ||
         tag == IOP_TAG_GENERIC_SSL_SEC_TRANS || tag == wire::kTagAlternateIiopAddress ||
         tag == IOP_TAG_COMPLETE_OBJECT_KEY;
}

// A tag as the full view heads it: its name, or its number in decimal and
// hex when no table names it.
std::string tag_text(guint32 tag, const char *name) {
  if (name) return name;
  char buf[48];
  g_snprintf(buf, sizeof buf, "tag %u (0x%08x) unknown", tag, tag);
  return buf;
}

void add_word(std::string &to, std::string_view word) {
  // An absent word leaves no stray space, so a mechanism without addresses is just its transport.
  if (word.empty()) return;
  if (!to.empty()) to.push_back(' ');
  to.append(word);
}

}  // namespace

void BriefSink::said(Component &c, std::string words) {
  // Replaces whatever words were gathered before, and decoded makes end_element leave out the
  // tag's name.
  c.words = std::move(words);
  c.decoded = true;
}

BriefSink::Level BriefSink::level() const {
  // Elements are "" in path_, so a component is {"profiles", "", "components", ""}: the even
  // places hold array names and the depth tells the level.
  if (path_.empty()) return Level::kRoot;
  if (path_.size() == 2 && path_[0] == "profiles") return Level::kProfile;
  if (path_.size() == 4 && path_[0] == "profiles" && path_[2] == "components") return Level::kComponent;
  if (path_.size() == 6 && path_[0] == "profiles" && path_[2] == "components" && path_[4] == "mechanisms")
    return Level::kMechanism;
  return Level::kOther;
}

void BriefSink::begin_element() {
  path_.emplace_back();
  // Starts afresh, or a mechanism without addresses or requirements would show those of the one
  // before it.
  if (level() == Level::kMechanism) mechanism_ = Mechanism();
}

// A mechanism's words: "TLS host:port" (its transport by the tag's name
// where it is another, "no transport" for TAG_NULL_TAG), and what it
// requires.
void BriefSink::mechanism_value(std::string_view key, const std::string &shown) {
  // Depth 7 is the transport_mech object inside a mechanism's element.
  if (path_.size() == 7 && path_[6] == "transport_mech" && key == "tag_name") {
    if (shown == "TAG_TLS_SEC_TRANS")
      mechanism_.transport = "TLS";
    else if (shown == "TAG_SECIOP_SEC_TRANS")
      mechanism_.transport = "SECIOP";
    else if (shown == "TAG_NULL_TAG")
      mechanism_.transport = "no transport";
    else
      mechanism_.transport = shown;
  } else if (path_.size() == 7 && path_[6] == "transport_mech" && key == "note") {
    // The tag_name event comes before the note, so this lands after the transport's name.
    add_word(mechanism_.transport, "(does not parse)");
  } else if (path_.size() == 9 && path_[7] == "addresses" && key == "address") {
    // Depth 9 is one element of the transport's addresses array; several addresses end up
    // separated by spaces.
    add_word(mechanism_.addresses, shown);
  }
}

void BriefSink::begin_array(std::string_view key, std::string_view, gsize count) {
  // Tested before the push, while path_ is still empty. The type_id, byte order and nil flag must
  // have come by now, since the head line is written here.
  if (level() == Level::kRoot && key == "profiles") {
    out_->append("type_id: ").append(type_id_);
    out_->append(" (").append(byte_order_).append("-endian, ");
    if (nil_)
      out_->append("nil reference)\n");
    else
      out_->append(std::to_string(count)).append(count == 1 ? " profile)\n" : " profiles)\n");
  }
  path_.emplace_back(key);
}

void BriefSink::begin_tagged_element(guint32 tag, const char *tag_name) {
  path_.emplace_back();
  // The element is pushed first, so level() already speaks of the one being opened.
  if (level() == Level::kProfile) {
    profile_tag_ = tag;
    line_ = tag == IOP_TAG_INTERNET_IOP ? "IIOP" : tag_text(tag, tag_name);
    parts_.clear();
  } else if (level() == Level::kComponent) {
    component_ = Component();
    component_.tag = tag;
    component_.tag_name = tag_name;
    mechanisms_.clear();
  }
}

void BriefSink::end_element() {
  // Taken before the pop, which would make level() name the enclosing array.
  Level at = level();
  path_.pop_back();
  if (at == Level::kProfile) {
    // The index is never reset, so numbering runs on for the sink's lifetime.
    out_->append("  profile ").append(std::to_string(profile_index_++)).append(": ").append(line_);
    for (const std::string &p : parts_) out_->append("; ").append(p);
    out_->push_back('\n');
  } else if (at == Level::kMechanism) {
    Mechanism &m = mechanism_;
    std::string words = m.transport;
    add_word(words, m.addresses);
    if (!m.required.empty()) add_word(words, "(requires " + m.required + ")");
    mechanisms_.push_back(std::move(words));
  } else if (at == Level::kComponent) {
    Component &c = component_;
    std::string part;
    // A component that did not parse has no char_set and falls through to its tag's name and
    // "(does not parse)".
    if (c.tag == IOP_TAG_CODE_SETS && !c.char_set.empty()) {
      part = "char " + c.char_set + ", wchar " + c.wchar_set;
    } else if (c.tag == wire::kTagCsiSecMechList && !c.broken) {
      // Two mechanisms give "CSIv2 TLS a:1, TLS b:2"; an empty list gives "CSIv2" alone.
      part = "CSIv2";
      for (gsize i = 0; i < mechanisms_.size(); i++) part.append(i ? ", " : " ").append(mechanisms_[i]);
    } else if (c.decoded) {
      part = c.words;
    } else {
      part = tag_text(c.tag, c.tag_name);
      add_word(part, c.words);
    }
    parts_.push_back(std::move(part));
  }
}

void BriefSink::value(std::string_view key, const std::string &shown) {
  Level at = level();
  if (at == Level::kRoot) {
    if (key == "type_id") type_id_ = shown;
    if (key == "byte_order") byte_order_ = shown;
    return;
  }
  if (at == Level::kProfile) {
    // An IIOP profile's address says its host and port.
    if (profile_tag_ == IOP_TAG_INTERNET_IOP && (key == "host" || key == "port")) return;
    // Named because a bare number after the address would not say which port it is.
    if (key == "ip6_port")
      add_word(line_, "ip6_port " + shown);
    else if (key == "hex")
      add_word(line_, std::to_string(shown.size() / 2) + " octets");
    else
      add_word(line_, shown);
    return;
  }
  if (at == Level::kComponent) {
    Component &c = component_;
    if (c.tag == IOP_TAG_SSL_SEC_TRANS && key == "port") {
      said(c, "SSL port " + shown);
      // emit_component sends target_requires ahead of the port, so required is already filled in.
      if (!c.required.empty()) add_word(c.words, "(requires " + c.required + ")");
    } else if (c.tag == wire::kTagOmniorbPersistentId && key == "hex") {
      said(c, "persistent id " + shown);
    } else if (c.tag == wire::kTagJavaCodebase && key == "codebase") {
      said(c, "codebase " + shown);
    } else if (c.tag == IOP_TAG_GENERIC_SSL_SEC_TRANS && key == "service") {
      said(c, "SSL " + shown);
    } else if (c.tag == wire::kTagAlternateIiopAddress && key == "address") {
      said(c, "alternate " + shown);
    } else if (key == "note") {
      add_word(c.words, "(does not parse)");
      c.broken = true;
    } else if (!speaks_for_itself(c.tag) && (key == "host" || key == "socket_path" || key == "service")) {
      // A Unix transport's host and socket path gather here; decoded stays false, so the tag's
      // name precedes them.
      add_word(c.words, shown);
    }
    return;
  }
  if (at == Level::kMechanism || (at == Level::kOther && component_.tag == wire::kTagCsiSecMechList)) {
    mechanism_value(key, shown);
    return;
  }
  // A key, in a profile or a component; a native code set's name, or its
  // number where the table has none.
  bool in_key = path_.back() == "object_key" && key == "text";
  // Depth 3 is an object_key directly in a profile, depth 5 one inside a component.
  if (in_key && path_.size() == 3) add_word(line_, "key " + shown);
  if (in_key && path_.size() == 5) said(component_, "key " + shown);
  if (path_.size() == 6 && path_[2] == "components" && path_[5] == "native" && (key == "code_set" || key == "name")) {
    std::string &set = path_[4] == "char" ? component_.char_set : component_.wchar_set;
    // The number comes first and the name then replaces it: 0x00010001 becomes ISO-8859-1, while
    // "unknown" leaves the number standing.
    if (key == "code_set" || shown != "unknown") set = shown;
  }
}

void BriefSink::text(std::string_view key, std::string_view v) { value(key, std::string(v)); }

void BriefSink::wire(std::string_view key, const guint8 *data, gsize len, Style style) {
  // Addresses come as kPlain and so stay without quotes, unlike keys and strings.
  value(key, style == Style::kPlain ? text_escape(data, len)
             : style == Style::kKey ? octets_quoted(data, len)
                                    : text_quoted(data, len));
}

void BriefSink::number(std::string_view key, gint64 v) { value(key, std::to_string(v)); }

void BriefSink::named(std::string_view key, std::string_view v, std::initializer_list<Name> names,
                      std::string_view unnamed) {
  if (level() != Level::kComponent || key != "orb_type") return;
  // The product where the registry names one, else the vendor.
  const char *name = nullptr;
  // The first name present wins, so the caller's order, product before vendor, decides. With
  // neither, the id is followed by the unnamed text, "unregistered".
  for (const Name &n : names)
    if (!name && n.second) name = n.second;
  said(component_, "ORB " + (name ? std::string(name) : std::string(v) + " " + std::string(unnamed)));
}

// Dropped, so a policies component that parsed shows only its tag's name.
void BriefSink::named_number(std::string_view, gint64, std::string_view, const char *, std::string_view) {}

// What a target requires: an SSL component's, a CSIv2 mechanism's.
void BriefSink::bits(std::string_view key, gint64, const char *const *names, gsize count) {
  // With no bits named, required stays empty and no "(requires ...)" is written.
  if (key != "target_requires" || count == 0) return;
  std::string shown;
  names_joined(shown, names, count);
  if (level() == Level::kComponent && component_.tag == IOP_TAG_SSL_SEC_TRANS) component_.required = shown;
  // The transport, as_context and sas_context send target_requires too, but one level deeper, so
  // only the mechanism's own is kept.
  if (level() == Level::kMechanism) mechanism_.required = shown;
}

}  // namespace ior::view
