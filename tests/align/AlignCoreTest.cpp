// The pieces of one ICP pass on their own: the box test, the trimming of
// pairs, the Cholesky factor and solve, the quaternion of a rotation, and
// the point-to-plane step on pairs whose answer is known.

#include "twCorrespondenceSearch.h"
#include "twPointToPlaneSolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace AlignCore {

// Pair i lies at x = i and is separated along y alone, by distances[i]. The normal is also y, so
// point distance and distance to the plane are the same number. Tests can thus read a pair's
// distance from partner.y and its original position from moving.x, and the offset of 1000 keeps
// partner indices distinct from moving ones.
twAlignPairs PairsAtDistances(const std::vector<float>& distances)
{
  twAlignPairs pairs;
  for (size_t i = 0; i < distances.size(); ++i) {
    pairs.movingIndices.push_back(int(i));
    pairs.partnerIndices.push_back(int(i) + 1000);
    pairs.moving.emplace_back(float(i), 0.0f, 0.0f);
    pairs.partner.emplace_back(float(i), distances[i], 0.0f);
    pairs.normals.emplace_back(0.0f, 1.0f, 0.0f);
  }
  return pairs;
}

// Boxes are closed: a shared face or even a single shared corner counts as overlap, so the
// comparison has to accept equal bounds.
TEST(AlignCore, TouchingBoxesOverlapAndSeparatedOnesDoNot)
{
  const twBox3f unit({0, 0, 0}, {1, 1, 1});
  struct Row {
    const char* name;
    twBox3f other;
    bool overlap;
  } rows[] = {
      {"touching face", twBox3f({1, 0, 0}, {2, 1, 1}), true},
      {"touching corner", twBox3f({1, 1, 1}, {2, 2, 2}), true},
      {"inside", twBox3f({0.2f, 0.2f, 0.2f}, {0.5f, 0.5f, 0.5f}), true},
      {"apart in x", twBox3f({1.01f, 0, 0}, {2, 1, 1}), false},
      {"apart in z below", twBox3f({0, 0, -2}, {1, 1, -0.01f}), false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(twCorrespondenceSearch::BoxesOverlap(unit, row.other), row.overlap) << row.name;
    // The same row with the arguments swapped, since the answer must not depend on which box comes
    // first.
    EXPECT_EQ(twCorrespondenceSearch::BoxesOverlap(row.other, unit), row.overlap) << row.name;
  }
}

// The distances are deliberately unsorted, so the first pair still being 3 shows that nothing was
// reordered. The answer 1e33 is a limit far beyond these distances, in effect no cut.
TEST(AlignCore, TrimZeroKeepsEveryPairAndAnswersNoCut)
{
  twAlignPairs pairs = PairsAtDistances({3, 1, 2});
  EXPECT_FLOAT_EQ(twCorrespondenceSearch::TrimPairs(0, pairs, true), 1e33f);
  ASSERT_EQ(pairs.Count(), 3);
  EXPECT_FLOAT_EQ(pairs.partner[0].y, 3.0f);
}

TEST(AlignCore, TrimDropsTheFarthestKeepingOrderAndTies)
{
  // 100 distinct distances in shuffled order: 3 % off keeps 97.
  std::vector<float> distances;
  // 37 and 100 share no factor, so the formula visits each value from 1 to 100 once: 1, 38, 75, 12
  // and so on.
  for (int i = 0; i < 100; ++i)
    distances.push_back(float((i * 37) % 100 + 1));
  twAlignPairs pairs = PairsAtDistances(distances);
  const float cut = twCorrespondenceSearch::TrimPairs(3, pairs, true);
  EXPECT_EQ(pairs.Count(), 97);
  // The cut is the largest distance kept: 98, 99 and 100 are dropped and 97 stays.
  EXPECT_FLOAT_EQ(cut, 97.0f);
  // The indices were handed out in ascending order, so a strictly rising sequence means the
  // survivors were not rearranged.
  for (int i = 1; i < pairs.Count(); ++i)
    EXPECT_LT(pairs.movingIndices[i - 1], pairs.movingIndices[i]) << "pair order kept";
  for (int i = 0; i < pairs.Count(); ++i) {
    EXPECT_LE(pairs.partner[i].y, 97.0f);
    EXPECT_EQ(pairs.normals[i].y, 1.0f);
    EXPECT_EQ(int(pairs.moving[i].x), pairs.movingIndices[i]) << "lists stay parallel";
  }

  // Ties at the cut are all kept.
  std::vector<float> tied(100, 5.0f);
  // Three percent would allow three removals, but the cut falls on 5, which 99 pairs share. Only
  // the pair at 9 lies beyond it, so 99 remain.
  tied[0] = 9.0f;
  twAlignPairs tiedPairs = PairsAtDistances(tied);
  twCorrespondenceSearch::TrimPairs(3, tiedPairs, true);
  EXPECT_EQ(tiedPairs.Count(), 99);

  // A single pair must survive the trimming, and the cut is then its own distance.
  twAlignPairs one = PairsAtDistances({2.0f});
  EXPECT_FLOAT_EQ(twCorrespondenceSearch::TrimPairs(3, one, false), 2.0f);
  EXPECT_EQ(one.Count(), 1);
}

TEST(AlignCore, CholeskyFailsOnZeroAndNegativePivotsWithTheirLines)
{
  struct Row {
    const char* name;
    double pivot;
    std::string line;
  } rows[] = {
      {"zero pivot", 0.0, "Cholesky: matrix not pos.def.\n"},
      {"negative pivot", -4.0, "Cholesky: matrix not pos.semidef. (-4.000000)\n"},
  };
  for (const Row& row : rows) {
    double A[6][6] = {};
    for (int i = 0; i < 6; ++i)
      A[i][i] = 1.0;
    // The rest is the identity, so no elimination step alters this entry and the fourth pivot is
    // exactly the value in the row. That is why the message can be compared with the printed
    // -4.000000.
    A[3][3] = row.pivot;
    double diag[6];
    // Capture has to start before the call and is ended by GetCapturedStderr, so each row gets
    // only its own output.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(twPointToPlaneSolver::CholeskyDecompose(A, diag)) << row.name;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), row.line) << row.name;
  }
}

TEST(AlignCore, CholeskySolvesASymmetricSystem)
{
  // A = L L^T with a known L; b = A x for a known x.
  double L[6][6] = {};
  // The diagonal runs from 2 to 7 and is never zero, which makes L L^T positive definite. Entries
  // below it are nonzero too, for example L[2][1] = 0.4, so the solve must use them.
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j <= i; ++j)
      L[i][j] = i == j ? 2.0 + i : 0.1 * (i + j + 1);
  double A[6][6] = {};
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      for (int k = 0; k < 6; ++k)
        A[i][j] += L[i][k] * L[j][k];
  const double x[6] = {1, -2, 3, -4, 5, -6};
  // Formed before the factorisation, because CholeskyDecompose receives A itself, not a copy.
  double b[6] = {};
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      b[i] += A[i][j] * x[j];
  double diag[6], solved[6];
  ASSERT_TRUE(twPointToPlaneSolver::CholeskyDecompose(A, diag));
  twPointToPlaneSolver::CholeskySolve(diag, A, b, solved);
  for (int i = 0; i < 6; ++i)
    EXPECT_NEAR(solved[i], x[i], 1e-9);
}

// Each row's quaternion is turned into a matrix by the standard formula and must come back. For
// the half turn about x the matrix is diag(1, -1, -1) with trace -1, so the largest diagonal entry
// decides the branch.
TEST(AlignCore, QuaternionOfEachBranch)
{
  // A 180 degree turn about each axis takes the three largest-diagonal
  // branches; a small turn takes the positive-trace one.
  struct Row {
    const char* name;
    double q[4];  // w, x, y, z
  } rows[] = {
      {"trace positive", {std::cos(0.2), std::sin(0.2), 0, 0}},
      {"x largest", {0, 1, 0, 0}},
      {"y largest", {0, 0, 1, 0}},
      {"z largest", {0, 0, 0, 1}},
  };
  for (const Row& row : rows) {
    const double w = row.q[0], x = row.q[1], y = row.q[2], z = row.q[3];
    const double R[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                            {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                            {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
    double M[16] = {};
    // M is stored by columns: row r, column c goes to 4 * c + r. Swapping the two would pass the
    // inverse rotation, which only the small turn would reveal, as half turns are symmetric.
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        M[4 * c + r] = R[r][c];
    M[15] = 1.0;
    double q[4];
    twPointToPlaneSolver::RotationToQuaternion(M, q);
    // q and -q describe the same rotation, so the result is flipped to the side of the expected
    // one before the components are compared.
    const double sign = q[0] * w + q[1] * x + q[2] * y + q[3] * z < 0 ? -1.0 : 1.0;
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(sign * q[k], row.q[k], 1e-12) << row.name << " component " << k;
  }
}

// Points on the three faces of a corner, with their face normals.
void Corner(std::vector<twVec3f>& points, std::vector<twVec3f>& normals)
{
  // Gives 75 points. The half steps keep the faces from sharing points, and the three
  // perpendicular normals pin down a shift in each direction.
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      points.emplace_back(float(i), float(j), 0.0f);
      normals.emplace_back(0.0f, 0.0f, 1.0f);
      points.emplace_back(float(i), 0.0f, float(j) + 0.5f);
      normals.emplace_back(0.0f, 1.0f, 0.0f);
      points.emplace_back(0.0f, float(i) + 0.5f, float(j) + 0.5f);
      normals.emplace_back(1.0f, 0.0f, 0.0f);
    }
}

TEST(AlignCore, CoincidentPairsGiveTheIdentity)
{
  std::vector<twVec3f> points, normals;
  Corner(points, normals);
  // Layout of the answer: the quaternion w, x, y, z in 0 to 3, then the translation in 4 to 6. The
  // identity is therefore a 1 followed by six zeros.
  double out[7];
  ASSERT_TRUE(twPointToPlaneSolver::SolvePointToPlane(points, points, normals, out));
  EXPECT_NEAR(out[0], 1.0, 1e-12);
  for (int k = 1; k < 7; ++k)
    EXPECT_NEAR(out[k], 0.0, 1e-9);
}

TEST(AlignCore, PointToPlaneRecoversAShiftAndFailsOnParallelNormals)
{
  std::vector<twVec3f> partner, normals;
  Corner(partner, normals);
  std::vector<twVec3f> moving;
  // The moving points are the partners minus the shift, so the solver must answer with plus the
  // shift to bring them back.
  for (const twVec3f& p : partner)
    moving.push_back(p - twVec3f(0.01f, 0.02f, -0.03f));
  double out[7];
  ASSERT_TRUE(twPointToPlaneSolver::SolvePointToPlane(moving, partner, normals, out));
  EXPECT_NEAR(out[0], 1.0, 1e-6);
  EXPECT_NEAR(out[4], 0.01, 1e-5);
  EXPECT_NEAR(out[5], 0.02, 1e-5);
  EXPECT_NEAR(out[6], -0.03, 1e-5);

  // All normals parallel: the turn about them and the sliding are free.
  std::vector<twVec3f> flat, up;
  for (int i = 0; i < 30; ++i) {
    flat.emplace_back(float(i % 6), float(i / 6), 0.0f);
    up.emplace_back(0.0f, 0.0f, 1.0f);
  }
  testing::internal::CaptureStderr();
  EXPECT_FALSE(twPointToPlaneSolver::SolvePointToPlane(flat, flat, up, out));
  // Searched for instead of compared whole, since the failing factorisation can write a line of
  // its own to the same stream.
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Warning: Cholesky failed\n"), std::string::npos);
}

}  // namespace AlignCore
