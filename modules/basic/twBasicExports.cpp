// Factory exports of the twBasic module.  Every call of a map export builds
// fresh objects and stores them in the module's map, replacing the previous
// pointers; the objects belong to whoever asked.  The cameras are made once
// and stay the module's: the display manager takes them at start-up and
// every later caller sees the same four.

#include "twBasicCrossXORShader.h"
#include "twBasicGridShader.h"
#include "twAxisWidget.h"
#include "twAxisWidgetShader.h"
#include "twBasicXORShader.h"
#include "twBoxWidget.h"
#include "twBoxWidgetShader.h"
#include "twCameraImpl.h"
#include "twClearColorShader.h"
#include "twCylinderWidget.h"
#include "twCylinderWidgetShader.h"
#include "twDefaultLightShader.h"
#include "twFrameSetupShader.h"
#include "twFrameSwapShader.h"
#include "twInitOpenGLShader.h"
#include "twMultiPlaneWidget.h"
#include "twMultiPlaneWidgetShader.h"
#include "twPlaneWidget.h"
#include "twPlaneWidgetShader.h"
#include "twPluginMaps.h"
#include "twRotationWidget.h"
#include "twRotationWidgetShader.h"
#include "twScaleWidget.h"
#include "twScaleWidgetShader.h"
#include "twScreenAxisShader.h"
#include "twScreenBoxWidget.h"
#include "twScreenBoxWidgetShader.h"
#include "twScreenMsgShader.h"
#include "twShaderCrystalBox.h"
#include "twSphereWidget.h"
#include "twSphereWidgetShader.h"
#include "twSphereXORShader.h"
#include "twTaskBackupField.h"
#include "twTaskBoxWidgetEditor.h"
#include "twTaskCameraOp.h"
#include "twTaskEditPlaneWidget.h"
#include "twTaskHotKeyStatus.h"
#include "twTaskPlaneWidgetEditor.h"
#include "twToolCameraDollyX.h"
#include "twToolCameraDollyY.h"
#include "twToolCameraPan.h"
#include "twToolCameraPanX.h"
#include "twToolCameraPanY.h"
#include "twToolCameraScreenPitch.h"
#include "twToolCameraScreenRotate.h"
#include "twToolCameraScreenYaw.h"
#include "twToolCameraSpherePanoView.h"
#include "twToolCameraTumble.h"
#include "twToolCameraTumbleX.h"
#include "twToolCameraTumbleY.h"
#include "twToolCameraZoom.h"
#include "twToolColorLight.h"
#include "twToolLight.h"
#include "twToolMayaCamera.h"
#include "twToolPlaneWidgetEditor.h"
#include "twToolRhinoCamera.h"
#include "twTranslationWidget.h"
#include "twTranslationWidgetShader.h"
#include "twVersion.h"

TW_EXPORT twObjectMgrMap* GetObjectMgrMap()
{
  static twObjectMgrMap managers;
  return &managers;
}

TW_EXPORT twCameraList* GetCamera()
{
  // Objects of static storage, not heap objects behind a static list: the
  // list is destroyed at exit and the cameras must outlive every view.
  static twCameraImpl cameras[4];
  static twCameraList list{&cameras[0], &cameras[1], &cameras[2], &cameras[3]};
  return &list;
}

TW_EXPORT twShaderMap* GetShaderMap()
{
  static twShaderMap shaders;
  shaders[12] = new twBasicXORShader;
  shaders[14] = new twSphereXORShader;
  shaders[13] = new twBasicCrossXORShader;
  shaders[0] = new twInitOpenGLShader;
  shaders[11] = new twBasicGridShader;
  shaders[2] = new twScreenAxisShader;
  shaders[3] = new twScreenMsgShader;
  shaders[1] = new twFrameSetupShader;
  shaders[8] = new twFrameSwapShader;
  shaders[9] = new twClearColorShader;
  shaders[10] = new twDefaultLightShader;
  shaders[0x10004] = new twShaderCrystalBox;
  // The widget shaders, after the passes.
  shaders[0xA0000] = new twTranslationWidgetShader;
  shaders[0xA0002] = new twScaleWidgetShader;
  shaders[0xA0001] = new twRotationWidgetShader;
  shaders[0xA0005] = new twPlaneWidgetShader;
  shaders[0xA0006] = new twCylinderWidgetShader;
  shaders[0xA0008] = new twBoxWidgetShader;
  shaders[0xA0007] = new twSphereWidgetShader;
  shaders[0xA0009] = new twAxisWidgetShader;
  shaders[0xA000A] = new twScreenBoxWidgetShader;
  shaders[0xA000C] = new twMultiPlaneWidgetShader;
  return &shaders;
}

TW_EXPORT twWidgetMap* GetWidgetMap()
{
  static twWidgetMap widgets;
  widgets[0] = new twTranslationWidget;
  widgets[2] = new twScaleWidget;
  widgets[1] = new twRotationWidget;
  widgets[6] = new twAxisWidget;
  widgets[7] = new twScreenBoxWidget;
  widgets[5] = new twPlaneWidget(true);
  widgets[13] = new twCylinderWidget;
  widgets[11] = new twBoxWidget;
  widgets[12] = new twSphereWidget;
  widgets[8] = new twMultiPlaneWidget(2);
  widgets[9] = new twMultiPlaneWidget(3);
  widgets[10] = new twMultiPlaneWidget(20);
  return &widgets;
}

TW_EXPORT twTaskMap* GetTaskMap()
{
  static twTaskMap tasks;
  tasks[twTaskBackupField::kTaskId] = new twTaskBackupField;
  tasks[twTaskCameraOp::kTaskId] = new twTaskCameraOp;
  tasks[twTaskHotKeyStatus::kTaskId] = new twTaskHotKeyStatus;
  tasks[twTaskPlaneWidgetEditor::kTaskId] = new twTaskPlaneWidgetEditor;
  tasks[twTaskBoxWidgetEditor::kTaskId] = new twTaskBoxWidgetEditor;
  tasks[twTaskEditPlaneWidget::kTaskId] = new twTaskEditPlaneWidget;
  return &tasks;
}

TW_EXPORT twToolMap* GetToolMap()
{
  static twToolMap tools;
  // The navigation schemes the tool manager pushes by itself (Alt, the
  // right button, a CAD host's right button), then the single-purpose
  // navigation tools.
  tools[0x1001] = new twToolMayaCamera(0);
  tools[0x100F] = new twToolMayaCamera(1);
  tools[0x1003] = new twToolRhinoCamera;
  tools[0x1010] = new twToolCameraTumble;
  tools[0x1011] = new twToolCameraTumbleX;
  tools[0x1012] = new twToolCameraTumbleY;
  tools[0x1013] = new twToolCameraScreenRotate;
  tools[0x1014] = new twToolCameraScreenYaw;
  tools[0x1015] = new twToolCameraScreenPitch;
  tools[0x1016] = new twToolCameraPan;
  tools[0x1017] = new twToolCameraPanX;
  tools[0x1018] = new twToolCameraPanY;
  tools[0x1019] = new twToolCameraDollyX;
  tools[0x101A] = new twToolCameraDollyY;
  tools[0x101B] = new twToolCameraZoom;
  tools[0x101D] = new twToolLight(twToolLight::kPlainVariant);
  tools[0x1022] = new twToolColorLight;
  tools[0x1020] = new twToolCameraSpherePanoView;
  tools[twToolPlaneWidgetEditor::kToolId] = new twToolPlaneWidgetEditor(0x120000);
  return &tools;
}
