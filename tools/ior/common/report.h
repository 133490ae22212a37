/* Every diagnostic the tool prints goes through here, one line each on
 * standard error: "ior: WHERE: error: MESSAGE" (WHERE is FILE:LINE, an
 * input's name, or nothing), and "ior: MESSAGE" for a mistake in the
 * command line itself or a command's closing summary. */
#ifndef IOR_COMMON_REPORT_H
#define IOR_COMMON_REPORT_H

#include <string>
#include <string_view>

#include <glib.h>

namespace ior {

enum class Grade { kError, kWarning, kNote };

const char *grade_name(Grade g);  // "error", "warning", "note"

// How much a command says besides its output: errors only (-q), the
// errors, warnings and notes that matter (the default), or every note.
enum class Verbosity { kQuiet, kNormal, kVerbose };
void set_verbosity(Verbosity v);
Verbosity verbosity();

void report(Grade g, std::string_view where, std::string_view message);
void report_error(std::string_view where, const GError *error);
void report_plain(std::string_view message);
void report_plainf(const char *format, ...) G_GNUC_PRINTF(1, 2);

// A line of progress on standard error, rewritten in place, when standard
// error is a terminal; nothing in a pipe or file. "" clears it, and so
// does any diagnostic.
bool progress_wanted();
void report_progress(std::string_view line);

// Where the diagnostics and progress of this thread go instead of
// standard error, while one is set: work done beside the main thread
// keeps its messages until their turn comes. line() is given a whole
// diagnostic, newline included, as report() makes it.
class ReportSink {
 public:
  virtual ~ReportSink() = default;
  virtual void line(std::string text) = 0;
  virtual void progress(std::string_view text) = 0;
};
void set_thread_sink(ReportSink *sink);
ReportSink *current_thread_sink();
// A diagnostic a sink was given, written now as it would have been then.
void report_line(std::string_view text);

}  // namespace ior

#endif
