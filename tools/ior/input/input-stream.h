/* The inputs of a command, read as a stream of references: literal
 * references on the command line, files of one reference a line (blank
 * lines and '#' comments skipped) and standard input. Memory stays bounded
 * by the longest line, and a line longer than kMaxLine is refused without
 * being held. */
#ifndef IOR_INPUT_STREAM_H
#define IOR_INPUT_STREAM_H

#include <cstdio>
#include <string>

#include <glib.h>

constexpr gsize kMaxLine = 1024 * 1024;

class InputStream {
 public:
  // One input as given on the command line: "IOR:..." or "corbaloc:..."
  // is a reference, "-" standard input, anything else a file.
  explicit InputStream(const char *arg);
  ~InputStream();
  InputStream(const InputStream &) = delete;
  InputStream &operator=(const InputStream &) = delete;

  enum Result { kReference, kError, kEnd };
  // The next reference, with its label ("refs.txt:12", or the argument
  // shortened). kError: *error says why (a file that cannot be read, an
  // overlong line); the stream goes on with the next line if there is one.
  Result next(std::string *text, std::string *label, GError **error);
  // The next reference's octets (see ior_text_octets): kError also when
  // the text is not a well-formed reference.
  Result next_octets(GBytes **octets, std::string *label, GError **error);

  // TRUE when the stream yielded nothing but its end, which it then says on
  // stderr ("no reference in it").
  bool report_if_empty() const;

  // The input as named in messages.
  const std::string &name() const { return name_; }

 private:
  Result next_item(std::string *text, std::string *label, GError **error);
  bool read_line(std::string *line, bool *too_long);

  std::string arg_, name_;
  FILE *file_ = nullptr;
  bool literal_ = false, done_ = false, opened_ = false;
  guint64 line_no_ = 0;
  guint64 yielded_ = 0;  // references and errors
};

// A literal reference shortened for messages: its head and "...".
std::string short_label(const char *text);

#endif
