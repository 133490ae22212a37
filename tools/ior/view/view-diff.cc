#include "view/view-diff.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

struct Line {
  char op;  // ' ', '-' or '+'
  std::string text;
};

// A node as the text view places it: a member (array_key nullptr) or
// element `index` of an array whose element is called *array_key.
struct Place {
  const ViewNode *node;
  const std::string *array_key;
  gsize index;
};

// Where each key comes in one side's items, for the matching to look ahead
// without scanning: each key's positions in order, and how far they have
// been passed (the matching only moves forward).
class KeyIndex {
 public:
  explicit KeyIndex(const std::vector<std::string> &keys) {
    for (gsize k = 0; k < keys.size(); k++) at_[keys[k]].positions.push_back(k);
  }
  // The first position >= from holding key, or G_MAXSIZE.
  gsize next(const std::string &key, gsize from) {
    auto it = at_.find(key);
    if (it == at_.end()) return G_MAXSIZE;
    Positions &p = it->second;
    while (p.passed < p.positions.size() && p.positions[p.passed] < from) p.passed++;
    return p.passed < p.positions.size() ? p.positions[p.passed] : G_MAXSIZE;
  }

 private:
  struct Positions {
    std::vector<gsize> positions;
    gsize passed = 0;
  };
  std::unordered_map<std::string, Positions> at_;
};

class Differ {
 public:
  Differ() : buf_(g_string_new(nullptr)) {}
  ~Differ() { g_string_free(buf_, TRUE); }
  Differ(const Differ &) = delete;
  Differ &operator=(const Differ &) = delete;

  std::vector<Line> script;

  void root(const ViewNode &a, const ViewNode &b) { items(items_of(a, false), items_of(b, false), 0); }

 private:
  static bool is_scalar(const ViewNode &n) { return n.kind != ViewNode::kObject && n.kind != ViewNode::kArray; }

  // An element pairs with an element of the same tag (profiles and
  // components); a member with the member of the same key.
  static std::string key(const Place &p) {
    if (!p.array_key) return p.node->key;
    if (p.node->kind == ViewNode::kObject)
      for (const ViewNode &m : p.node->items)
        if (m.key == "tag" && m.kind == ViewNode::kInt) return std::to_string(m.num);
    return "";
  }

  // The items shown below a node, in order.
  static std::vector<Place> items_of(const ViewNode &n, bool element) {
    std::vector<Place> out;
    out.reserve(n.items.size());
    bool elements = view_text_items_are_elements(n, element);
    for (gsize k = 0; k < n.items.size(); k++)
      if (elements || view_text_shows_item(n, element, n.items[k]))
        out.push_back({&n.items[k], elements ? &n.element : nullptr, k});
    return out;
  }

  // Each line of text, without its newline, under op.
  void lines(char op, const std::string &text) {
    gsize from = 0;
    while (from < text.size()) {
      gsize end = text.find('\n', from);
      if (end == std::string::npos) end = text.size();
      if (end > from) script.push_back({op, text.substr(from, end - from)});
      from = end + 1;
    }
  }

  // A node on one side only, with everything below it.
  void side(char op, const Place &p, int depth) {
    g_string_truncate(buf_, 0);
    view_text_node(buf_, *p.node, p.array_key, p.index, depth);
    lines(op, std::string(buf_->str, buf_->len));
  }

  std::string head(const Place &p, int depth) {
    g_string_truncate(buf_, 0);
    view_text_head(buf_, *p.node, p.array_key, p.index, depth);
    return std::string(buf_->str, buf_->len);
  }

  void node(const Place &a, const Place &b, int depth) {
    const ViewNode &x = *a.node, &y = *b.node;
    if (x.kind != y.kind) {
      side('-', a, depth);
      side('+', b, depth);
      return;
    }
    std::string ha = head(a, depth), hb = head(b, depth);
    if (ha == hb) {
      lines(' ', ha);
    } else {
      lines('-', ha);
      lines('+', hb);
    }
    if (is_scalar(x)) return;
    bool element = a.array_key != nullptr;
    int below = view_text_items_are_elements(x, element) ? depth : depth + 1;
    items(items_of(x, element), items_of(y, element), below);
  }

  // Pairs the items greedily by key: where the keys part, the side whose
  // next match is nearer gives up the items before it as removed (or
  // added); an item whose key the other side no longer has is replaced.
  void items(const std::vector<Place> &a, const std::vector<Place> &b, int depth) {
    std::vector<std::string> ka, kb;
    ka.reserve(a.size());
    kb.reserve(b.size());
    for (const Place &p : a) ka.push_back(key(p));
    for (const Place &p : b) kb.push_back(key(p));
    std::unique_ptr<KeyIndex> ia, ib;  // made at the first parting only
    gsize i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
      if (ka[i] == kb[j]) {
        node(a[i++], b[j++], depth);
        continue;
      }
      if (!ia) {
        ia = std::make_unique<KeyIndex>(ka);
        ib = std::make_unique<KeyIndex>(kb);
      }
      gsize na = ia->next(kb[j], i), nb = ib->next(ka[i], j);
      if (na != G_MAXSIZE && (nb == G_MAXSIZE || na - i <= nb - j)) {
        while (i < na) side('-', a[i++], depth);
      } else if (nb != G_MAXSIZE) {
        while (j < nb) side('+', b[j++], depth);
      } else {
        side('-', a[i++], depth);
        side('+', b[j++], depth);
      }
    }
    while (i < a.size()) side('-', a[i++], depth);
    while (j < b.size()) side('+', b[j++], depth);
  }

  GString *buf_;
};

}  // namespace

void view_diff_render(GString *out, const std::string &before_label, const ViewNode &before,
                      const std::string &after_label, const ViewNode &after) {
  Differ d;
  d.root(before, after);
  std::vector<Line> &script = d.script;
  // In each run of changed lines, the lines before come first, as a line
  // diff shows them: "- host", "- port", "+ host", "+ port".
  for (auto run = script.begin(); run != script.end();) {
    auto end = std::find_if(run, script.end(), [](const Line &l) { return l.op == ' '; });
    std::stable_partition(run, end, [](const Line &l) { return l.op == '-'; });
    run = end == script.end() ? end : end + 1;
  }
  g_string_append_printf(out, "--- %s\n+++ %s\n", before_label.c_str(), after_label.c_str());
  constexpr gsize kContext = 2;
  std::vector<bool> show(script.size(), false);
  for (gsize k = 0; k < script.size(); k++)
    if (script[k].op != ' ')
      for (gsize c = k >= kContext ? k - kContext : 0; c < MIN(script.size(), k + kContext + 1); c++) show[c] = true;
  bool gap = false;
  for (gsize k = 0; k < script.size(); k++) {
    if (!show[k]) {
      gap = true;
      continue;
    }
    if (gap) g_string_append(out, "...\n");
    gap = false;
    g_string_append_printf(out, "%c %s\n", script[k].op, script[k].text.c_str());
  }
}

namespace {

bool is_scalar(const ViewNode &n) { return n.kind != ViewNode::kObject && n.kind != ViewNode::kArray; }

std::string member_path(const std::string &path, const std::string &key) { return path.empty() ? key : path + "." + key; }

bool found(ViewDifference *out, std::string path, std::string before, std::string after) {
  *out = {std::move(path), std::move(before), std::move(after)};
  return true;
}

// The two sides, as view_first_difference walks them.
struct FirstDifference {
  const ViewSkip &skip;
  ViewDifference *out;

  bool node(const ViewNode &a, const ViewNode &b, const std::string &path) {
    if (a.kind != b.kind) return found(out, path, view_text_value(a), view_text_value(b));
    if (is_scalar(a)) {
      if (a.str == b.str && a.num == b.num && a.wire == b.wire) return false;
      return found(out, path, view_text_value(a), view_text_value(b));
    }
    if (a.kind == ViewNode::kArray) {
      if (a.items.size() != b.items.size()) return found(out, path, view_text_value(a), view_text_value(b));
      for (gsize k = 0; k < a.items.size(); k++)
        if (node(a.items[k], b.items[k], path + "[" + std::to_string(k) + "]")) return true;
      return false;
    }
    const ViewNode *ta = view_member(a, "tag"), *tb = view_member(b, "tag");
    if (ta && tb && ta->num != tb->num) return found(out, path, view_text_value(a), view_text_value(b));
    return members(a, b, path);
  }

  // An object's members pair by key, in a's order; b's that a lacks come
  // last. Objects hold a few members, so the search stays short.
  bool members(const ViewNode &a, const ViewNode &b, const std::string &path) {
    std::vector<bool> paired(b.items.size(), false);
    for (const ViewNode &m : a.items) {
      if (skip(a, m)) continue;
      const ViewNode *other = nullptr;
      for (gsize k = 0; k < b.items.size() && !other; k++)
        if (!paired[k] && b.items[k].key == m.key && !skip(b, b.items[k])) {
          paired[k] = true;
          other = &b.items[k];
        }
      std::string p = member_path(path, m.key);
      if (!other) return found(out, p, view_text_value(m), "(none)");
      if (node(m, *other, p)) return true;
    }
    for (gsize k = 0; k < b.items.size(); k++)
      if (!paired[k] && !skip(b, b.items[k]))
        return found(out, member_path(path, b.items[k].key), "(none)", view_text_value(b.items[k]));
    return false;
  }
};

}  // namespace

bool view_first_difference(const ViewNode &a, const ViewNode &b, const std::string &path, const ViewSkip &skip,
                           ViewDifference *out) {
  FirstDifference d{skip, out};
  return d.node(a, b, path);
}
