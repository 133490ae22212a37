/*
 * Makes the text of a found reference and writes it in the chosen mode. ScanFormat::make builds a
 * ScanFind from the octets and their tree without looking at other finds; ScanOutput::found then
 * counts it, tells repeats by its key, and writes it, drops it or folds it. Since folding and the
 * totals depend on what came before, finish() is called once, after the last find.
 */
#include "commands/scan-output.h"

#include <cstdio>

#include "common/report.h"
#include "common/text-escape.h"
#include "ref/decoded.h"
#include "view/component-view.h"
#include "view/json-sink.h"
#include "view/ref-view.h"
#include "wire/names.h"

namespace {

using ior::wire::Field;
using ior::wire::kNoNode;

// The first profile's address: "host:port" of an IIOP profile, "host
// service" of a generic one, else the profile's tag name.
std::string first_address(const ior::wire::Tree &t) {
  guint32 profiles = t.child(0, Field::kProfiles);
  if (profiles == kNoNode || t[profiles].first_child == kNoNode) return "no address";
  guint32 p = t[profiles].first_child;
  guint32 host = t.child(p, Field::kHost);
  // The value of a profile's node is its tag, which names a profile that has no host to show.
  if (host == kNoNode) return profile_tag_name(guint32(t[p].value));
  std::string h = text_escape(t.text(host).c_str());
  guint32 port = t.child(p, Field::kPort);
  if (port != kNoNode) return ior::view::address_text(h, guint16(t[port].value));
  guint32 service = t.child(p, Field::kService);
  return service != kNoNode ? h + " " + text_escape(t.text(service).c_str()) : h;
}

gsize profile_count(const ior::wire::Tree &t) {
  guint32 profiles = t.child(0, Field::kProfiles);
  gsize n = 0;
  for (guint32 c : ior::wire::children(t, profiles))
    if (t[c].field == Field::kProfile) n++;
  return n;
}

// "TYPE-ID at ADDRESS, N profiles".
std::string summary(const ior::wire::Tree &tree) {
  guint32 id = tree.child(0, Field::kTypeId);
  gsize n = profile_count(tree);
  std::string type_id = id == kNoNode ? "" : text_escape(tree.text(id).c_str());
  // With neither a type id nor a profile the reference is nil, and the line reads "(nil) at no
  // address, 0 profiles".
  return (!type_id.empty() ? type_id : n ? std::string("(no type id)") : std::string("(nil)")) + " at " + first_address(tree) + ", " +
         std::to_string(n) + (n == 1 ? " profile" : " profiles");
}

}  // namespace

// The key decides what counts as the same reference. Octets are compared as octets, so the case of
// the hex digits makes no difference, while a URL is compared as text and is distinct from an IOR
// that holds the same octets.
ScanFind ScanFormat::make(const ScanPlace &place, const guint8 *encaps, gsize len, const ior::wire::Tree &tree,
                          std::string_view url) {
  ScanFind find;
  find.url = !url.empty();
  find.key = find.url ? std::string(url) : std::string(reinterpret_cast<const char *>(encaps), len);
  out_.clear();
  switch (mode_) {
    case ScanMode::kLines:
      // A place with context takes two lines, the summary indented under it; one without puts the
      // label and the summary on a single line.
      if (!place.context.empty())
        out_.append(place.label).append(": ").append(place.context).push_back('\n');
      out_.append(place.context.empty() ? place.label + ": " : std::string("  ")).append(summary(tree)).push_back('\n');
      break;
    // The text stays empty: found() writes the line from the key, and only for a key it has not
    // seen.
    case ScanMode::kIor:
      break;
    case ScanMode::kJson: {
      DecodedRef ref;
      GBytes *octets = g_bytes_new(encaps, len);
      GError *error = nullptr;
      gboolean ok = ior_decode_octets(octets, &ref, &error, ior::wire::Detail::kSummary);
      g_bytes_unref(octets);
      if (!ok) {
        // The walk read it whole; the module's reader agrees on every
        // reference (fuzz/walk-fuzz.cc), so this is a fault of the tool.
        ior::report_error(place.label, error);
        g_error_free(error);
        // The find goes back with its key but no text, so it is still counted while no JSON line
        // is written for it.
        return find;
      }
      ior::view::JsonSink json(&out_);
      json.begin();
      for (const PlaceField &f : place.fields)
        if (f.is_number)
          json.number(f.key, f.number);
        else
          json.wire(f.key, f.text);
      if (!url.empty()) json.wire("url", std::string(url));
      ior::view::emit_ref(ref, json, ior::view::Readings::kInPlace);
      json.number("schema", ior::view::kJsonSchema);
      json.end();
      out_.push_back('\n');
      break;
    }
    // Returns before the buffer is copied: the summary goes without a label or newline, because
    // finish() adds the count and the first and last labels around it.
    case ScanMode::kUnique:
      find.label = place.label;
      find.text = summary(tree);
      return find;
  }
  find.text.assign(out_.data(), out_.size());
  return find;
}

void ScanOutput::write(const ior::OutBuffer &out) {
  // A failed write is found and said once, at the end of the run
  // (common/output.h).
  fwrite(out.data(), 1, out.size(), stdout);
}

void ScanOutput::found(ScanFind &&find) {
  references_++;
  // Has to come before the kUnique case, which moves the key out of the find.
  bool fresh = seen_.insert(find.key).second;
  switch (mode_) {
    case ScanMode::kIor:
      if (!fresh) return;
      out_.clear();
      if (find.url) {
        out_.append(find.key);
      } else {
        out_.append("IOR:");
        // Each octet takes two hex digits, so a key of 100 octets needs room for 200 characters.
        char *to = out_.room(2 * find.key.size());
        out_.wrote(hex_write(to, reinterpret_cast<const guint8 *>(find.key.data()), find.key.size()));
      }
      out_.push_back('\n');
      write(out_);
      return;
    case ScanMode::kUnique: {
      // The index maps a key to its position in folded_, so the entries keep the order in which
      // they were first met. The count starts at 0 because the lines below add this find to new
      // and old entries alike.
      auto [at, added] = fold_index_.try_emplace(std::move(find.key), folded_.size());
      if (added) folded_.push_back({find.label, find.label, std::move(find.text), 0});
      Folded &f = folded_[at->second];
      f.count++;
      f.last = std::move(find.label);
      return;
    }
    default:
      fwrite(find.text.data(), 1, find.text.size(), stdout);
      return;
  }
}

void ScanOutput::cut(const std::string &label, const std::string &message) {
  cut_++;
  ior::report(ior::Grade::kWarning, label, "a reference cut short: " + message);
}

void ScanOutput::refused(const std::string &label, const std::string &message) {
  refused_++;
  // A binary file may hold many near misses: they are counted, and named
  // only when asked.
  if (ior::verbosity() == ior::Verbosity::kVerbose) ior::report(ior::Grade::kNote, label, "not a reference: " + message);
}

// folded_ is filled only in kUnique. Three finds of one key give "3x" and its summary, then the
// first and last labels; a single find shows only the first.
void ScanOutput::finish() {
  out_.clear();
  for (const Folded &f : folded_) {
    out_.append(std::to_string(f.count)).append("x ").append(f.line).append("\n  first ").append(f.first);
    if (f.count > 1) out_.append(", last ").append(f.last);
    out_.push_back('\n');
  }
  // The kIor and kJson outputs get no totals, so that they hold nothing but references, one to a
  // line.
  if (mode_ == ScanMode::kLines || mode_ == ScanMode::kUnique) {
    auto plural = [](gsize n, const char *one, const char *many) {
      return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    // references_ counts repeats and seen_ does not: three finds with two keys read "3 references
    // (2 distinct)".
    out_.append(plural(references_, "reference", "references"))
        .append(" (")
        .append(std::to_string(seen_.size()))
        .append(" distinct) in ")
        .append(plural(inputs_, "input", "inputs"))
        .append("; ")
        .append(plural(cut_, "cut", "cut"))
        .append(", ")
        .append(plural(refused_, "refused", "refused"))
        .append("\n");
  }
  write(out_);
}
