/* The inputs of a command, read as a stream of references: literal
 * references on the command line, files of one reference a line (blank
 * lines and '#' comments skipped) and standard input. Lines are read by
 * length, so a NUL inside one is found and refused at its column. Memory
 * stays bounded by kMaxLine: a longer line is refused without being held,
 * and its rest skipped up to kMaxSkip, past which the input is given up.
 * An input whose first block holds a NUL and other control characters is
 * binary data (a program, an archive, an image): one error says so, and
 * nothing of it is read. */
#ifndef IOR_INPUT_STREAM_H
#define IOR_INPUT_STREAM_H

#include <memory>
#include <optional>
#include <string>

#include <glib.h>

constexpr gsize kMaxLine = 1024 * 1024;
// A bad line (overlong or with a NUL) is skipped to its newline for at most
// this many octets; then the input is taken to have no more lines (a device
// such as /dev/zero, a binary file) and the rest of it is not read.
constexpr gsize kMaxSkip = 16 * kMaxLine;

class InputStream {
 public:
  // One input as given on the command line: "IOR:...", "corbaloc:..." or
  // "corbaname:..." is a reference, "-" standard input, anything else a file.
  explicit InputStream(const char *arg);
  ~InputStream();
  InputStream(const InputStream &) = delete;
  InputStream &operator=(const InputStream &) = delete;

  enum Result { kReference, kError, kEnd, kName };
  // The next reference, with its label ("refs.txt:12", or the argument
  // shortened). kError: *error (IOR_INPUT_ERROR) says why: a file that
  // cannot be read, an overlong line, a NUL in a line; the stream goes on
  // with the next line if there is one. An error at a place in a line has
  // it in the label as FILE:LINE:COLUMN ("refs.txt:12:7"; a literal
  // argument is line 1), the column counted in octets from 1.
  Result next(std::string *text, std::string *label, GError **error);
  // The next reference's octets (see ior_text_octets): kError also when
  // the text is not a well-formed reference, labelled with the place of
  // its first wrong character (see ior_text_check), and when it is the
  // first line of a reference folded over lines (the next line goes on in
  // hex digits, as far as the stream can tell without waiting for it).
  // kName: the text is a corbaname: URL (text() holds it), for the caller
  // to resolve through the naming service; *octets is NULL.
  Result next_octets(GBytes **octets, std::string *label, GError **error);
  // The text of the last reference.
  const std::string &text() const { return text_; }

  // The kinds of address (net/address-kind.h) of the naming service that
  // handed out the last reference, set by the caller that resolved it;
  // unset for any other reference. What connects to a reference the
  // network handed out reaches no nearer than that service.
  std::optional<guint> named_by;

  // TRUE when the stream yielded nothing but its end, which it then says on
  // stderr: "FILE:1:1: empty input" for an input without a single octet,
  // "no reference in it" for one of blank lines and comments.
  bool report_if_empty() const;

  // The input as named in messages.
  const std::string &name() const { return name_; }
  // A reference given as the argument itself, not a file or stdin.
  bool literal() const { return literal_; }

 private:
  // What is wrong with a line; the first fault in it wins.
  enum class Fault { kNone, kNul, kTooLong };
  Result next_item(std::string *text, std::string *label, GError **error);
  bool open(std::string *label, GError **error);
  bool fill();
  bool binary(gsize *line, gsize *column) const;
  bool next_line_goes_on_in_hex();
  bool read_line(std::string *line, Fault *fault, gsize *column);
  std::string position(gsize column) const;  // FILE:LINE:COLUMN of the current line

  std::string arg_, name_;
  // The line being read and the text of the last reference: their room
  // kept from one line to the next.
  std::string line_, text_;
  int fd_ = -1;
  std::unique_ptr<char[]> block_;
  gsize pos_ = 0, end_ = 0;  // the unread part of block_
  int read_errno_ = 0;       // set when a read failed
  bool endless_ = false;     // a bad line ran past kMaxSkip
  bool any_octets_ = false;  // the input held at least one octet
  bool literal_ = false, done_ = false, opened_ = false, sniffed_ = false;
  bool regular_ = false;  // a regular file: reading ahead never waits
  bool at_end_ = false;   // a read gave the end of the input
  guint64 line_no_ = 0;
  guint64 yielded_ = 0;  // references and errors
};

// Whether a command-line INPUT names a file, or standard input ("-"),
// rather than being a reference itself.
bool input_names_file(const char *arg);

// A literal reference shortened for messages: its head and "...".
std::string short_label(const char *text);

#endif
