// STL import of a million facets, binary and text, against the physical
// limit (a plain read of the file into memory) and other readers of the
// same files in the same run: OpenMesh's read_mesh, which merges coincident
// points as we do, and Open3D's ReadTriangleMesh.
//
// The model is a torus of 2 x 1000 x 500 facets over 500,000 vertices: a
// closed surface in which every vertex is shared by six facets, so merging
// matters and the topology build sees a full manifold.  Both files are made
// here in /tmp before anything runs: the binary one by our writer, the text
// one as CAD exporters print it (lower case, indented, numbers in %e).
//
// Our side is measured in three steps: the parse (read the file into
// memory, find the facets and their box), parse plus merge (the indexed
// arrays, no kernel), and the whole import through a kernel host with the
// built module (read, merge, mesh, topology, normals, compaction).  Each is checked
// once against the known counts before it is timed; the summary gives MB/s
// and the ratios that matter: parsing against the plain read, our whole
// import against the other readers.

#include "FileIOHost.h"
#include "twChunkWriter.h"
#include "twPointSet.h"
#include "twStlParser.h"
#include "twStlWelder.h"
#include "twStlWriter.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twWholeFile.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#if TW_HAVE_OPENMESH
#include <OpenMesh/Core/IO/MeshIO.hh>
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>
#endif
#if TW_HAVE_OPEN3D
#include <open3d/geometry/TriangleMesh.h>
#include <open3d/io/TriangleMeshIO.h>
#include <open3d/utility/Logging.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRing = 1000;
constexpr int kTube = 500;
constexpr size_t kFacets = size_t(2) * kRing * kTube;
constexpr size_t kVertices = size_t(kRing) * kTube;

struct BenchFile {
  const char* form;
  std::string path;
  size_t bytes = 0;
};

BenchFile gFiles[2] = {{"binary", "/tmp/twStlBench_torus_binary.stl"}, {"text", "/tmp/twStlBench_torus_text.stl"}};

// Seconds per run and the counts each reader found, by benchmark name.
std::map<std::string, double> gSeconds;
std::map<std::string, std::string> gFound;

void Fail(const std::string& what)
{
  std::fprintf(stderr, "%s\n", what.c_str());
  std::exit(1);
}

twVec3f TorusPoint(int i, int j)
{
  const double u = 2.0 * M_PI * (i % kRing) / kRing;
  const double v = 2.0 * M_PI * (j % kTube) / kTube;
  const double r = 100.0 + 30.0 * std::cos(v);
  return twVec3f(float(r * std::cos(u)), float(r * std::sin(u)), float(30.0 * std::sin(v)));
}

template <class Visit>
void ForEachTorusFacet(Visit&& visit)
{
  for (int i = 0; i < kRing; ++i)
    for (int j = 0; j < kTube; ++j) {
      const twVec3f a = TorusPoint(i, j), b = TorusPoint(i + 1, j), c = TorusPoint(i + 1, j + 1),
                    d = TorusPoint(i, j + 1);
      const twVec3f first[3] = {a, b, c};
      const twVec3f second[3] = {a, c, d};
      visit(first);
      visit(second);
    }
}

twVec3f NormalOf(const twVec3f* c) { return (c[1] - c[0]).Cross(c[2] - c[0]).Normalized(); }

void MakeFiles()
{
  FILE* binary = std::fopen(gFiles[0].path.c_str(), "wb");
  if (!binary)
    Fail("cannot write " + gFiles[0].path);
  {
    twChunkWriter out(binary);
    twStlWriter writer(out);
    writer.BeginBinary(kFacets);
    ForEachTorusFacet([&](const twVec3f* c) { writer.BinaryFacet(NormalOf(c), c); });
    if (!out.Ok())
      Fail("writing the binary file failed");
  }
  std::fclose(binary);

  FILE* text = std::fopen(gFiles[1].path.c_str(), "wb");
  if (!text)
    Fail("cannot write " + gFiles[1].path);
  std::fputs("solid torus\n", text);
  ForEachTorusFacet([&](const twVec3f* c) {
    const twVec3f n = NormalOf(c);
    std::fprintf(text, "  facet normal %e %e %e\n    outer loop\n", n.x, n.y, n.z);
    for (int k = 0; k < 3; ++k)
      std::fprintf(text, "      vertex %e %e %e\n", c[k].x, c[k].y, c[k].z);
    std::fputs("    endloop\n  endfacet\n", text);
  });
  std::fputs("endsolid torus\n", text);
  if (std::fclose(text) != 0)
    Fail("writing the text file failed");
  for (BenchFile& file : gFiles)
    file.bytes = std::filesystem::file_size(file.path);
}

void CountBytes(benchmark::State& state, const BenchFile& file)
{
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.bytes));
}

// --- The physical limit --------------------------------------------------------------------

void PlainRead(benchmark::State& state, const BenchFile* file)
{
  std::vector<char> buffer(file->bytes);
  for (auto _ : state) {
    const int fd = ::open(file->path.c_str(), O_RDONLY);
    size_t got = 0;
    while (got < buffer.size()) {
      const ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
      if (n <= 0)
        break;
      got += static_cast<size_t>(n);
    }
    ::close(fd);
    benchmark::DoNotOptimize(buffer.data());
    if (got != file->bytes)
      Fail("short read of " + file->path);
  }
  CountBytes(state, *file);
}

// --- Ours ----------------------------------------------------------------------------------

void Parse(benchmark::State& state, const BenchFile* file)
{
  for (auto _ : state) {
    twWholeFile whole;
    whole.Read(file->path);
    twStlFacets facets;
    twStlParser::Read(whole.Bytes(), facets);
    benchmark::DoNotOptimize(facets.boxMax);
    if (facets.count != kFacets)
      Fail(std::string("the parser found ") + std::to_string(facets.count) + " facets in the " + file->form + " file");
  }
  CountBytes(state, *file);
  gFound[std::string("Parse/") + file->form] = std::to_string(kFacets) + " facets";
}

void ParseAndMerge(benchmark::State& state, const BenchFile* file)
{
  twStlMesh mesh;
  for (auto _ : state) {
    twWholeFile whole;
    whole.Read(file->path);
    twStlFacets facets;
    twStlParser::Read(whole.Bytes(), facets);
    twStlWelder::Weld(facets, twStlWelder::Options(), mesh);
    benchmark::DoNotOptimize(mesh.positions.data());
    if (mesh.positions.size() != kVertices || mesh.triangles.size() != kFacets)
      Fail(std::string("the merge of the ") + file->form + " file made " + std::to_string(mesh.positions.size()) +
           " vertices and " + std::to_string(mesh.triangles.size()) + " triangles");
  }
  CountBytes(state, *file);
  gFound[std::string("Merge/") + file->form] = std::to_string(mesh.positions.size()) + " v / " + std::to_string(mesh.triangles.size()) + " f";
}

FileIOHost& Host()
{
  static FileIOHost host(std::vector<std::string>{TW_STL_MODULE});
  if (!host.Started())
    Fail("the kernel host did not start");
  return host;
}

void Import(benchmark::State& state, const BenchFile* file)
{
  FileIOHost& host = Host();
  int vertices = 0, faces = 0;
  for (auto _ : state) {
    if (!host.ImportSucceeded(FileIOHost::Request(file->path)))
      Fail(std::string("the import of the ") + file->form + " file failed");
    state.PauseTiming();
    int index = -1;
    host.Meshes()->GetFirstObjectIndex(&index);
    twTriMesh* mesh = host.Meshes()->GetMesh(index);
    vertices = mesh->GetPointSetSlot(0)->GetNumLiveElements();
    faces = mesh->GetTriSet()->GetNumLiveElements();
    if (size_t(vertices) != kVertices || size_t(faces) != kFacets)
      Fail(std::string("the import of the ") + file->form + " file made " + std::to_string(vertices) +
           " vertices and " + std::to_string(faces) + " faces");
    host.Clear();
    state.ResumeTiming();
  }
  CountBytes(state, *file);
  gFound[std::string("Import/") + file->form] = std::to_string(vertices) + " v / " + std::to_string(faces) + " f";
}

// --- Other readers -------------------------------------------------------------------------

#if TW_HAVE_OPENMESH
void OpenMeshRead(benchmark::State& state, const BenchFile* file)
{
  size_t vertices = 0, faces = 0;
  for (auto _ : state) {
    OpenMesh::TriMesh_ArrayKernelT<> mesh;
    if (!OpenMesh::IO::read_mesh(mesh, file->path))
      Fail(std::string("OpenMesh cannot read the ") + file->form + " file");
    vertices = mesh.n_vertices();
    faces = mesh.n_faces();
  }
  CountBytes(state, *file);
  gFound[std::string("OpenMesh/") + file->form] = std::to_string(vertices) + " v / " + std::to_string(faces) + " f";
}
#endif

#if TW_HAVE_OPEN3D
void Open3DRead(benchmark::State& state, const BenchFile* file)
{
  size_t vertices = 0, faces = 0;
  for (auto _ : state) {
    open3d::geometry::TriangleMesh mesh;
    if (!open3d::io::ReadTriangleMesh(file->path, mesh))
      Fail(std::string("Open3D cannot read the ") + file->form + " file");
    vertices = mesh.vertices_.size();
    faces = mesh.triangles_.size();
  }
  CountBytes(state, *file);
  gFound[std::string("Open3D/") + file->form] = std::to_string(vertices) + " v / " + std::to_string(faces) + " f";
}
#endif

// Keeps the seconds per run of every benchmark for the summary: with
// --benchmark_repetitions the fastest repetition, the one a shared machine
// disturbed least (the aggregates are no runs).
class Collector : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override
  {
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations <= 0 || run.run_type == Run::RT_Aggregate)
        continue;
      std::string name = run.benchmark_name();
      if (const size_t suffix = name.find("/real_time"); suffix != std::string::npos)
        name.erase(suffix);
      const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
      const auto [it, fresh] = gSeconds.emplace(name, seconds);
      if (!fresh)
        it->second = std::min(it->second, seconds);
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

const char* const kSteps[][2] = {{"Read", "plain read (the limit)"},
                                 {"Parse", "our parse"},
                                 {"Merge", "our parse + merge"},
                                 {"Import", "our whole import"},
                                 {"OpenMesh", "OpenMesh read_mesh"},
                                 {"Open3D", "Open3D ReadTriangleMesh"}};

bool SecondsOf(const std::string& step, const BenchFile& file, double& out)
{
  const auto it = gSeconds.find(step + "/" + file.form);
  if (it == gSeconds.end() || it->second <= 0)
    return false;
  out = it->second;
  return true;
}

void PrintSummary()
{
  std::printf("\nSTL import of a torus, %zu facets over %zu vertices\n", kFacets, kVertices);
  for (const BenchFile& file : gFiles) {
    std::printf("\n%s file, %.1f MB\n", file.form, file.bytes / 1e6);
    std::printf("  %-28s %10s %10s %s\n", "", "ms", "MB/s", "found");
    for (const auto& step : kSteps) {
      double s = 0;
      if (!SecondsOf(step[0], file, s)) {
        std::printf("  %-28s %10s %10s not run\n", step[1], "-", "-");
        continue;
      }
      const auto found = gFound.find(std::string(step[0]) + "/" + file.form);
      std::printf("  %-28s %10.1f %10.0f %s\n", step[1], s * 1e3, file.bytes / s / 1e6,
                  found == gFound.end() ? "" : found->second.c_str());
    }
    double read = 0, parse = 0, merge = 0, import = 0, other = 0;
    if (SecondsOf("Read", file, read) && SecondsOf("Parse", file, parse))
      std::printf("  parse speed / plain read speed:          %.2f\n", read / parse);
    if (SecondsOf("Read", file, read) && SecondsOf("Merge", file, merge))
      std::printf("  parse + merge speed / plain read speed:  %.2f\n", read / merge);
    if (SecondsOf("Import", file, import) && SecondsOf("OpenMesh", file, other))
      std::printf("  whole import, times faster than OpenMesh: %.1f\n", other / import);
    if (SecondsOf("Import", file, import) && SecondsOf("Open3D", file, other))
      std::printf("  whole import, times faster than Open3D:   %.1f\n", other / import);
  }
}

void RegisterAll()
{
  for (BenchFile& file : gFiles) {
    const std::string form = file.form;
    benchmark::RegisterBenchmark(("Read/" + form).c_str(), PlainRead, &file)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Parse/" + form).c_str(), Parse, &file)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Merge/" + form).c_str(), ParseAndMerge, &file)->Unit(benchmark::kMillisecond);
    // The import runs on the kernel's worker: only the wall clock sees it.
    benchmark::RegisterBenchmark(("Import/" + form).c_str(), Import, &file)->Unit(benchmark::kMillisecond)->UseRealTime();
#if TW_HAVE_OPENMESH
    benchmark::RegisterBenchmark(("OpenMesh/" + form).c_str(), OpenMeshRead, &file)->Unit(benchmark::kMillisecond);
#endif
#if TW_HAVE_OPEN3D
    benchmark::RegisterBenchmark(("Open3D/" + form).c_str(), Open3DRead, &file)->Unit(benchmark::kMillisecond);
#endif
  }
}

}  // namespace

int main(int argc, char** argv)
{
#if TW_HAVE_OPEN3D
  open3d::utility::SetVerbosityLevel(open3d::utility::VerbosityLevel::Error);
#endif
  MakeFiles();
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  PrintSummary();
  benchmark::Shutdown();
  for (const BenchFile& file : gFiles)
    std::filesystem::remove(file.path);
  return 0;
}
