#pragma once
// twPrimitiveWidgetRecord: how a mesh tool shows an analytic primitive of
// the analytic-surface manager through its widget: the box (widget 11),
// the cylinder (widget 13) or the sphere (widget 12), each edited under
// the id that its long flag holds.  The primitive tools and the cylinder
// and sphere projections show the same primitives, so they share this
// set-up instead of each keeping a copy that could drift apart.
//
// The widget's render record goes into the tool's main list; its shader
// draws the tool manager's widget of the record's class, so the record
// needs no widget of its own.

#include <memory>

class twMeshToolRenderLists;
class twShaderData;

class twPrimitiveWidgetRecord {
public:
  enum class Primitive { Box, Cylinder, Sphere };

  // The long flags that hold the ids of the primitives.
  static constexpr int kBoxIdFlag = 0x27008;
  static constexpr int kCylinderIdFlag = 0x27004;
  static constexpr int kSphereIdFlag = 0x27006;

  explicit twPrimitiveWidgetRecord(Primitive primitive);
  ~twPrimitiveWidgetRecord();
  twPrimitiveWidgetRecord(const twPrimitiveWidgetRecord&) = delete;
  twPrimitiveWidgetRecord& operator=(const twPrimitiveWidgetRecord&) = delete;

  Primitive GetPrimitive() const { return primitive_; }
  int WidgetId() const;
  int IdFlag() const;
  // The render record, made with the object; enabled and drawn in every
  // view.
  twShaderData* Record() const { return record_.get(); }

  // The selection base's BeforeBuildMainList: the tool's widget id and
  // the record its main list carries.
  void BeforeBuildMainList(int& widgetId, twShaderData*& mainRecord) const;
  // After the primitive was fitted: the widget drawn, the meshes drawn
  // plainly over a background cleared with its depth.
  void ShowFitted(twMeshToolRenderLists& lists) const;

private:
  Primitive primitive_;
  std::unique_ptr<twShaderData> record_;
};
