#include "twToolMeshUVDomainScale.h"

#include "twWidget.h"

// Named: the sources of the module share unity batches.
namespace uv_domain_scale {

// The widget's z handle.
constexpr int kZHandle = 4;

}  // namespace uv_domain_scale

// The layout shown is the value the flat view gives long flag 0x20081.
twToolMeshUVDomainScale::twToolMeshUVDomainScale(int objectKind, int uvLayer) : twToolMeshScale(objectKind)
{
  viewModeStyle = uvLayer;
}

bool twToolMeshUVDomainScale::Enter(bool sameGroup)
{
  EnterFlatView();
  const bool answer = twToolMeshScale::Enter(sameGroup);
  if (twWidget* widget = GetWidget())
    widget->DisablePart(uv_domain_scale::kZHandle);
  return answer;
}

// Finished after the layout had gone, the edit would apply the transforms
// under the restored frame key and leave the layout's own untouched.
void twToolMeshUVDomainScale::Exit(bool sameGroup)
{
  twToolMeshScale::Exit(sameGroup);
  LeaveFlatView();
  if (twWidget* widget = GetWidget())
    widget->EnablePart(uv_domain_scale::kZHandle);
}

void twToolMeshUVDomainScale::AfterEnter()
{
  ShowGridMode1();
  twToolMeshScale::AfterEnter();
}
