#include "view/names-view.h"

#include <algorithm>

#include "common/text-escape.h"
#include "ref/check.h"
#include "ref/decoded.h"
#include "view/component-view.h"
#include "view/findings-view.h"
#include "view/json-sink.h"

namespace {

// A name is sorted by this much of it: past it, order among names alike
// that far matters to no one, and the key stays bounded.
constexpr gsize kKeyWidth = 1024;

const char *kHeader[] = {"NAME", "BINDING", "ANSWER", "RTT", "ADDRESS", "FINDINGS", "TYPE ID", "DETAIL"};

// Character count of UTF-8 text (escaped text is valid UTF-8).
gsize chars(const std::string &s) { return gsize(g_utf8_strlen(s.data(), gssize(s.size()))); }

std::string findings_text(const std::vector<Finding> &f) {
  if (f.empty()) return "-";
  guint n[3] = {};
  for (const Finding &x : f) n[x.grade]++;
  std::string out;
  for (int g = 0; g < 3; g++) {
    if (!n[g]) continue;
    if (!out.empty()) out += ", ";
    out += std::to_string(n[g]) + " " + finding_grade_name(Finding::Grade(g)) + (n[g] > 1 ? "s" : "");
  }
  return out;
}

std::string rtt_text(double ms) {
  if (ms < 0) return "-";
  char buf[32];
  g_snprintf(buf, sizeof buf, "%.3f ms", ms);
  return buf;
}

// What a resolved reference says, read quietly (the decode keeps the
// module's warnings in ref.notes, which no cell shows): check's findings
// say what matters of it.
struct Read {
  DecodedRef ref;
  bool ok = false;
  explicit Read(GBytes *octets) {
    if (!octets) return;
    ok = ior_decode_octets(octets, &ref, nullptr, ior::wire::Detail::kSummary);
  }
  // Each address the module can connect through, raw (host, port or path).
  template <class F>
  void each_address(F f) const {
    for (GSList *l = ok && !ref.nil ? ref.obj->profile_list : nullptr; l; l = l->next) {
      GIOP_VersionIndex v;
      const char *proto, *host, *service;
      gboolean ssl;
      char port_buf[8];
      if (!IOP_profile_get_info(ref.obj, l->data, &v, &proto, &host, &service, &ssl, port_buf)) continue;
      if (!f(g_strcmp0(proto, "UNIX") == 0, host ? host : "", service ? service : "")) return;
    }
  }
};

std::vector<Finding> findings_of(GBytes *octets) {
  std::vector<Finding> f;
  if (octets) CheckRun().check(octets, &f);
  return f;
}

std::string detail_text(const SweepBinding &b) {
  std::string detail = b.status.empty() || b.status == "OBJECT_HERE" ? "" : b.status;
  for (const std::string &d : {b.detail, b.note})
    if (!d.empty()) detail += (detail.empty() ? "" : "; ") + d;
  return detail;
}

}  // namespace

std::string names_cell(std::string text, gsize width) {
  if (text.size() <= width || chars(text) <= width) return text;
  const char *cut = g_utf8_offset_to_pointer(text.data(), glong(width - 3));
  text.resize(gsize(cut - text.data()));
  text += "...";
  text.shrink_to_fit();
  return text;
}

NamesRow names_row(const SweepBinding &b) {
  NamesRow row;
  std::string name = cos_name_display(b.name);
  row.key = names_cell(name, kKeyWidth);
  Read r(b.reference);
  std::string address = "-";
  gsize n = 0;
  r.each_address([&](bool unix_socket, const char *host, const char *service) {
    if (n++ == 0)
      address = unix_socket ? "unix:" + text_escape(service)
                            : ior::view::address_text(text_escape(host), guint16(atoi(service)));
    return true;
  });
  // The address called, where the sweep got that far: an SSL-only
  // profile's own is port 0, which no one called.
  if (!b.address.empty()) address = b.address;
  address = names_cell(address, kNamesCellWidth);
  if (n > 1) address += " +" + std::to_string(n - 1);
  std::vector<Finding> f = findings_of(b.reference);
  row.findings = !f.empty();
  row.answers = b.answers();
  row.cells = {names_cell(std::move(name), kNamesCellWidth),
               b.context ? "context" : "object",
               sweep_answer_name(b.answer),
               rtt_text(b.round_trip_ms),
               address,
               findings_text(f),
               r.ok && !r.ref.type_id.empty() ? names_cell(text_escape(r.ref.type_id.c_str()), kNamesCellWidth) : "-",
               names_cell(detail_text(b), kNamesDetailWidth)};
  return row;
}

void names_table(std::vector<NamesRow> &rows, ior::OutBuffer *out) {
  std::sort(rows.begin(), rows.end(), [](const NamesRow &a, const NamesRow &b) { return a.key < b.key; });
  constexpr gsize kColumns = G_N_ELEMENTS(kHeader);
  gsize width[kColumns];
  for (gsize i = 0; i < kColumns; i++) width[i] = strlen(kHeader[i]);
  for (const NamesRow &r : rows)
    for (gsize i = 0; i < kColumns; i++) width[i] = MAX(width[i], chars(r.cells[i]));
  auto line = [&](auto cell) {
    gsize end = kColumns;
    while (end > 1 && cell(end - 1).empty()) end--;
    for (gsize i = 0; i < end; i++) {
      std::string_view c = cell(i);
      out->append(c);
      if (i + 1 < end) {
        gsize pad = width[i] - chars(std::string(c)) + 2;
        for (gsize k = 0; k < pad; k++) out->push_back(' ');
      }
    }
    out->push_back('\n');
  };
  line([](gsize i) { return std::string_view(kHeader[i]); });
  for (const NamesRow &r : rows) line([&r](gsize i) { return std::string_view(r.cells[i]); });
}

void names_json_line(const SweepBinding &b, ior::OutBuffer *out, bool *findings) {
  Read r(b.reference);
  std::vector<Finding> f = findings_of(b.reference);
  *findings = !f.empty();
  ior::view::JsonSink json(out);
  json.begin();
  json.wire("name", cos_name_string(b.name));
  json.text("binding", b.context ? "context" : "object");
  if (r.ok) json.wire("type_id", r.ref.type_id);
  if (b.reference) {
    gsize len;
    auto *data = static_cast<const guint8 *>(g_bytes_get_data(b.reference, &len));
    json.text("reference", ior_string(data, len));
  }
  gsize n = 0;
  r.each_address([&](bool, const char *, const char *) {
    n++;
    return true;
  });
  json.begin_array("addresses", "address", n);
  r.each_address([&](bool unix_socket, const char *host, const char *service) {
    json.wire("", unix_socket ? std::string("unix:") + service : ior::view::address_text(host, guint16(atoi(service))));
    return true;
  });
  json.end_array();
  ior::view::emit_findings(f, json);
  json.text("answer", sweep_answer_name(b.answer));
  json.boolean("answers", b.answers());
  if (!b.status.empty()) json.text("status", b.status);
  if (b.round_trip_ms >= 0) json.number("round_trip_us", gint64(b.round_trip_ms * 1000));
  if (!b.detail.empty()) json.wire("detail", b.detail);
  if (!b.note.empty()) json.text("note", b.note);
  json.number("schema", ior::view::kJsonSchema);
  json.end();
  out->push_back('\n');
}
