/* Stringified references and URLs anywhere in text: "IOR:" (in any case)
 * and the hex digits behind it, corbaloc: and corbaname: URLs, found in
 * each line wherever they stand (after a timestamp, in quotes, in XML or
 * JSON). A reference wrapped over lines is joined where that is safe:
 * the lines behind it go on with hex digits, after the same quote prefix
 * ("> ") or after indentation only, and the joined text reads whole. The
 * scanner finds the runs; a judge from above (the walk) says whether each
 * reads whole, and records it. */
#ifndef IOR_INPUT_TEXT_SCAN_H
#define IOR_INPUT_TEXT_SCAN_H

#include <functional>
#include <string>
#include <string_view>

#include <glib.h>

enum class RunKind : guint8 { kIor, kCorbaloc, kCorbaname };

struct TextRun {
  gsize start, end;  // [start, end) of the text searched
  RunKind kind;
};

// The first run in text[from, n): FALSE when there is none. An "IOR:" run
// holds eight hex digits at least (a mere "IOR: see below" is no
// candidate) and ends at the first octet that is not one; a URL ends at white space, a quote, '<' or '>', less
// the punctuation that ends a sentence.
bool ior_find_run(const char *text, gsize n, gsize from, TextRun *run);

enum class RunVerdict : guint8 { kWhole, kCut, kRefused };

// Where a run is: 1-based line and octet column of its first character,
// and the line and column just behind its last.
struct TextPlace {
  guint64 line;
  gsize column;
  guint64 end_line;
  gsize end_column;
};

class TextScanner {
 public:
  // judge(kind, text, place, final) reads the run and says what it is. It
  // records a run that reads whole, and, when final, one that does not:
  // a run that is not final may be tried again joined with the lines
  // behind it, and is judged finally (as first found) only if no join
  // reads whole.
  using Judge = std::function<RunVerdict(RunKind, std::string_view, const TextPlace &, bool final)>;

  explicit TextScanner(Judge judge) : judge_(std::move(judge)) {}

  // Text as it comes, in pieces of any size; finish() at its end.
  void feed(const char *data, gsize n);
  void finish();

  // A file may be scanned in pieces, each from a line's start by a scanner
  // of its own. Behind its piece's end, a scanner is given the text that
  // follows only as far as a run cut at that end goes on in it: the run
  // is joined or judged as cut, and nothing else there is searched (the
  // next piece's scanner does that). TRUE while the run still waits for
  // more; finish() at the file's end.
  bool settle(const char *data, gsize n);
  bool pending() const { return pending_; }
  // The lines fed so far, the last one ended.
  guint64 lines() const { return line_no_; }

  // A line is searched in pieces of this many octets at most: a run that
  // reaches past one is judged as it stands there.
  static constexpr gsize kMaxPiece = 4 * 1024 * 1024;
  // A wrapped reference is joined over this many octets at most.
  static constexpr gsize kMaxJoined = 4 * 1024 * 1024;

 private:
  void line(std::string_view text, bool whole_line);
  // How far the line went on with the pending run: 0 when it did not.
  gsize continue_pending(std::string_view text);
  void drop_pending();

  Judge judge_;
  std::string line_;
  guint64 line_no_ = 0;
  gsize column_base_ = 0;  // octets of the line before the piece held
  // A run that reached the end of its line and was cut there: the text so
  // far (joined), the quote prefix of its line, the run as first found.
  bool pending_ = false;
  bool settling_ = false;
  std::string joined_;
  std::string prefix_;
  gsize first_len_ = 0;
  TextPlace first_place_{};
  TextPlace joined_place_{};
};

#endif
