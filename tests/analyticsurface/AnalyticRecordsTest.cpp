// The analytic section of the model file against bytes built by hand from
// its record layouts: what the manager writes, what it reads back (newer
// and older plane records, cylinders), and what it does with sections that
// are cut, mis-sized or followed by records of others, on its own and in
// the document walk.

#include "AnalyticBytes.h"
#include "AnalyticKernel.h"
#include "twAnalyticCylinder.h"
#include "twAnalyticDisk.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSphere.h"
#include "twChunkReader.h"
#include "twChunkWriter.h"
#include "twCylinder3d.h"
#include "twModelFile.h"
#include "twObjectRecords.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Events = std::vector<std::string>;

// The extents are uneven in u and v, whose flags are off, and mirrored in w, whose flag is on, so
// flags and extents agree here.
twPlane3d PlaneThree()
{
  twPlane3d p;
  p.origin = {1, 2, 3};
  p.umin = -1.5, p.umax = 2.25, p.vmin = -0.5, p.vmax = 4, p.wmin = -1, p.wmax = 1;
  p.symmetricU = false, p.symmetricV = false, p.symmetricW = true;
  return p;
}

twPlane3d PlaneSeven()
{
  twPlane3d p;
  p.origin = {-4, 0.5, 10};
  p.normal = {0, -0.6, 0.8};
  p.vAxis = {0, 0.8, 0.6};
  // v is flagged symmetric although its extents are -7.5 and 2. Saving and loading have to keep
  // both numbers as they are; a reader that mirrored one extent onto the other because of the flag
  // would fail on this plane.
  p.umin = -3, p.umax = 0.125, p.vmin = -7.5, p.vmax = 2, p.wmin = -0.25, p.wmax = 6;
  p.symmetricU = false, p.symmetricV = true, p.symmetricW = false;
  return p;
}

twCylinder3d Cylinder()
{
  twCylinder3d c({0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 2, 3, 4);
  // Set after construction, so the record must carry wmin itself and not just the radii and height
  // given to the constructor.
  c.wmin = -1.5;
  return c;
}

// Joined with the type code 0x1B000000 this index gives the object id 0x1F000001, which is the id
// the deletion event shows.
constexpr int kCylinderIndex = 0x4000001;

// Planes 3 and 7, the cylinder, and a sphere and a disk that are not saved.
Bytes GoldenSection()
{
  AnalyticBytes golden;
  // 516 is the 12-byte section head plus three records of 168 bytes. Planes come first in rising
  // index order, then the cylinder.
  golden.Section(516)
      .Record(0xA0101, 3, PlaneThree())
      .Record(0xA0101, 7, PlaneSeven())
      .Record(0xA0200, kCylinderIndex, Cylinder());
  return golden.bytes;
}

Bytes SaveSection(twAnalyticSurfaceMgrImpl& manager)
{
  twChunkWriter out;
  // A failed expectation does not end the helper, so the buffer is returned either way. Success
  // with an empty buffer is possible: that is the result for a manager without objects.
  EXPECT_TRUE(manager.Save(L"/models/a.twf", &out, 0x12000000, 1, nullptr, nullptr, nullptr, 0, 1, true));
  return out.Buffer();
}

bool Load(twAnalyticSurfaceMgrImpl& manager, const Bytes& bytes, uint64_t* position = nullptr)
{
  // The reader is given a pointer into bytes, so bytes has to stay alive and unchanged until the
  // position has been taken.
  twChunkReader in(bytes.data(), bytes.size());
  const bool loaded = manager.Load(L"/models/a.twf", &in, 1, nullptr, 0x20000, true, 0, 100);
  if (position)
    *position = in.Position();
  return loaded;
}

twPlane3d PlaneOf(twAnalyticSurfaceMgr& manager, int index)
{
  twPlane3d frame;
  // GetPlane makes a plane when the index has none, so a missing one would come back as a default
  // frame. Check IsPlane or the object count before relying on this helper.
  manager.GetPlane(index)->GetPlane3d(frame);
  return frame;
}

class AnalyticRecordsTest : public ::testing::Test {
protected:
  AnalyticKernel kernel;
  // The same manager through its public interface. It stands after kernel because members are
  // initialised in the order they are declared.
  twAnalyticSurfaceMgr& api = kernel.manager;

  void FillGoldenScene(twAnalyticSurfaceMgr& m)
  {
    // The objects are made in a different order from the one in the file, plane 7 and the cylinder
    // before plane 3, so the saved order cannot simply be the order of creation.
    m.GetSphere(0x300000);
    m.GetPlane(7)->SetPlane3d(PlaneSeven());
    m.GetDisk(9);
    m.GetCylinder(kCylinderIndex)->SetCylinder3d(Cylinder());
    m.GetPlane(3)->SetPlane3d(PlaneThree());
  }

  twModelFile::Status ReadDocument(const Bytes& records)
  {
    // Puts a real file start in front of the records and adds no end marker, so unless the records
    // hold one the walk ends when the data does. The manager is not cleared here; objects from an
    // earlier read would still be counted.
    twChunkWriter start;
    twObjectRecords::WriteFileStart(start, 3);
    Bytes document = start.Buffer();
    document.insert(document.end(), records.begin(), records.end());
    const std::map<int, twObjectMgr*> managers = {{0x1B000000, &kernel.manager}};
    return twModelFile::ReadMemory(&kernel.app, managers, document.data(), document.size(), L"/models/a.twf",
                                   twModelFile::kTypeTWF, twModelFile::ReadOptions());
  }
};

TEST_F(AnalyticRecordsTest, OurSaveIsTheGoldenSectionAndReadsBackToTheSameFrames)
{
  FillGoldenScene(api);
  const Bytes saved = SaveSection(kernel.manager);
  ASSERT_EQ(saved.size(), 516u);
  EXPECT_EQ(saved, GoldenSection());

  // A second kernel starts empty, so whatever it holds after the load came from the bytes.
  AnalyticKernel other;
  uint64_t position = 0;
  ASSERT_TRUE(Load(other.manager, GoldenSection(), &position));
  EXPECT_EQ(position, 516u);
  // Three and not five: the sphere and the disk of the scene left no record. Counting first also
  // matters because PlaneOf could create a plane that was not read.
  EXPECT_EQ(other.manager.GetNumObjects(), 3);
  EXPECT_TRUE(PlaneOf(other.manager, 3) == PlaneThree());
  EXPECT_TRUE(PlaneOf(other.manager, 7) == PlaneSeven());
  ASSERT_TRUE(other.manager.IsCylinder(kCylinderIndex));
  twCylinder3d cylinder;
  other.manager.GetCylinder(kCylinderIndex)->GetCylinder3d(cylinder);
  EXPECT_TRUE(static_cast<twPlane3d&>(cylinder) == Cylinder());
  EXPECT_EQ(SaveSection(other.manager), GoldenSection());
}

TEST_F(AnalyticRecordsTest, ManagersWithoutSavedKindsWriteLittleOrNothing)
{
  EXPECT_TRUE(SaveSection(kernel.manager).empty()) << "no objects, no section";
  // With objects present but none of a saved kind, the section head is still written, with a size
  // of 12 that covers only itself.
  api.GetSphere(0x300000);
  api.GetDisk(2);
  api.GetTrapezoid(4);
  AnalyticBytes headOnly;
  headOnly.Section(12);
  EXPECT_EQ(SaveSection(kernel.manager), headOnly.bytes);
}

TEST_F(AnalyticRecordsTest, ReadObjectsTakeTheirKeyAsIndexAndReplaceWhatItHeld)
{
  // Occupies the index of the first golden plane with another kind, so loading has to replace the
  // object and not fill it in.
  api.GetDisk(3);
  // Drops the messages from making the disk, so the next call returns only what loading posted.
  kernel.Events();
  ASSERT_TRUE(Load(kernel.manager, GoldenSection()));
  EXPECT_EQ(kernel.Events(), Events{"deleted 1b000003"}) << "read objects are not announced; the old one is";
  EXPECT_TRUE(api.IsPlane(3));
  for (int index : {3, 7, kCylinderIndex}) {
    twBasicObject* object = kernel.manager.GetObject(index);
    EXPECT_EQ(object->GetIndex(), index);
    EXPECT_STREQ(object->GetName(), L"");
    // The kind is the bare type code for the cylinder as well, although its index carries the
    // higher bit 0x4000000.
    EXPECT_EQ(object->GetKind(), 0x1B000000u);
  }
  kernel.manager.Clear();
  EXPECT_EQ(kernel.Events(), (Events{"deleted 1b000003", "deleted 1b000007", "deleted 1f000001"}));
}

TEST_F(AnalyticRecordsTest, OlderPlaneRecordsRebuildTheNormalAndHonourTheirFlags)
{
  AnalyticBytes::Legacy legacy;
  legacy.origin = {1, 2, 3};
  // Deliberately not perpendicular to u and v: if the reader took the stored normal, the checks
  // below would see the nines.
  legacy.normal = {9, 9, 9};
  legacy.u = {3, 4, 0};
  legacy.v = {0, 0, 2};
  legacy.symmetricU = false;
  legacy.symmetricV = true;
  legacy.umin = -5, legacy.umax = 1.5f;
  legacy.vmin = -0.3f, legacy.vmax = 0.3f;
  AnalyticBytes file;
  // The size word of an older record is not read.
  file.Section(12 + 136).LegacyRecord(4, legacy, 5);
  uint64_t position = 0;
  ASSERT_TRUE(Load(kernel.manager, file.bytes, &position));
  EXPECT_EQ(position, file.bytes.size());

  const twPlane3d p = PlaneOf(api, 4);
  EXPECT_EQ(p.origin, twVec3d(1, 2, 3));
  // Unlike the setters, reading an older record normalises the axes: (3, 4, 0) has length 5 and
  // becomes (0.6, 0.8, 0). The normal is then u cross v, (0.6, 0.8, 0) x (0, 0, 1) = (0.8, -0.6,
  // 0).
  EXPECT_NEAR(p.uAxis.x, 0.6, 1e-15);
  EXPECT_NEAR(p.uAxis.y, 0.8, 1e-15);
  EXPECT_EQ(p.vAxis, twVec3d(0, 0, 1));
  EXPECT_NEAR(p.normal.x, 0.8, 1e-15);
  EXPECT_NEAR(p.normal.y, -0.6, 1e-15);
  EXPECT_EQ(p.normal.z, 0.0);
  // Asymmetric u keeps both stored extents (set after the flag, the
  // mirror does not overwrite umax with -umin).
  EXPECT_EQ(p.umin, -5.0);
  EXPECT_EQ(p.umax, 1.5);
  // The extents are stored as floats, so the expected value is 0.3f widened to double, which is
  // not equal to 0.3.
  EXPECT_EQ(p.vmin, -double(0.3f));
  EXPECT_EQ(p.vmax, double(0.3f));
  EXPECT_FALSE(p.symmetricU);
  EXPECT_TRUE(p.symmetricV);
  EXPECT_TRUE(p.symmetricW);
  EXPECT_EQ(p.wmin, -1.0);
  EXPECT_EQ(p.wmax, 1.0);

  // Saved again, it is a plane record of today.
  const Bytes saved = SaveSection(kernel.manager);
  ASSERT_EQ(saved.size(), 12u + 168u);
  AnalyticBytes expected;
  // Built from the frame as read, so the normalised axes and the rebuilt normal are what gets
  // written, in 168 bytes.
  expected.Section(180).Record(0xA0101, 4, p);
  EXPECT_EQ(saved, expected.bytes);
}

TEST_F(AnalyticRecordsTest, DamagedSectionsMakeNothingOrStopWhereTheySay)
{
  const twPlane3d plane = PlaneThree();
  AnalyticBytes::Legacy legacy;
  legacy.u = {1, 0, 0};
  legacy.v = {0, 1, 0};
  auto cut = [](Bytes b, size_t drop) {
    b.resize(b.size() - drop);
    return b;
  };
  // Each row keeps this size of 180 whatever follows. The row with a good plane and a cut one
  // fails in a record starting at byte 180, so loading goes on by record heads and does not stop
  // at the stated size.
  AnalyticBytes sectionHead;
  sectionHead.Section(180);
  AnalyticBytes onePlane = sectionHead;
  onePlane.Record(0xA0101, 3, plane);
  AnalyticBytes withLegacy = sectionHead;
  withLegacy.LegacyRecord(5, legacy);
  AnalyticBytes withCylinder = sectionHead;
  withCylinder.Record(0xA0200, kCylinderIndex, Cylinder());
  // Takes the base bytes by value, so a row's additions do not leak into the rows that share the
  // same base.
  auto then = [](AnalyticBytes b, auto&& more) {
    more(b);
    return b.bytes;
  };

  struct Row {
    const char* name;
    Bytes bytes;
    bool loaded;
    int objects;
    uint64_t position;  // where a successful read leaves the reader
    twModelFile::Status document;
  };
  using S = twModelFile::Status;
  // The cuts are counted from the end. Dropping 154 of a plane record's 168 bytes leaves 14, the
  // 12-byte head and half of the index; dropping 122 of an older record's 136 leaves the same.
  // Position 180 is 12 + 168: the manager leaves the reader in front of a record it does not know,
  // and the document walk then judges that head by itself, which is why loaded can be true while
  // the document is Malformed.
  const Row rows[] = {
      {"section head cut", cut(sectionHead.bytes, 4), false, 0, 0, S::Malformed},
      {"record head cut", then(sectionHead, [](AnalyticBytes& b) { b.U32(0xA0101).U32(168); }), false, 0, 0,
       S::Malformed},
      {"plane index cut", cut(onePlane.bytes, 154), false, 0, 0, S::Malformed},
      {"plane body cut", cut(onePlane.bytes, 60), false, 0, 0, S::Malformed},
      {"plane padding cut", cut(onePlane.bytes, 1), false, 0, 0, S::Malformed},
      {"legacy index cut", cut(withLegacy.bytes, 122), false, 0, 0, S::Malformed},
      {"legacy body cut", cut(withLegacy.bytes, 3), false, 0, 0, S::Malformed},
      {"cylinder index cut", cut(withCylinder.bytes, 153), false, 0, 0, S::Malformed},
      {"cylinder body cut", cut(withCylinder.bytes, 100), false, 0, 0, S::Malformed},
      {"plane sized 167", then(sectionHead, [&](AnalyticBytes& b) { b.Record(0xA0101, 3, plane, 167); }), false, 0,
       0, S::Malformed},
      {"plane sized 169", then(sectionHead, [&](AnalyticBytes& b) { b.Record(0xA0101, 3, plane, 169); }), false, 0,
       0, S::Malformed},
      {"a good plane, then a cut one", cut(then(onePlane, [&](AnalyticBytes& b) { b.Record(0xA0101, 4, plane); }), 9),
       false, 1, 0, S::Malformed},
      {"a sphere record after a plane", then(onePlane, [](AnalyticBytes& b) { b.Head(0xA0300, 176).Zeros(164); }),
       true, 1, 180, S::Ok},
      {"an unknown record under 12 bytes", then(onePlane, [](AnalyticBytes& b) { b.Head(0xA0777, 8); }), true, 1, 180,
       S::Malformed},
      {"an unknown record past the end", then(onePlane, [](AnalyticBytes& b) { b.Head(0xA0777, 1000); }), true, 1,
       180, S::Malformed},
      {"the end marker inside", then(onePlane, [&](AnalyticBytes& b) { b.Head(1, 12).Record(0xA0101, 8, plane); }),
       true, 1, 180, S::Ok},
      {"three stray bytes", then(onePlane, [](AnalyticBytes& b) { b.U8(1).U8(2).U8(3); }), true, 1, 180, S::Ok},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    {
      AnalyticKernel k;
      uint64_t position = 0;
      EXPECT_EQ(Load(k.manager, row.bytes, &position), row.loaded);
      EXPECT_EQ(k.manager.GetNumObjects(), row.objects);
      // After a failed load the position is not checked, so the 0 in those rows carries no
      // meaning.
      if (row.loaded) {
        EXPECT_EQ(position, row.position);
      }
      EXPECT_TRUE(k.Events().empty());
    }
    // The fixture's kernel serves all rows, so a plane kept from the row before would spoil the
    // count.
    kernel.manager.Clear();
    EXPECT_EQ(ReadDocument(row.bytes), row.document);
    EXPECT_EQ(kernel.manager.GetNumObjects(), row.objects) << "what was read before the damage stays";
  }
}

TEST_F(AnalyticRecordsTest, TheDocumentHandsOverOnlyTheSectionAndGoesOnAfterIt)
{
  // A record at the top level, without its section head, belongs to no
  // manager: the document ends there.
  AnalyticBytes stray;
  stray.Record(0xA0101, 3, PlaneThree());
  EXPECT_EQ(ReadDocument(stray.bytes), twModelFile::Status::Ok);
  EXPECT_EQ(kernel.manager.GetNumObjects(), 0);

  // Two sections in a row, the second after a unit chunk the document
  // reads itself.
  AnalyticBytes two;
  two.Section(180).Record(0xA0101, 3, PlaneThree());
  // A 12-byte head and one 4-byte value. The first load has to stop exactly at this head for the
  // document to read it.
  two.Head(twObjectRecords::kTagUnit, 16).U32(9);
  two.Section(180).Record(0xA0200, kCylinderIndex, Cylinder());
  EXPECT_EQ(ReadDocument(two.bytes), twModelFile::Status::Ok);
  // The plane from the first section survives the second one: loading adds to the manager and does
  // not clear it.
  EXPECT_TRUE(api.IsPlane(3));
  EXPECT_TRUE(api.IsCylinder(kCylinderIndex));
  EXPECT_EQ(kernel.app.GetLongFlag(0x26000), 9);
}

}  // namespace
