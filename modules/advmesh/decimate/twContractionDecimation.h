#pragma once
// Methods 4, 5 and 12: edge contraction in linear sweeps instead of a
// global order.  Method 4 collapses each vertex's shortest edge below an
// absolute length; method 5 the shortest edge of every triangle with a
// blunt corner; method 12 (PlyDecimate) alternates both in nine stages
// whose thresholds grow with the share of faces to remove, and leaves a
// mesh alone once it is below its face target.  A walk that throws has
// the topology of the meshes it walked rebuilt, and the method goes on.

#include <array>

class twApp;
class twFaceTargets;
class twTaskDataDecimateMesh;

class twContractionDecimation {
public:
  // Method 12's thresholds for a remaining percentage p.
  struct PlySchedule {
    double facesRemovedPerKept = 0.0;  // s = (100 - p) / p, 1e20 at p = 0
    double baseAngleDegrees = 0.0;     // A, at most 165
    double bluntDotLimit = 0.0;        // cos(180 - A)
    std::array<double, 6> relativeTolerance{};
    std::array<double, 6> flatnessLimit{};
  };
  static PlySchedule Schedule(float percent);

  explicit twContractionDecimation(twApp* app) : app_(app) {}

  bool ContractSmallEdges(const twTaskDataDecimateMesh& record);
  bool ContractBluntAngles(const twTaskDataDecimateMesh& record, const twFaceTargets& targets);
  bool PlyDecimate(const twTaskDataDecimateMesh& record, const twFaceTargets& targets);

private:
  twApp* app_;
};
