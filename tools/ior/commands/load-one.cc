#include "commands/load-one.h"

#include "input/input-stream.h"

bool load_one(const char *arg, DecodedRef *ref, std::string *label) {
  InputStream in(arg);
  std::string text, second_label, second;
  GError *error = nullptr;
  InputStream::Result r = in.next(&text, label, &error);
  if (in.report_if_empty()) return false;
  if (r == InputStream::kReference && in.next(&second, &second_label, nullptr) == InputStream::kReference) {
    g_printerr("ior: %s: holds more than one reference (the second at %s)\n", in.name().c_str(), second_label.c_str());
    return false;
  }
  if (r == InputStream::kError || !ior_decode_text(text.c_str(), ref, &error)) {
    g_printerr("ior: %s: %s\n", label->c_str(), error->message);
    g_error_free(error);
    return false;
  }
  for (const std::string &note : ref->notes) g_printerr("ior: %s: note: %s\n", label->c_str(), note.c_str());
  return true;
}
