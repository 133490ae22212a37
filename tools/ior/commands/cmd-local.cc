// ior local: the profile list iop-profiles writes for a set of servers.
#include <cstdio>
#include <vector>

#include "commands/commands.h"
#include "common/report.h"
#include "view/print-records.h"
#include "ref/server-config.h"

// Shows which profiles a program listening on given servers would write, by starting an ORB on
// those settings and printing its local_profiles. The options are parsed first, then the server
// strings become ServerConfig values, and the ORB is started only when both steps succeeded. One
// status variable steers the second half: while it is IOR_EXIT_OK there is an ORB to print and
// destroy, otherwise error holds the message to report and free. Both halves meet at the same
// cleanup.
int ior_cmd_local(int argc, char **argv) {
  gchar *giop = nullptr;
  gchar **servers = nullptr;
  const GOptionEntry entries[] = {
      {"giop", 0, 0, G_OPTION_ARG_STRING, &giop, "GIOP version the servers speak (1.0, 1.1, 1.2; default 1.2)", "VERSION"},
      {"server", 0, 0, G_OPTION_ARG_STRING_ARRAY, &servers, "A listening server (repeatable)",
       "PROTOCOL,HOST,SERVICE[,ssl]"},
      {}};
  GOptionContext *ctx = g_option_context_new("- the profiles iop-profiles writes for a set of servers");
  g_option_context_set_summary(ctx,
                               "Prints the profile list that a program on iop-profiles, listening on\n"
                               "these servers, gives its object references: one line per profile and\n"
                               "component.");
  g_option_context_set_description(ctx,
                                   "Examples:\n"
                                   "  ior local --server=IPv4,host.example,2809\n"
                                   "  ior local --giop=1.1 --server=IPv4,h,2809 --server=IPv4,h,2810,ssl \\\n"
                                   "            --server=UNIX,h,/run/orb.sock\n");
  g_option_context_add_main_entries(ctx, entries, nullptr);

  GError *error = nullptr;
  int status = IOR_EXIT_OK;
  GIOP_VersionIndex version = GIOP_1_2;
  std::vector<ServerConfig> configs;
  // The || stops at the first failure, so error is set at most once. The version is parsed only
  // when --giop was given; otherwise it stays GIOP_1_2.
  if (!g_option_context_parse(ctx, &argc, &argv, &error) || (giop && !giop_version_parse(giop, &version, &error))) {
    // Each branch that leaves IOR_EXIT_OK must also have set error, because the code below reads
    // error->message without a check.
    status = IOR_EXIT_USAGE;
  } else if (argc > 1) {
    g_set_error(&error, G_OPTION_ERROR, G_OPTION_ERROR_FAILED, "unexpected argument '%s'", argv[1]);
    status = IOR_EXIT_USAGE;
  } else {
    std::vector<std::string> notes;
    if (!server_configs_parse(servers, &configs, &notes, &error)) status = IOR_EXIT_USAGE;
    for (const std::string &n : notes) ior::report(ior::Grade::kNote, "", n);
  }

  if (status == IOR_EXIT_OK) {
    CORBA_ORB orb = server_configs_start_orb(configs, version);
    GString *out = g_string_new(nullptr);
    print_profile_records(out, orb->local_profiles);
    fputs(out->str, stdout);
    g_string_free(out, TRUE);
    Brenk_ORB_destroy(orb);
  } else {
    ior::report_plain(error->message);
    g_error_free(error);
  }
  // Both pointers are still null when their option was not given, which g_free and g_strfreev
  // accept.
  g_free(giop);
  g_strfreev(servers);
  g_option_context_free(ctx);
  return status;
}
