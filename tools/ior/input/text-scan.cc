#include "input/text-scan.h"

#include <cstring>

#include "common/colon-search.h"

namespace {

bool hex(char c) { return g_ascii_isxdigit(c); }

// Characters a URL is made of here: what RFC 3986 allows, less the quotes
// and brackets that text puts around one.
bool url_char(char c) {
  return g_ascii_isalnum(c) || (c && strchr("-._~:/?#[]@!$&*+,;=%", c));
}

bool has_prefix_ci(const char *text, gsize colon, const char *word, gsize n) {
  return colon >= n && g_ascii_strncasecmp(text + colon - n, word, n) == 0;
}

// The quote prefix of a line: its leading '>', blanks and tabs.
std::string_view quote_prefix(std::string_view line) {
  gsize i = 0;
  while (i < line.size() && (line[i] == '>' || line[i] == ' ' || line[i] == '\t')) i++;
  return line.substr(0, i);
}

}  // namespace

bool ior_find_run(const char *text, gsize n, gsize from, TextRun *run) {
  gsize i = from;
  auto *octets = reinterpret_cast<const guint8 *>(text);
  while (i < n) {
    gsize colon = ior::find_prefix_colon(octets, n, i);
    if (colon == n) return false;
    i = colon + 1;
    if (has_prefix_ci(text, colon, "ior", 3)) {
      gsize end = colon + 1;
      while (end < n && hex(text[end])) end++;
      if (end - colon - 1 < 8) continue;
      *run = {colon - 3, end, RunKind::kIor};
      return true;
    }
    RunKind kind;
    gsize start;
    if (has_prefix_ci(text, colon, "corbaloc", 8)) {
      kind = RunKind::kCorbaloc;
      start = colon - 8;
    } else if (has_prefix_ci(text, colon, "corbaname", 9)) {
      kind = RunKind::kCorbaname;
      start = colon - 9;
    } else {
      continue;
    }
    gsize end = colon + 1;
    while (end < n && url_char(text[end])) end++;
    while (end > colon + 1 && strchr(".,;:!?", text[end - 1])) end--;
    if (end == colon + 1) continue;
    *run = {start, end, kind};
    return true;
  }
  return false;
}

void TextScanner::feed(const char *data, gsize n) {
  while (n) {
    if (settling_ && !pending_) return;
    if (!pending_ && line_.empty()) {
      // Whole lines without a candidate are only counted. The line of the
      // first candidate, and a last line without its newline, go the
      // slow way below.
      auto *p = reinterpret_cast<const guint8 *>(data);
      gsize lines, line_start;
      ior::find_prefix_colon_in_lines(p, n, &lines, &line_start);
      // A prefix may be cut by the end of the piece: the last line waits
      // for the rest of it either way.
      gsize upto = line_start;
      line_no_ += lines;
      data += upto;
      n -= upto;
      if (!n) return;
    }
    const void *nl = memchr(data, '\n', n);
    gsize take = nl ? gsize(static_cast<const char *>(nl) - data) : n;
    gsize room = kMaxPiece - line_.size();
    if (take > room) {
      line_.append(data, room);
      line(line_, false);
      column_base_ += line_.size();
      line_.clear();
      data += room;
      n -= room;
      continue;
    }
    line_.append(data, take);
    if (!nl) return;
    line(line_, true);
    line_.clear();
    column_base_ = 0;
    data += take + 1;
    n -= take + 1;
  }
}

bool TextScanner::settle(const char *data, gsize n) {
  settling_ = true;
  feed(data, n);
  return pending_;
}

void TextScanner::finish() {
  if (!line_.empty()) line(line_, true);
  line_.clear();
  column_base_ = 0;
  drop_pending();
}

void TextScanner::drop_pending() {
  if (!pending_) return;
  pending_ = false;
  judge_(RunKind::kIor, std::string_view(joined_).substr(0, first_len_), first_place_, true);
}

gsize TextScanner::continue_pending(std::string_view text) {
  std::string_view p = quote_prefix(text);
  // Behind a quote prefix the same prefix; else any indentation.
  bool quoted = p.find('>') != std::string_view::npos || prefix_.find('>') != std::string::npos;
  if (quoted && p != prefix_) return 0;
  gsize i = p.size(), end = i;
  while (end < text.size() && hex(text[end])) end++;
  if (end == i || joined_.size() + (end - i) > kMaxJoined) return 0;
  std::string_view tail = text.substr(end);
  while (!tail.empty() && (tail.back() == '\r' || tail.back() == ' ' || tail.back() == '\t')) tail.remove_suffix(1);
  joined_.append(text.substr(i, end - i));
  joined_place_.end_line = line_no_;
  joined_place_.end_column = end + 1;
  RunVerdict v = judge_(RunKind::kIor, joined_, joined_place_, false);
  if (v == RunVerdict::kWhole) {
    pending_ = false;
    return end;
  }
  // Cut still: go on while lines hold hex digits alone.
  if (v == RunVerdict::kCut && tail.empty()) return end;
  drop_pending();
  return 0;
}

void TextScanner::line(std::string_view text, bool whole_line) {
  if (column_base_ == 0) line_no_++;
  gsize from = 0;
  if (pending_) {
    // A line that went on with it is searched behind the joined part.
    from = continue_pending(text);
    if (pending_) {
      if (from) return;
      drop_pending();
    }
  }
  if (settling_) return;
  gsize n = text.size();
  // A CRLF line ends before its CR.
  gsize line_end = whole_line && n && text[n - 1] == '\r' ? n - 1 : n;
  TextRun run;
  while (ior_find_run(text.data(), line_end, from, &run)) {
    from = run.end;
    std::string_view s = text.substr(run.start, run.end - run.start);
    TextPlace place{line_no_, column_base_ + run.start + 1, line_no_, column_base_ + run.end + 1};
    // A reference that runs to the end of its line may go on in the next.
    gsize rest = run.end;
    while (rest < line_end && (text[rest] == ' ' || text[rest] == '\t')) rest++;
    bool at_end = whole_line && rest == line_end && run.kind == RunKind::kIor;
    RunVerdict v = judge_(run.kind, s, place, !at_end);
    if (at_end && v == RunVerdict::kCut) {
      pending_ = true;
      joined_.assign(s);
      first_len_ = s.size();
      first_place_ = joined_place_ = place;
      prefix_.assign(quote_prefix(text));
    } else if (at_end && v == RunVerdict::kRefused) {
      judge_(run.kind, s, place, true);
    }
  }
}
