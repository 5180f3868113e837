#include "twToolMeshUVDomainRotate.h"

#include "twTaskDataRotateMesh.h"
#include "twWidget.h"

// Named: the sources of the module share unity batches.
namespace uv_domain_rotate {

// The trackball, the view ring and the x and y rings: all but the z ring.
constexpr int kPartsOff[] = {0, 1, 2, 3};

}  // namespace uv_domain_rotate

// The layout shown is the value the flat view gives long flag 0x20081.
twToolMeshUVDomainRotate::twToolMeshUVDomainRotate(int objectKind, int uvLayer) : twToolMeshRotate(objectKind)
{
  viewModeStyle = uvLayer;
}

bool twToolMeshUVDomainRotate::Enter(bool sameGroup)
{
  EnterFlatView();
  const bool answer = twToolMeshRotate::Enter(sameGroup);
  if (twWidget* widget = GetWidget())
    for (const int part : uv_domain_rotate::kPartsOff)
      widget->DisablePart(part);
  if (twTaskDataRotateMesh* options = OptionsRecord()) {
    keptRotateFrame_ = options->rotateFrame;
    options->rotateFrame = 0;
  }
  return answer;
}

// Finished after the layout had gone, the edit would apply the transforms
// under the restored frame key and leave the layout's own untouched.
void twToolMeshUVDomainRotate::Exit(bool sameGroup)
{
  twToolMeshRotate::Exit(sameGroup);
  LeaveFlatView();
  if (twWidget* widget = GetWidget())
    for (const int part : uv_domain_rotate::kPartsOff)
      widget->EnablePart(part);
  if (twTaskDataRotateMesh* options = OptionsRecord())
    options->rotateFrame = keptRotateFrame_;
}

void twToolMeshUVDomainRotate::AfterEnter()
{
  ShowGridMode1();
  twToolMeshRotate::AfterEnter();
}
