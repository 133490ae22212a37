// ior names: every binding of a naming service, and whether its object answers.
#include <cstdio>
#include <memory>

#include "commands/commands.h"
#include "commands/load-one.h"
#include "commands/names-sweep.h"
#include "common/cos-name.h"
#include "common/report.h"
#include "input/corbaname.h"
#include "view/json-sink.h"

namespace {

constexpr gint kMaxJobs = 256;

bool answers(const BindingRow &r) { return r.answer == BindingRow::kHere || r.answer == BindingRow::kForwarded; }

std::string findings_text(const std::vector<Finding> &f) {
  if (f.empty()) return "-";
  guint n[3] = {};
  for (const Finding &x : f) n[x.grade]++;
  std::string out;
  const char *names[3] = {"error", "warning", "note"};
  for (int g = 0; g < 3; g++) {
    if (!n[g]) continue;
    if (!out.empty()) out += ", ";
    out += std::to_string(n[g]) + " " + names[g] + (n[g] > 1 ? "s" : "");
  }
  return out;
}

std::string rtt_text(double ms) {
  if (ms < 0) return "-";
  char buf[32];
  g_snprintf(buf, sizeof buf, "%.3f ms", ms);
  return buf;
}

void print_table(const SweepResult &s) {
  std::vector<std::vector<std::string>> cells = {
      {"NAME", "BINDING", "ANSWER", "RTT", "ADDRESS", "FINDINGS", "TYPE ID", "DETAIL"}};
  for (const BindingRow &r : s.rows) {
    std::string address = r.addresses.empty() ? "-" : r.addresses[0];
    if (r.addresses.size() > 1) address += " +" + std::to_string(r.addresses.size() - 1);
    std::string detail = r.status.empty() || r.status == "OBJECT_HERE" ? "" : r.status;
    for (const std::string &d : {r.detail, r.note})
      if (!d.empty()) detail += (detail.empty() ? "" : "; ") + d;
    cells.push_back({r.name, r.context ? "context" : "object", binding_answer_name(r.answer), rtt_text(r.round_trip_ms),
                     address, findings_text(r.findings), r.type_id.empty() ? "-" : r.type_id, detail});
  }
  std::vector<gsize> width(cells[0].size(), 0);
  for (const auto &row : cells)
    for (gsize i = 0; i < row.size(); i++) width[i] = MAX(width[i], gsize(g_utf8_strlen(row[i].c_str(), -1)));
  std::string out;
  for (const auto &row : cells) {
    gsize end = row.size();
    while (end > 1 && row[end - 1].empty()) end--;
    for (gsize i = 0; i < end; i++) {
      out += row[i];
      if (i + 1 < end) out.append(width[i] - gsize(g_utf8_strlen(row[i].c_str(), -1)) + 2, ' ');
    }
    out += '\n';
  }
  fwrite(out.data(), 1, out.size(), stdout);
}

void print_json(const SweepResult &s) {
  ior::OutBuffer out;
  for (const BindingRow &r : s.rows) {
    ior::view::JsonSink json(&out);
    json.begin();
    json.wire("name", r.name);
    json.text("binding", r.context ? "context" : "object");
    json.wire("type_id", r.type_id);
    json.begin_array("addresses", "address", r.addresses.size());
    for (const std::string &a : r.addresses) json.wire("", a);
    json.end_array();
    json.begin_array("findings", "finding", r.findings.size());
    for (const Finding &f : r.findings) {
      json.begin_element();
      json.text("grade", finding_grade_name(f.grade));
      json.text("path", f.path);
      json.wire("message", f.message);
      json.end_element();
    }
    json.end_array();
    json.text("answer", binding_answer_name(r.answer));
    json.boolean("answers", answers(r));
    if (!r.status.empty()) json.text("status", r.status);
    if (r.round_trip_ms >= 0) json.number("round_trip_us", gint64(r.round_trip_ms * 1000));
    if (!r.detail.empty()) json.wire("detail", r.detail);
    if (!r.note.empty()) json.text("note", r.note);
    json.end();
    out.push_back('\n');
  }
  fwrite(out.data(), 1, out.size(), stdout);
}

int names(const char *arg, const SweepOptions &o, bool json) {
  std::string corbaloc, name, label = arg;
  const char *input = arg;
  if (ior_is_corbaname(arg)) {
    GError *error = nullptr;
    if (!ior_corbaname_split(arg, &corbaloc, &name, &error)) {
      ior::report_error(label, error);
      g_error_free(error);
      return IOR_EXIT_BAD_INPUT;
    }
    CosName parsed;
    std::string why;
    if (!cos_name_parse(name, &parsed, &why)) {
      ior::report(ior::Grade::kError, label, "the name: " + why);
      return IOR_EXIT_BAD_INPUT;
    }
    input = corbaloc.c_str();
  }
  auto root = std::make_shared<DecodedRef>();
  if (!load_one(input, root.get(), &label)) return IOR_EXIT_BAD_INPUT;
  if (input != arg) label = arg;  // the URL as given, not the context's corbaloc:
  SweepResult s = names_sweep(root, name, o);
  if (json)
    print_json(s);
  else if (!s.rows.empty() || s.errors.empty())
    print_table(s);
  gsize answering = 0, findings = 0;
  for (const BindingRow &r : s.rows) {
    answering += answers(r);
    findings += !r.findings.empty();
  }
  if (!json && (!s.rows.empty() || s.errors.empty()))
    printf("%zu bound, %zu answering, %zu dead, %zu with findings\n", s.rows.size(), answering,
           s.rows.size() - answering, findings);
  fflush(stdout);
  for (const std::string &e : s.errors) ior::report(ior::Grade::kError, label, e);
  if (s.capped)
    ior::report(ior::Grade::kError, label,
                "stopped at --max " + std::to_string(o.max_bindings) + " bindings; the service holds more");
  return answering == s.rows.size() && s.errors.empty() && !s.capped ? IOR_EXIT_OK : IOR_EXIT_BAD_INPUT;
}

}  // namespace

int ior_cmd_names(int argc, char **argv) {
  double timeout = 5;
  gint jobs = 8, max = 10000, depth = 8;
  gboolean json = FALSE;
  const GOptionEntry entries[] = {
      {"timeout", 0, 0, G_OPTION_ARG_DOUBLE, &timeout, "Seconds for each call's connect and reply (default 5)",
       "SECONDS"},
      {"jobs", 'j', 0, G_OPTION_ARG_INT, &jobs, "Calls at a time (default 8)", "N"},
      {"max", 0, 0, G_OPTION_ARG_INT, &max, "Stop after N bindings (default 10000)", "N"},
      {"depth", 0, 0, G_OPTION_ARG_INT, &depth, "List contexts at most N below the first (default 8)", "N"},
      {"json", 0, 0, G_OPTION_ARG_NONE, &json, "One JSON object per binding, one a line", nullptr},
      {}};
  GOptionContext *ctx = g_option_context_new("[INPUT] - every binding of a naming service, and whether it answers");
  g_option_context_set_summary(ctx,
                               "INPUT names a naming context: a reference, corbaloc:iiop:HOST:PORT/NameService,\n"
                               "or corbaname:iiop:HOST:PORT#a/b.kind for a context inside the service. The\n"
                               "tool speaks GIOP itself, in the version of each profile it calls: list on\n"
                               "the context (next_n and destroy on the binding iterator it may return),\n"
                               "resolve for each binding, recursively into nested contexts (each listed\n"
                               "once: naming graphs may hold cycles), and one LocateRequest to each\n"
                               "object, as ping. One line per binding: its name, the answer and round\n"
                               "trip, the first address, check's findings and the type id; then a\n"
                               "summary. Progress goes to standard error when it is a terminal.");
  g_option_context_set_description(ctx,
                                   "Exit status: 0 every bound object answers; 1 some do not, a context does\n"
                                   "not list, the service holds more than --max, or a bad input; 2 usage.\n\n"
                                   "Examples:\n"
                                   "  ior names corbaloc:iiop:127.0.0.1:2809/NameService\n"
                                   "  ior names --json --jobs 32 corbaname:iiop:ns.example:2809#apps\n");
  g_option_context_add_main_entries(ctx, entries, nullptr);
  int status;
  if (!ior_options_parse(ctx, &argc, &argv)) {
    status = IOR_EXIT_USAGE;
  } else if (!ior_timeout_ok(timeout)) {
    status = IOR_EXIT_USAGE;
  } else if (jobs < 1 || jobs > kMaxJobs) {
    ior::report_plainf("--jobs must be 1 to %d", kMaxJobs);
    status = IOR_EXIT_USAGE;
  } else if (max < 1 || depth < 0) {
    ior::report_plain("--max must be at least 1, --depth at least 0");
    status = IOR_EXIT_USAGE;
  } else if (argc > 2) {
    ior::report_plain("names takes one INPUT");
    status = IOR_EXIT_USAGE;
  } else {
    SweepOptions o;
    o.timeout = timeout;
    o.jobs = guint(jobs);
    o.max_bindings = guint(max);
    o.max_depth = guint(depth);
    status = names(argc > 1 ? argv[1] : "-", o, json);
  }
  g_option_context_free(ctx);
  return status;
}
