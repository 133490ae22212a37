#include "input/input-stream.h"

#include <cerrno>
#include <cstring>

#include "input/text-octets.h"
#include "common/text-escape.h"

namespace {

bool is_literal(const char *arg) {
  while (g_ascii_isspace(*arg)) arg++;
  return !*arg || g_ascii_strncasecmp(arg, "IOR:", 4) == 0 || g_ascii_strncasecmp(arg, "corbaloc:", 9) == 0;
}

}  // namespace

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
    name_ = *arg ? short_label(arg) : "(empty argument)";
  } else {
    name_ = text_escape(arg);
  }
}

InputStream::~InputStream() {
  if (file_ && file_ != stdin) fclose(file_);
}

// Reads up to the newline in blocks; past kMaxLine the rest of the line is
// read and dropped, so that a huge line costs no memory.
bool InputStream::read_line(std::string *line, bool *too_long) {
  line->clear();
  *too_long = false;
  char block[64 * 1024];
  bool any = false;
  while (fgets(block, sizeof block, file_)) {
    any = true;
    gsize n = strlen(block);
    bool eol = n > 0 && block[n - 1] == '\n';
    if (!*too_long) {
      if (line->size() + n > kMaxLine + 1) {
        *too_long = true;
        line->clear();
        line->shrink_to_fit();
      } else {
        line->append(block, n);
      }
    }
    if (eol) break;
  }
  return any;
}

InputStream::Result InputStream::next(std::string *text, std::string *label, GError **error) {
  Result r = next_item(text, label, error);
  if (r != kEnd) yielded_++;
  return r;
}

InputStream::Result InputStream::next_octets(GBytes **octets, std::string *label, GError **error) {
  std::string text;
  Result r = next(&text, label, error);
  *octets = nullptr;
  if (r != kReference) return r;
  *octets = ior_text_octets(text.c_str(), error);
  return *octets ? kReference : kError;
}

bool InputStream::report_if_empty() const {
  if (yielded_) return false;
  g_printerr("ior: %s: no reference in it\n", name_.c_str());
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
  if (!opened_) {
    opened_ = true;
    if (name_ == "stdin" && arg_ == "-") {
      file_ = stdin;
    } else {
      file_ = fopen(arg_.c_str(), "r");
      if (!file_) {
        int e = errno;
        done_ = true;
        *label = name_;
        if (e == ENOENT)
          g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_NOENT,
                      "neither a reference (no \"IOR:\" or \"corbaloc:\" prefix) nor a file (%s)", g_strerror(e));
        else
          g_set_error(error, G_FILE_ERROR, g_file_error_from_errno(e), "cannot read: %s", g_strerror(e));
        return kError;
      }
    }
  }
  std::string line;
  bool too_long;
  while (read_line(&line, &too_long)) {
    line_no_++;
    *label = name_ + ":" + std::to_string(line_no_);
    if (too_long) {
      g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_FAILED, "line longer than %" G_GSIZE_FORMAT " characters", kMaxLine);
      return kError;
    }
    gsize start = 0;
    while (start < line.size() && g_ascii_isspace(line[start])) start++;
    if (start == line.size() || line[start] == '#') continue;
    *text = std::move(line);
    return kReference;
  }
  if (ferror(file_)) {
    int e = errno;
    *label = name_;
    done_ = true;
    g_set_error(error, G_FILE_ERROR, g_file_error_from_errno(e), "cannot read: %s", g_strerror(e));
    return kError;
  }
  done_ = true;
  return kEnd;
}
