/* The terse rendering of the decode view (`ior decode --brief`): a head
 * line for the reference, then one line per profile holding its kind,
 * version, address and key, and a few words for each component (the ORB
 * type by its name, the native code sets by theirs, an SSL port and what
 * it requires, a CSIv2 mechanism's TLS addresses):
 *
 *   type_id: "IDL:Echo:1.0" (little-endian, 1 profile)
 *     profile 0: IIOP 1.2 orb.example:2809 key "echo"; ORB omniORB; char ISO-8859-1, wchar UTF-16
 *
 * It takes the same events as the full view (view/ref-view.h), written
 * with Readings::kNone, and keeps what it shows of them, so the two cannot
 * disagree; text off the wire is escaped and quoted as in the full view. */
#ifndef IOR_VIEW_BRIEF_SINK_H
#define IOR_VIEW_BRIEF_SINK_H

#include <string>
#include <vector>

#include "common/out-buffer.h"
#include "view/sink.h"

namespace ior::view {

class BriefSink final : public Sink {
 public:
  explicit BriefSink(OutBuffer *out) : out_(out) {}

  void begin_object(std::string_view key) override { path_.emplace_back(key); }
  void end_object() override { path_.pop_back(); }
  void begin_array(std::string_view key, std::string_view element, gsize count) override;
  void end_array() override { path_.pop_back(); }
  void begin_element() override;
  void begin_tagged_element(guint32 tag, const char *tag_name) override;
  void end_element() override;
  void text(std::string_view key, std::string_view value) override;
  using Sink::wire;
  void wire(std::string_view key, const guint8 *data, gsize len, Style style = Style::kQuoted) override;
  void number(std::string_view key, gint64 v) override;
  void named(std::string_view key, std::string_view value, std::initializer_list<Name> names,
             std::string_view unnamed) override;
  void named_number(std::string_view key, gint64 value, std::string_view name_key, const char *name,
                    std::string_view unnamed) override;
  void bits(std::string_view key, gint64 value, const char *const *names, gsize count) override;
  void boolean(std::string_view, bool) override {}
  void flag(std::string_view key, std::string_view) override { nil_ = nil_ || (level() == Level::kRoot && key == "nil"); }

 private:
  // Where an event falls: a member of the profile, of one of its
  // components, or deeper (the names on the way there in path_).
  enum class Level { kRoot, kProfile, kComponent, kMechanism, kOther };
  Level level() const;
  // Takes what a CSIv2 mechanism says of its transport, deeper in it.
  void mechanism_value(std::string_view key, const std::string &shown);
  // Takes a scalar of the profile or component being written, its value
  // already as shown.
  void value(std::string_view key, const std::string &shown);

  struct Component {
    guint32 tag = 0;
    const char *tag_name = nullptr;
    std::string words, char_set, wchar_set;
    std::string required;  // an SSL component's target_requires, by name
    bool decoded = false;  // words say all of it: no name before them
    bool broken = false;   // its contents do not parse
  };
  // A CSIv2 mechanism: its transport and its addresses, and what it
  // requires.
  struct Mechanism {
    std::string transport, addresses, required;
  };
  std::vector<std::string> mechanisms_;
  // The words of a component that speaks for itself (an SSL port, an ORB).
  static void said(Component &c, std::string words);
  OutBuffer *out_;
  std::vector<std::string> path_;  // keys of the open objects and arrays, "" for an element
  std::string type_id_, byte_order_;
  bool nil_ = false;
  guint32 profile_tag_ = 0;
  gsize profile_index_ = 0;
  std::string line_;               // the profile's line so far
  std::vector<std::string> parts_;  // what its components add, one part each
  Component component_;
  Mechanism mechanism_;
};

}  // namespace ior::view

#endif
