/* What `ior scan` writes of each reference it finds, as the options ask:
 * a line of its place and summary, its stringified form (each distinct
 * one once), a JSON object, or the references folded with their counts;
 * and the closing summary. Cut and refused candidates are said on stderr
 * through the reporter. */
#ifndef IOR_SCAN_OUTPUT_H
#define IOR_SCAN_OUTPUT_H

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glib.h>

#include "common/out-buffer.h"
#include "wire/tree.h"

// A field of a reference's place, for the JSON object: a text or a number.
struct PlaceField {
  const char *key;
  std::string text;
  gint64 number = 0;
  bool is_number = false;
};

// Where a reference was: the label the text output and the diagnostics
// show ("log.txt:3:17", "core@4096", "c.pcap:frame 9"), the fields of the
// JSON object, and what the line says before the reference (a capture's
// addresses and message).
struct ScanPlace {
  std::string label;
  std::string context;
  std::vector<PlaceField> fields;
};

enum class ScanMode { kLines, kIor, kJson, kUnique };

// What one reference adds to the output, made where it was found (on any
// thread) and taken, in order, by ScanOutput.
struct ScanFind {
  std::string key;    // what it is told apart by: its octets, or its URL
  bool url = false;
  std::string text;   // what it writes (--ior: made from key, when fresh)
  std::string label;  // --unique: its place
};

// Where a scan's outcomes go: the output itself, or an input's record
// kept until its turn (commands/scan-jobs.h).
class ScanSink {
 public:
  virtual ~ScanSink() = default;
  virtual void found(ScanFind &&find) = 0;
  // A candidate cut short or refused, with what the walk says.
  virtual void cut(const std::string &label, const std::string &message) = 0;
  virtual void refused(const std::string &label, const std::string &message) = 0;
  virtual void input_done() = 0;
  // What was given so far may be written now: the input waits for more.
  virtual void flush() {}
};

// The text of a reference read whole by the walk, as the mode writes it.
class ScanFormat {
 public:
  explicit ScanFormat(ScanMode mode) : mode_(mode) {}
  // Its encapsulation, the walk's tree of it, and the URL it was written
  // as (empty for octets).
  ScanFind make(const ScanPlace &place, const guint8 *encaps, gsize len, const ior::wire::Tree &tree,
                std::string_view url);

 private:
  ScanMode mode_;
  ior::OutBuffer out_;
};

class ScanOutput : public ScanSink {
 public:
  explicit ScanOutput(ScanMode mode) : mode_(mode) {}

  void found(ScanFind &&find) override;
  void cut(const std::string &label, const std::string &message) override;
  void refused(const std::string &label, const std::string &message) override;
  void input_done() override { inputs_++; }

  // The folded references (--unique) and the summary line.
  void finish();
  gsize references() const { return references_; }

 private:
  struct Folded {
    std::string first, last, line;
    gsize count = 0;
  };
  void write(const ior::OutBuffer &out);

  ScanMode mode_;
  ior::OutBuffer out_;
  // Distinct references by their octets (or URL text); in --unique mode
  // with their counts, in the order first found.
  std::unordered_set<std::string> seen_;
  std::unordered_map<std::string, gsize> fold_index_;
  std::vector<Folded> folded_;
  gsize references_ = 0, cut_ = 0, refused_ = 0, inputs_ = 0;
};

#endif
