// Names of per-object export files: by index, by object name (cleaned), and
// never the same file twice in one export.

#include "twExportFileNamer.h"

#include <gtest/gtest.h>

namespace {

// Checks the namer that turns an export path, an object index and an object name into one path per
// object. The last argument picks the form: false puts the index behind the file name, true uses
// the cleaned object name. A namer remembers what it has given out, so the order of calls counts.
TEST(ExportFileNamer, IndexFormKeepsThreeDigitsAtLeast)
{
  twExportFileNamer namer(L"/data/out.pts");
  EXPECT_EQ(namer.FileFor(1, L"A", false), L"/data/out_001.pts");
  EXPECT_EQ(namer.FileFor(2, L"A", false), L"/data/out_002.pts");
  EXPECT_EQ(namer.FileFor(1234, L"A", false), L"/data/out_1234.pts");
  twExportFileNamer dotted(L"/my.data/scan.v2.xyz");
  EXPECT_EQ(dotted.FileFor(7, L"", false), L"/my.data/scan.v2_007.xyz") << "only the file name's last dot counts";
}

TEST(ExportFileNamer, NameFormGoesBesideThePathWithItsExtension)
{
  twExportFileNamer namer(L"C:/data/x.asc");
  EXPECT_EQ(namer.FileFor(1, L"A", true), L"C:/data/A.asc");
  twExportFileNamer bare(L"x.asc");
  EXPECT_EQ(bare.FileFor(1, L"A", true), L"A.asc");
}

TEST(ExportFileNamer, ObjectNamesCannotLeaveTheFolderOrCollide)
{
  struct Case {
    const wchar_t* name;
    const wchar_t* file;
  };
  // The rows share one namer and depend on their order: "a/b" is cleaned to a_b, so the later
  // "a_b" must become a_b_1. An empty name falls back to the index form.
  const Case cases[] = {
      {L"scan", L"/out/scan.pts"},
      {L"scan", L"/out/scan_1.pts"},
      {L"scan", L"/out/scan_2.pts"},
      {L"../../etc/passwd", L"/out/.._.._etc_passwd.pts"},
      {L"a\\b:c*d?e\"f<g>h|i", L"/out/a_b_c_d_e_f_g_h_i.pts"},
      {L"tab\there", L"/out/tab_here.pts"},
      {L"a/b", L"/out/a_b.pts"},
      {L"a_b", L"/out/a_b_1.pts"},
      {L"", L"/out/x_009.pts"},
      {L"Zürich", L"/out/Zürich.pts"},
  };
  twExportFileNamer namer(L"/out/x.pts");
  for (const Case& c : cases)
    EXPECT_EQ(namer.FileFor(9, c.name, true), c.file);
}

}  // namespace
