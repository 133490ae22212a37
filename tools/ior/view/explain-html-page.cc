/*
 * Builds the fixed head and tail of the HTML page, each once on its first call. The head's content
 * policy names the tail's inline script by its SHA-256, so both must use the same kScript octets.
 * The sections go between the two, inside the body that the head opens and the tail closes.
 */
#include "view/explain-html-page.h"

#include <string>

#include <glib.h>

namespace ior::view {

namespace {

// The style sheet and the script are files of their own beside this one
// (explain-html.css, explain-html.js), made into arrays of their octets
// at build time by tools/ior/CMakeLists.txt.
const char kStyle[] = {
#include "explain-html-css.inc"
    '\0'};

// The closing NUL lets the tail append this as a C string; a NUL within the script would cut that
// copy short of what the hash covers.
const char kScript[] = {
#include "explain-html-js.inc"
    '\0'};

const char kLegend[] =
    "<div class=\"legend\">"
    "<span><i class=\"k-len\"></i>lengths and counts</span>"
    "<span><i class=\"k-tag\"></i>tags</span>"
    "<span><i class=\"k-str\"></i>strings</span>"
    "<span><i class=\"k-key\"></i>object keys</span>"
    "<span><i class=\"k-num\"></i>numbers</span>"
    "<span><i class=\"k-oct\"></i>other octets</span>"
    "<span><i class=\"k-order\"></i>byte order</span>"
    "<span><i class=\"k-pad\"></i>padding</span>"
    "<span><i class=\"k-raw\"></i>unknown or unread</span>"
    "<span><i class=\"d2\" style=\"background:#fff\"></i>inside nested encapsulations (a bar each)</span>"
    "<span><i class=\"stop\" style=\"background:#e03131\"></i>where a damaged reference stops</span>"
    "</div>";

// The policy's hash of the one script the page runs.
std::string script_hash() {
  GChecksum *sum = g_checksum_new(G_CHECKSUM_SHA256);
  // Less one for the closing NUL: the browser hashes exactly the text between the script tags and
  // refuses the script on any difference.
  g_checksum_update(sum, reinterpret_cast<const guchar *>(kScript), sizeof kScript - 1);
  guint8 digest[32];
  gsize n = sizeof digest;
  g_checksum_get_digest(sum, digest, &n);
  g_checksum_free(sum);
  // The 32 octets of the digest become 44 base64 characters.
  gchar *b64 = g_base64_encode(digest, n);
  std::string s = b64;
  g_free(b64);
  return s;
}

}  // namespace

const char *explain_html_head() {
  // Static, so the pointer returned stays valid until the program exits; the caller must not free
  // it.
  static const std::string head =
      std::string("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
                  "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                  "style-src 'unsafe-inline'; script-src 'sha256-") +
      script_hash() +
      "'; base-uri 'none'; form-action 'none'\">\n"
      "<meta name=\"viewport\" content=\"width=device-width\">\n"
      "<title>ior explain</title>\n<style>" +
      kStyle + "</style></head>\n<body>\n<header><h1>ior explain</h1><ol id=\"index\"></ol></header>\n" +
      kLegend + "\n<main id=\"refs\"></main>\n";
  return head.c_str();
}

const char *explain_html_tail() {
  // Not even a newline may come between the tags and kScript, as it would change the hash.
  static const std::string tail = std::string("<script>") + kScript + "</script>\n</body></html>\n";
  return tail.c_str();
}

}  // namespace ior::view
