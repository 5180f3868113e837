#include "twToolHalvikScanAlignMesh.h"

#include "twApp.h"
#include "twHalvikRoutines.h"

// Named: the sources of the module share unity batches.
namespace halvik_align {
constexpr int kFlagsOffOnEnter[] = {0x1A002, 0x1015E};
}  // namespace halvik_align

void twToolHalvikScanAlignMesh::EnterViewLayout()
{
  twToolMeshAlign::EnterViewLayout();
  twHalvikRoutines::Prepare(*this);
  for (const int flag : halvik_align::kFlagsOffOnEnter)
    app_->SetBooleanFlag(flag, false, true);
}

void twToolHalvikScanAlignMesh::LeaveViewLayout()
{
  twHalvikRoutines::CleanUp(*this);
  twToolMeshAlign::LeaveViewLayout();
}
