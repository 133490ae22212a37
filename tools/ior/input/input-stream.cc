#include "input/input-stream.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/errors.h"
#include "common/number-text.h"
#include "common/report.h"
#include "common/text-escape.h"
#include "input/corbaname.h"
#include "input/text-octets.h"

namespace {

// Read with read(2), not stdio: a read returns what a pipe or terminal has,
// so a reference typed or piped in is answered as soon as its line ends.
constexpr gsize kBlock = 64 * 1024;

bool is_literal(const char *arg) {
  while (g_ascii_isspace(*arg)) arg++;
  return !*arg || g_ascii_strncasecmp(arg, "IOR:", 4) == 0 || g_ascii_strncasecmp(arg, "corbaloc:", 9) == 0 ||
         ior_is_corbaname(arg);
}

}  // namespace

bool input_names_file(const char *arg) { return !is_literal(arg); }

std::string short_label(const char *text) {
  constexpr gsize kShown = 24;
  gsize n = strlen(text);
  std::string head = text_escape(reinterpret_cast<const guint8 *>(text), MIN(n, kShown));
  return n > kShown ? head + "..." : head;
}

InputStream::InputStream(const char *arg) : arg_(arg) {
  if (strcmp(arg, "-") == 0) {
    name_ = "stdin";
  } else if (is_literal(arg)) {
    literal_ = true;
    const char *p = arg;
    while (g_ascii_isspace(*p)) p++;
    name_ = *p ? short_label(arg) : "(empty argument)";
  } else {
    name_ = text_escape(arg);
  }
}

InputStream::~InputStream() {
  if (fd_ > STDIN_FILENO) close(fd_);
}

bool InputStream::open(std::string *label, GError **error) {
  opened_ = true;
  fd_ = arg_ == "-" ? STDIN_FILENO : ::open(arg_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    int e = errno;
    done_ = true;
    *label = name_;
    gsize column;
    GError *fault = nullptr;
    if (e == ENOENT && !ior_text_check(arg_, &column, &fault) && fault->code != IOR_INPUT_ERROR_NOT_A_REFERENCE) {
      // A reference mistyped at its head ("IOR" without its colon) rather
      // than a file name.
      *label = name_ + ":1:" + std::to_string(column);
      g_set_error(error, IOR_INPUT_ERROR, IOR_INPUT_ERROR_SYNTAX, "%s, and no file of that name", fault->message);
    } else if (e == ENOENT) {
      g_set_error(error, IOR_INPUT_ERROR, IOR_INPUT_ERROR_NOT_A_REFERENCE,
                  "neither a reference (no \"IOR:\" or \"corbaloc:\" prefix) nor a file (%s)", g_strerror(e));
    } else {
      g_set_error(error, IOR_INPUT_ERROR, IOR_INPUT_ERROR_UNREADABLE, "cannot read: %s", g_strerror(e));
    }
    g_clear_error(&fault);
    return false;
  }
  // A command run without an input waits for one typed in: say so rather
  // than seem to hang.
  if (fd_ == STDIN_FILENO && isatty(STDIN_FILENO) && ior::verbosity() != ior::Verbosity::kQuiet)
    ior::report_plain("reading references from standard input, one a line; Ctrl-D ends it");
  block_ = std::make_unique<char[]>(kBlock);
  struct stat st;
  regular_ = fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
  return true;
}

// FALSE at the end of the input, or when a read failed (read_errno_ set).
bool InputStream::fill() {
  // A terminal gives its end (Ctrl-D) once, and waits again after it.
  if (at_end_) return false;
  for (;;) {
    // What is written so far goes out before a read that may wait: a
    // reference piped in is answered when its line ends, and output to a
    // file still goes in large blocks.
    fflush(stdout);
    ssize_t n = read(fd_, block_.get(), kBlock);
    if (n > 0) {
      any_octets_ = true;
      pos_ = 0;
      end_ = gsize(n);
      return true;
    }
    if (n == 0) {
      at_end_ = true;
      return false;
    }
    if (errno != EINTR) {
      read_errno_ = errno;
      return false;
    }
  }
}

// One line, without its newline, into *line; the last line of the input
// needs none. A bad line is not held: *fault says what is wrong with it
// and, for a NUL, *column (1-based) where. FALSE at the end of the input or
// on a read error. A bad line longer than kMaxSkip is not followed to its
// end: endless_ is set instead.
bool InputStream::read_line(std::string *line, Fault *fault, gsize *column) {
  line->clear();
  *fault = Fault::kNone;
  gsize length = 0;  // octets of the line so far, held or not
  bool any = false;
  for (;;) {
    if (pos_ == end_ && !fill()) return any && !read_errno_;
    any = true;
    const char *p = block_.get() + pos_;
    gsize avail = end_ - pos_;
    auto *nl = static_cast<const char *>(memchr(p, '\n', avail));
    gsize seg = nl ? gsize(nl - p) : avail;
    if (*fault == Fault::kNone) {
      auto *nul = static_cast<const char *>(memchr(p, '\0', seg));
      if (nul && length + gsize(nul - p) < kMaxLine) {
        *fault = Fault::kNul;
        *column = length + gsize(nul - p) + 1;
      } else if (length + seg > kMaxLine) {
        *fault = Fault::kTooLong;
      } else {
        line->append(p, seg);
      }
      if (*fault != Fault::kNone) {
        line->clear();
        line->shrink_to_fit();
      }
    }
    length += seg;
    pos_ += nl ? seg + 1 : seg;
    // By length, not by where the reads happened to end, so that a pipe
    // gives up where a file does.
    if (length > kMaxSkip) {
      endless_ = true;
      return true;
    }
    if (nl) return true;
  }
}

// Whether the first block read is binary data: a NUL, and some other
// control character that text does not hold (text holds tab, the line
// ends, form feeds and the escapes of coloured logs). A program or an
// archive holds both; a text file with a NUL in it (a log whose head was
// zeroed) holds NULs only, and its lines are read, each NUL refused at its
// column. *line and *column: where the first NUL is, from 1.
bool InputStream::binary(gsize *line, gsize *column) const {
  const char *p = block_.get() + pos_, *end = block_.get() + end_;
  auto *nul = static_cast<const char *>(memchr(p, '\0', gsize(end - p)));
  if (!nul) return false;
  bool other = false;
  for (const char *q = p; q < end && !other; q++) {
    auto c = guchar(*q);
    other = (c < 0x20 && c && !strchr("\t\n\v\f\r\x1b", c)) || c == 0x7f;
  }
  if (!other) return false;
  *line = 1;
  const char *line_start = p;
  for (const char *nl; (nl = static_cast<const char *>(memchr(line_start, '\n', gsize(nul - line_start))));) {
    ++*line;
    line_start = nl + 1;
  }
  *column = gsize(nul - line_start) + 1;
  return true;
}

std::string InputStream::position(gsize column) const {
  return name_ + ":" + std::to_string(literal_ ? 1 : line_no_) + ":" + std::to_string(column);
}

InputStream::Result InputStream::next(std::string *text, std::string *label, GError **error) {
  Result r = next_item(text, label, error);
  if (r != kEnd) yielded_++;
  return r;
}

// Whether the line after the one just read starts with hex digits, as the
// rest of a folded reference does: eight or more of them, alone on the
// line or sixteen in a row (after any indent a mail gave it). Only octets
// at hand are looked at, and those a regular file gives at once: a pipe or
// a terminal is never waited on for a line not yet sent.
bool InputStream::next_line_goes_on_in_hex() {
  constexpr gsize kEnough = 16, kLeast = 8, kIndent = 16;
  if (!block_) return false;
  if (pos_ == end_ && (!regular_ || !fill())) return false;
  if (end_ - pos_ < kIndent + kEnough + 1 && regular_ && !memchr(block_.get() + pos_, '\n', end_ - pos_)) {
    // The head of the next line at the end of the block: the rest of it.
    memmove(block_.get(), block_.get() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
    ssize_t n;
    while ((n = read(fd_, block_.get() + end_, kBlock - end_)) < 0 && errno == EINTR) {
    }
    if (n > 0) end_ += gsize(n);
  }
  const char *p = block_.get() + pos_, *end = block_.get() + end_;
  for (gsize indent = 0; p < end && (*p == ' ' || *p == '\t') && indent < kIndent; indent++) p++;
  gsize digits = 0;
  while (p < end && digits < kEnough && g_ascii_isxdigit(*p)) p++, digits++;
  return digits == kEnough || (digits >= kLeast && (p == end || g_ascii_isspace(*p)));
}

InputStream::Result InputStream::next_octets(GBytes **octets, std::string *label, GError **error) {
  std::string &text = text_;
  Result r = next(&text, label, error);
  *octets = nullptr;
  named_by.reset();
  if (r != kReference) return r;
  // The look at the next line first: it costs a few octets, the look at
  // this one a pass over it.
  if (!literal_ && next_line_goes_on_in_hex() && ior_text_is_hex_reference(text)) {
    g_set_error_literal(error, IOR_INPUT_ERROR, IOR_INPUT_ERROR_SYNTAX,
                        "the next line goes on in hex digits: a reference folded over lines must be joined into one");
    return kError;
  }
  // Most lines are "IOR:" and hex: read in one pass; the rest, and any
  // fault, by the checks that name it.
  if ((*octets = ior_hex_octets(text))) return kReference;
  gsize start = 0;
  while (start < text.size() && g_ascii_isspace(text[start])) start++;
  gsize column;
  if (ior_is_corbaname(text.c_str() + start)) {
    text.erase(0, start);
    while (!text.empty() && g_ascii_isspace(text.back())) text.pop_back();
    if (!ior_corbaname_check(text.c_str(), &column, error)) {
      *label = position(start + column);
      return kError;
    }
    return kName;
  }
  if (!ior_text_check(text, &column, error)) {
    *label = position(column);
    return kError;
  }
  *octets = ior_text_octets(text.c_str(), error);
  return *octets ? kReference : kError;
}

bool InputStream::report_if_empty() const {
  if (yielded_) return false;
  // Nothing at all is an empty input, at its first character; blank lines
  // and comments are an input without a reference.
  if (!literal_ && !any_octets_ && !read_errno_)
    ior::report(ior::Grade::kError, name_ + ":1:1", "empty input");
  else
    ior::report(ior::Grade::kError, name_, "no reference in it");
  return true;
}

InputStream::Result InputStream::next_item(std::string *text, std::string *label, GError **error) {
  if (done_) return kEnd;
  if (literal_) {
    done_ = true;
    *text = arg_;
    *label = name_;
    return kReference;
  }
  if (!opened_ && !open(label, error)) return kError;
  if (!sniffed_) {
    sniffed_ = true;
    gsize nul_line, nul_column;
    if (pos_ < end_ || fill()) {
      if (binary(&nul_line, &nul_column)) {
        done_ = true;
        *label = name_ + ":" + std::to_string(nul_line) + ":" + std::to_string(nul_column);
        g_set_error_literal(error, IOR_INPUT_ERROR, IOR_INPUT_ERROR_BINARY,
                            "binary data (a NUL character), not text: the input is not read");
        return kError;
      }
    }
  }
  if (endless_) {
    // The bad line that ran on was reported by the call before; now say
    // why nothing more of the input comes.
    done_ = true;
    *label = name_ + ":" + std::to_string(line_no_);
    g_set_error(error, IOR_INPUT_ERROR, IOR_INPUT_ERROR_LINE_TOO_LONG,
                "no end of line within %" G_GSIZE_FORMAT " characters: the rest of the input is not read", kMaxSkip);
    return kError;
  }
  std::string &line = line_;
  Fault fault;
  gsize column = 0;
  while (read_line(&line, &fault, &column)) {
    line_no_++;
    label->assign(name_).push_back(':');
    ior::append_decimal(*label, line_no_);
    if (fault == Fault::kNul) {
      *label = position(column);
      g_set_error_literal(error, IOR_INPUT_ERROR, IOR_INPUT_ERROR_NUL, "a NUL character");
      return kError;
    }
    if (fault == Fault::kTooLong) {
      *label = position(kMaxLine + 1);
      g_set_error(error, IOR_INPUT_ERROR, IOR_INPUT_ERROR_LINE_TOO_LONG,
                  "line longer than %" G_GSIZE_FORMAT " characters", kMaxLine);
      return kError;
    }
    gsize start = 0;
    while (start < line.size() && g_ascii_isspace(line[start])) start++;
    if (start == line.size() || line[start] == '#') continue;
    // The line's room goes to the caller, and the caller's to the next line.
    text->swap(line);
    return kReference;
  }
  done_ = true;
  if (read_errno_) {
    *label = name_;
    g_set_error(error, IOR_INPUT_ERROR, IOR_INPUT_ERROR_UNREADABLE, "cannot read: %s", g_strerror(read_errno_));
    return kError;
  }
  return kEnd;
}
