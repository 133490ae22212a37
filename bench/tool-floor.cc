// The least a tool must do per reference of a file, as the floor the `ior`
// commands are measured against, and the file they are measured on.
//
//   tool-floor make N EXAMPLES_DIR OUT  writes N references, one a line: the
//                                       shipped examples and references the
//                                       module writes for several servers, in turn
//   tool-floor floor FILE               reads each line, turns its hex into
//                                       octets with a table, reads the reference
//                                       with Brenk_demarshal_IOR and releases it
//   tool-floor module FILE              the same, and what `ior decode` shows
//                                       of the module: the harvested key, each
//                                       profile's describe string and
//                                       connection info
//   tool-floor peak CMD [ARGS...]       runs the command, its output to
//                                       /dev/null, and prints its peak
//                                       resident memory in KiB
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <glib.h>

#include "iop/iop-profiles.h"
#include "platform/objref.h"

namespace {

std::vector<std::string> module_references() {
  struct Servers {
    const char *type_id;
    std::vector<std::vector<const char *>> servers;  // protocol, host, service, "ssl"
  };
  const Servers kSets[] = {
      {"IDL:Echo:1.0", {{"IPv4", "orb.example", "2809", ""}}},
      {"IDL:omg.org/CosNaming/NamingContextExt:1.0", {{"IPv4", "naming.example", "2809", ""}}},
      {"IDL:Bank/Account:1.0",
       {{"IPv4", "bank.example", "2810", ""}, {"IPv4", "bank.example", "2811", "ssl"}, {"IPv6", "bank.example", "2812", ""}}},
      {"IDL:Echo:1.0",
       {{"IPv4", "orb.example", "2809", ""},
        {"IPv4", "orb.example", "2810", "ssl"},
        {"IPv6", "orb.example", "2811", ""},
        {"UNIX", "orb.example", "/run/orb.sock", ""}}},
  };
  std::vector<std::string> out;
  int n = 0;
  for (const Servers &s : kSets) {
    CORBA_ORB orb = Brenk_ORB_new(GIOP_1_2);
    for (const auto &srv : s.servers) Brenk_ORB_add_server(orb, srv[0], srv[1], srv[2], *srv[3] != '\0');
    Brenk_ORB_start_servers(orb);
    std::string key = "object-" + std::to_string(n++);
    Brenk_OAObject *oa = Brenk_OAObject_new(reinterpret_cast<const guint8 *>(key.data()), key.size());
    CORBA_Object obj = Brenk_Object_new(orb, oa);
    IOP_generate_profiles(obj);
    char *text = Brenk_object_to_string(obj, s.type_id);
    out.emplace_back(text);
    g_free(text);
    Brenk_Object_release(obj);
    Brenk_OAObject_free(oa);
    Brenk_ORB_destroy(orb);
  }
  return out;
}

int make(long n, const char *examples, const char *path) {
  std::vector<std::string> refs = module_references();
  GDir *dir = g_dir_open(examples, 0, nullptr);
  if (!dir) return 1;
  while (const char *name = g_dir_read_name(dir)) {
    if (!g_str_has_suffix(name, ".ior")) continue;
    gchar *file = g_build_filename(examples, name, nullptr), *text = nullptr;
    if (g_file_get_contents(file, &text, nullptr, nullptr)) refs.emplace_back(g_strstrip(text));
    g_free(text);
    g_free(file);
  }
  g_dir_close(dir);
  FILE *out = fopen(path, "w");
  if (!out) return 1;
  for (long i = 0; i < n; i++) fprintf(out, "%s\n", refs[gsize(i) % refs.size()].c_str());
  return fclose(out) == 0 ? 0 : 1;
}

// What `ior decode` must take from the module beyond the floor, for
// each reference: the harvested key, and for each profile its describe
// string and its connection info.
void module_outputs(GSList *profiles) {
  CORBA_Object obj = Brenk_Object_new(nullptr, nullptr);
  obj->profile_list = profiles;
  obj->object_key = IOP_profiles_sync_objkey(profiles);
  for (GSList *l = profiles; l; l = l->next) {
    g_free(IOP_profile_dump(obj, l->data));
    GIOP_VersionIndex version;
    const char *proto, *host, *service;
    gboolean ssl;
    char port[8];
    IOP_profile_get_info(obj, l->data, &version, &proto, &host, &service, &ssl, port);
  }
  Brenk_Object_release(obj);
}

int floor_loop(const char *path, bool module) {
  FILE *in = fopen(path, "r");
  if (!in) return 1;
  signed char value[256];
  memset(value, -1, sizeof value);
  for (int c = 0; c < 10; c++) value['0' + c] = static_cast<signed char>(c);
  for (int c = 0; c < 6; c++) value['a' + c] = value['A' + c] = static_cast<signed char>(10 + c);
  std::vector<guint8> octets;
  char *line = nullptr;
  size_t cap = 0;
  ssize_t len;
  long refs = 0, bad = 0;
  while ((len = getline(&line, &cap, in)) > 0) {
    while (len && (line[len - 1] == '\n' || line[len - 1] == '\r')) len--;
    if (len < 4 || g_ascii_strncasecmp(line, "IOR:", 4) != 0) continue;
    octets.resize(gsize(len - 4) / 2);
    bool ok = (len - 4) % 2 == 0;
    for (gsize i = 0; ok && i < octets.size(); i++) {
      int hi = value[guint8(line[4 + 2 * i])], lo = value[guint8(line[5 + 2 * i])];
      ok = hi >= 0 && lo >= 0;
      octets[i] = guint8(hi << 4 | lo);
    }
    RecvBuffer *buf = ok ? giop_recv_buffer_new_encapsulation(octets.data(), octets.size()) : nullptr;
    char *id = nullptr;
    GSList *profiles = nullptr;
    if (!buf || Brenk_demarshal_IOR(nullptr, buf, &id, &profiles)) bad++;
    if (module && profiles)
      module_outputs(profiles);
    else
      IOP_delete_profiles(nullptr, &profiles);
    giop_recv_buffer_unuse(buf);
    refs++;
  }
  free(line);
  fclose(in);
  printf("%ld references, %ld bad\n", refs, bad);
  return 0;
}

// A process's peak resident memory counts what it held before it called
// exec, which is what its parent held at the fork: measured from a script
// it would be the script's interpreter's. This process holds little when it
// forks, so the figure is the command's own.
int peak(char **cmd) {
  pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    // Its output is not what is measured.
    int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0) _exit(127);
    execvp(cmd[0], cmd);
    _exit(127);
  }
  int status;
  rusage usage;
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 127) return 1;
  printf("%ld\n", usage.ru_maxrss);
  return 0;
}

void quiet(const gchar *, GLogLevelFlags, const gchar *, gpointer) {}

}  // namespace

int main(int argc, char **argv) {
  g_log_set_default_handler(quiet, nullptr);
  if (argc == 5 && strcmp(argv[1], "make") == 0) return make(atol(argv[2]), argv[3], argv[4]);
  if (argc == 3 && strcmp(argv[1], "floor") == 0) return floor_loop(argv[2], false);
  if (argc == 3 && strcmp(argv[1], "module") == 0) return floor_loop(argv[2], true);
  if (argc >= 3 && strcmp(argv[1], "peak") == 0) return peak(argv + 2);
  fprintf(stderr, "usage: tool-floor make N EXAMPLES_DIR OUT | tool-floor floor|module FILE | tool-floor peak CMD...\n");
  return 2;
}
