/*
 * Builds each diagnostic as one whole line and passes it to a single function, which gives it to
 * the thread's sink if one is set and otherwise writes it to standard error. Lines that a sink
 * kept are written later through report_line, which must run on a thread without a sink, or they
 * go to that sink instead.
 */
#include "common/report.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "common/console-text.h"

namespace ior {

namespace {

Verbosity level = Verbosity::kNormal;
bool progress_shown = false;  // a progress line stands on the terminal
thread_local ReportSink *thread_sink = nullptr;

// What stdout holds comes first, so that a diagnostic follows the output
// it belongs after when both streams go to one place.
void emit(const std::string &message) {
  // The sink gets the text unconverted; the character set is dealt with when the line is finally
  // written.
  if (thread_sink) {
    thread_sink->line(message);
    return;
  }
  fflush(stdout);
  // Returns to the first column and erases the progress line, so that no remains of it stand
  // behind a shorter diagnostic.
  if (progress_shown) {
    fputs("\r\033[K", stderr);
    progress_shown = false;
  }
  std::string line = console_text(message);
  fwrite(line.data(), 1, line.size(), stderr);
  fflush(stderr);
}

}  // namespace

const char *grade_name(Grade g) { return g == Grade::kError ? "error" : g == Grade::kWarning ? "warning" : "note"; }

void set_verbosity(Verbosity v) { level = v; }
Verbosity verbosity() { return level; }

void report(Grade g, std::string_view where, std::string_view message) {
  // Errors pass at every level; kVerbose makes no difference here.
  if (g != Grade::kError && level == Verbosity::kQuiet) return;
  std::string line = "ior: ";
  if (!where.empty()) line.append(where).append(": ");
  line.append(grade_name(g)).append(": ").append(message).push_back('\n');
  emit(line);
}

void report_error(std::string_view where, const GError *error) { report(Grade::kError, where, error->message); }

// Not subject to the verbosity: it is printed even under kQuiet.
void report_plain(std::string_view message) {
  std::string line = "ior: ";
  line.append(message).push_back('\n');
  emit(line);
}

void report_plainf(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  char *s = g_strdup_vprintf(format, ap);
  va_end(ap);
  report_plain(s);
  g_free(s);
}

bool progress_wanted() {
  // Asked once and kept for the rest of the run.
  static const bool tty = isatty(STDERR_FILENO);
  return tty;
}

void report_progress(std::string_view line) {
  if (!progress_wanted()) return;
  if (thread_sink) {
    thread_sink->progress(line);
    return;
  }
  std::string out = "\r";
  out.append(line).append("\033[K");
  fwrite(out.data(), 1, out.size(), stderr);
  fflush(stderr);
  // An empty line has just erased the old one, leaving nothing for the next diagnostic to clear.
  progress_shown = !line.empty();
}

void set_thread_sink(ReportSink *sink) { thread_sink = sink; }
ReportSink *current_thread_sink() { return thread_sink; }

void report_line(std::string_view text) { emit(std::string(text)); }

}  // namespace ior
