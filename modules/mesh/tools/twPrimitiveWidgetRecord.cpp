/*
 * Pairs one analytic primitive with the widget that shows it. The constructor makes the render
 * record of the matching class, and the stored primitive later picks the widget id and the id
 * flag. A tool calls BeforeBuildMainList to get the widget id with a borrowed record pointer, and
 * ShowFitted once a fit is done. The object owns the record, so it must outlive each list that
 * holds that pointer.
 */
#include "twPrimitiveWidgetRecord.h"

#include "twMeshToolCodes.h"
#include "twMeshToolRenderLists.h"
#include "twShaderDataBoxWidget.h"
#include "twShaderDataClearColor.h"
#include "twShaderDataCylinderWidget.h"
#include "twShaderDataSphereWidget.h"
#include "twShaderDataTriMeshVisible.h"

// Named: the sources of the module share unity batches.
namespace mesh_primitive_record {

constexpr int kBoxWidget = 11;
constexpr int kSphereWidget = 12;
constexpr int kCylinderWidget = 13;
// twShaderDataTriMeshVisible: the meshes in their plain style.
constexpr int kPlainStyle = 0;
using twMeshToolCode::kClearBackground;

std::unique_ptr<twShaderData> MakeRecord(twPrimitiveWidgetRecord::Primitive primitive)
{
  switch (primitive) {
  case twPrimitiveWidgetRecord::Primitive::Box: return std::make_unique<twShaderDataBoxWidget>();
  case twPrimitiveWidgetRecord::Primitive::Cylinder: return std::make_unique<twShaderDataCylinderWidget>();
  case twPrimitiveWidgetRecord::Primitive::Sphere: break;
  }
  // The sphere case breaks out to this return, so even a value outside the enumeration yields a
  // record. The constructor relies on that when it dereferences record_ without a test.
  return std::make_unique<twShaderDataSphereWidget>();
}

}  // namespace mesh_primitive_record

twPrimitiveWidgetRecord::twPrimitiveWidgetRecord(Primitive primitive)
    : primitive_(primitive), record_(mesh_primitive_record::MakeRecord(primitive))
{
  // Drawn whenever the main list is, in every view, light drawing or not.
  record_->enabled = true;
  for (bool& shown : record_->inView)
    shown = true;
  record_->skipInLightMode = true;
}

twPrimitiveWidgetRecord::~twPrimitiveWidgetRecord() = default;

int twPrimitiveWidgetRecord::WidgetId() const
{
  switch (primitive_) {
  case Primitive::Box: return mesh_primitive_record::kBoxWidget;
  case Primitive::Cylinder: return mesh_primitive_record::kCylinderWidget;
  case Primitive::Sphere: break;
  }
  return mesh_primitive_record::kSphereWidget;
}

int twPrimitiveWidgetRecord::IdFlag() const
{
  switch (primitive_) {
  case Primitive::Box: return kBoxIdFlag;
  case Primitive::Cylinder: return kCylinderIdFlag;
  case Primitive::Sphere: break;
  }
  return kSphereIdFlag;
}

void twPrimitiveWidgetRecord::BeforeBuildMainList(int& widgetId, twShaderData*& mainRecord) const
{
  widgetId = WidgetId();
  mainRecord = record_.get();
}

void twPrimitiveWidgetRecord::ShowFitted(twMeshToolRenderLists& lists) const
{
  // The method is const, yet it may change the record: constness covers the owning pointer, not
  // the object behind it.
  record_->enabled = true;
  // Either list record may be absent, so each is tested on its own.
  if (lists.meshVisible)
    lists.meshVisible->renderStyle = mesh_primitive_record::kPlainStyle;
  if (lists.clearBackground)
    lists.clearBackground->clearMode = mesh_primitive_record::kClearBackground;
}
