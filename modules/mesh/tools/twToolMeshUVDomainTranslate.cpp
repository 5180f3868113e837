#include "twToolMeshUVDomainTranslate.h"

#include "twWidget.h"

// Named: the sources of the module share unity batches.
namespace uv_domain_translate {

// The widget's z handle.
constexpr int kZHandle = 4;

}  // namespace uv_domain_translate

// The layout shown is the value the flat view gives long flag 0x20081.
twToolMeshUVDomainTranslate::twToolMeshUVDomainTranslate(int objectKind, int uvLayer) : twToolMeshTranslate(objectKind)
{
  viewModeStyle = uvLayer;
}

bool twToolMeshUVDomainTranslate::Enter(bool sameGroup)
{
  EnterFlatView();
  const bool answer = twToolMeshTranslate::Enter(sameGroup);
  if (twWidget* widget = GetWidget())
    widget->DisablePart(uv_domain_translate::kZHandle);
  return answer;
}

// Finished after the layout had gone, the edit would apply the transforms
// under the restored frame key and leave the layout's own untouched.
void twToolMeshUVDomainTranslate::Exit(bool sameGroup)
{
  twToolMeshTranslate::Exit(sameGroup);
  LeaveFlatView();
  if (twWidget* widget = GetWidget())
    widget->EnablePart(uv_domain_translate::kZHandle);
}

void twToolMeshUVDomainTranslate::AfterEnter()
{
  ShowGridMode1();
  twToolMeshTranslate::AfterEnter();
}
