// Every input of fuzz/corpus/ through the checks of the fuzz harnesses: the
// seeds, and the inputs of past findings kept as regression cases.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../fuzz/ior-check.h"
#include "../fuzz/string-check.h"

// The corbaloc: parser is the tool's own code, which no library that the
// suites link holds: it is built into this suite from its sources.
#include "../tools/ior/input/corbaloc.cc"
#include "../tools/ior/common/text-escape.cc"

namespace {

struct CorpusFile {
  std::string harness;  // "ior" or "string"
  std::string name;
};

void PrintTo(const CorpusFile &f, std::ostream *os) { *os << f.harness << "/" << f.name; }

std::vector<CorpusFile> corpus_files() {
  std::vector<CorpusFile> files;
  for (const char *harness : {"ior", "string"}) {
    std::string dir = std::string(IOP_SOURCE_DIR) + "/fuzz/corpus/" + harness;
    GDir *d = g_dir_open(dir.c_str(), 0, nullptr);
    if (!d) continue;
    while (const char *name = g_dir_read_name(d)) files.push_back({harness, name});
    g_dir_close(d);
  }
  std::sort(files.begin(), files.end(), [](auto &a, auto &b) { return a.harness + a.name < b.harness + b.name; });
  return files;
}

std::string test_name(const CorpusFile &f) {
  std::string s = f.harness + "_" + f.name;
  for (char &c : s)
    if (!g_ascii_isalnum(c)) c = '_';
  return s;
}

class FuzzCorpus : public testing::TestWithParam<CorpusFile> {
 protected:
  static void SetUpTestSuite() { iop_fuzz::install_log_handler(); }
};

TEST_P(FuzzCorpus, PassesTheHarnessChecks) {
  const CorpusFile &f = GetParam();
  std::string path = std::string(IOP_SOURCE_DIR) + "/fuzz/corpus/" + f.harness + "/" + f.name;
  gchar *data = nullptr;
  gsize size = 0;
  ASSERT_TRUE(g_file_get_contents(path.c_str(), &data, &size, nullptr)) << path;
  auto *octets = reinterpret_cast<const guint8 *>(data);
  std::string finding = f.harness == "ior" ? iop_fuzz::check_ior_input(octets, size)
                                           : iop_fuzz::check_string_input(octets, size);
  EXPECT_EQ(finding, "") << path;
  g_free(data);
}

INSTANTIATE_TEST_SUITE_P(Corpus, FuzzCorpus, testing::ValuesIn(corpus_files()),
                         [](const auto &info) { return test_name(info.param); });

TEST(FuzzCorpus, HoldsSeedsForBothHarnesses) {
  std::vector<CorpusFile> files = corpus_files();
  EXPECT_TRUE(std::any_of(files.begin(), files.end(), [](auto &f) { return f.harness == "ior"; }));
  EXPECT_TRUE(std::any_of(files.begin(), files.end(), [](auto &f) { return f.harness == "string"; }));
}

// Found by the string harness: a URL that names its IIOP version was
// rejected as malformed, whatever the version.
TEST(FuzzFindings, CorbalocVersionedAddressParses) {
  CorbalocAddrs addrs{};
  GError *error = nullptr;
  ASSERT_TRUE(ior_corbaloc_parse("corbaloc:iiop:1.2@box:2809/k", &addrs, &error))
      << (error ? error->message : "");
  ASSERT_EQ(addrs.n_addrs, 1u);
  EXPECT_EQ(addrs.addrs[0].major, 1);
  EXPECT_EQ(addrs.addrs[0].minor, 2);
  EXPECT_STREQ(addrs.addrs[0].host, "box");
  ior_corbaloc_clear(&addrs);
}

}  // namespace
