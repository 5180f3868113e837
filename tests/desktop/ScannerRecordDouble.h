/*
 * Stands in for the kernel in tests by overriding its virtual calls with plain fields. Setters
 * store into public members, getters hand the same members back, and a test can also write those
 * members directly to stage a state before it drives the code under test. Many commands also
 * append a text line to `calls`, in the order they arrive, so a test can check sequence as well as
 * outcome. Some setters leave no line there and show only in their field.
 */
#pragma once
// A scanner control record without a scanner: it keeps every pitch it is
// given within [finest, coarsest], moves the height pitch by whole steps,
// and estimates a planar scan as `secondsAtPitch1` / pitch, so a coarser
// pitch always scans faster.  It writes down the calls that set pitches,
// planes and flags; every other kernel call is inert.

#include "CKernelCalls.h"

#include "twImportExportData.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

class ScannerRecordDouble : public CKernelCalls {
public:
  float finest = 0.1f;
  float coarsest = 20.0f;
  float pitchStep = 1.0f;
  float heightMax = 1000.0f;
  // At the default pitch of 3.0 this gives an estimate of 6000 / 3 = 2000 seconds.
  double secondsAtPitch1 = 6000.0;
  bool taskComplete = true;
  // Left empty, it is skipped. It runs after the step is logged but before the pitch moves, so it
  // still reads the old pitch, and a pitch it sets becomes the one the step starts from.
  std::function<void()> onAdjust;  // runs inside a pitch step

  int planes = 0;
  float heightPitch = 3.0f;
  float widthPitch = 3.0f;
  bool keepScanFile = false;
  bool deleteDumpedModel = false;
  bool deleteFloater = false;
  bool deleteBadFace = false;
  float faceAngle = 0.0f;
  float aspectRatio = 0.0f;
  bool unitInch = false;
  std::wstring filePath;
  std::wstring baseName;
  QStringList calls;
  // Counts direct sets only; steps through SetZnvHeightPitchAdjust do not raise it.
  int heightPitchSets = 0;

  // std::clamp needs `finest` <= `coarsest`, so a test that changes the limits must keep that
  // order. With the defaults 0.05 becomes 0.1 and 25 becomes 20. New limits do not touch a stored
  // pitch until it is next set or stepped.
  float Keep(float pitch) const { return std::clamp(pitch, finest, coarsest); }
  int EstimateSeconds() const { return static_cast<int>(std::lround(secondsAtPitch1 / heightPitch)); }

  bool SetTool(int tool) override
  {
    calls << QStringLiteral("SetTool %1").arg(tool);
    return true;
  }
  bool SetBooleanFlag(int id, bool value) override
  {
    // The id is written in base 16 without a prefix, so 0x26000 reads "26000" in the expected
    // strings.
    calls << QStringLiteral("Bool %1 %2").arg(id, 0, 16).arg(value);
    return true;
  }
  bool SetLongFlag(int id, int value) override
  {
    calls << QStringLiteral("Long %1 %2").arg(id, 0, 16).arg(value);
    return true;
  }
  bool SetFloatFlag(int id, float value) override
  {
    calls << QStringLiteral("Float %1 %2").arg(id, 0, 16).arg(value);
    return true;
  }
  bool SetVec3fFlag(int id, float x, float y, float z) override
  {
    calls << QStringLiteral("Vec3f %1 %2 %3 %4").arg(id, 0, 16).arg(x).arg(y).arg(z);
    return true;
  }
  bool IsTaskComplete() override { return taskComplete; }
  // Returns at once, so a loop that polls IsTaskComplete between sleeps takes no real time, but it
  // spins for as long as `taskComplete` is false.
  void Sleep(int) override {}

  bool SetZnvUnitInch(bool inch) override
  {
    unitInch = inch;
    calls << QStringLiteral("UnitInch %1").arg(inch);
    return true;
  }
  bool SetZnvNumOfPlane(int n) override
  {
    planes = n;
    return true;
  }
  int GetZnvNumOfPlane() override { return planes; }
  bool SetZNVAutoSaveInOriginalFileFormat(bool on) override
  {
    keepScanFile = on;
    return true;
  }
  bool KeepScanFile() override { return keepScanFile; }
  bool SetZnvDeleteDumppedModel(bool on) override
  {
    deleteDumpedModel = on;
    return true;
  }
  bool SetZnvDeleteFloater(bool on) override
  {
    deleteFloater = on;
    return true;
  }
  bool GetZnvDeleteFloater() override { return deleteFloater; }
  bool SetZnvDeleteBadFace(bool on) override
  {
    deleteBadFace = on;
    return true;
  }
  bool GetZnvDeleteBadFace() override { return deleteBadFace; }
  bool SetZnvFaceAngle(float degrees) override
  {
    faceAngle = degrees;
    return true;
  }
  float GetZnvFaceAngle() override { return faceAngle; }
  bool SetZnvAspectRatio(float ratio) override
  {
    aspectRatio = ratio;
    return true;
  }
  float GetZnvAspectRatio() override { return aspectRatio; }
  bool SetZnvFilePath(const wchar_t* folder) override
  {
    // Copies the text, so the caller may free its buffer; a null pointer is not allowed.
    filePath = folder;
    return true;
  }
  // The pointer belongs to `filePath` and holds only until that string next changes.
  const wchar_t* GetZnvFilePath() override { return filePath.c_str(); }
  bool SetZnvFileBaseFileName(const wchar_t* name) override
  {
    baseName = name;
    return true;
  }
  const wchar_t* GetZnvFileBaseFileName() override { return baseName.c_str(); }
  float GetZnvHeightMax() override { return heightMax; }
  float UpdateZnvHeightMax() override { return heightMax; }
  float SetZnvHeightPitch(float length) override
  {
    ++heightPitchSets;
    heightPitch = Keep(length);
    // Answers the pitch kept, not the one asked for: a request for 25 returns 20 under the default
    // limits.
    return heightPitch;
  }
  float GetZnvHeightPitch() override { return heightPitch; }
  float UpdateZnvHeightPitch() override { return heightPitch; }
  float SetZnvHeightPitchAdjust(int steps) override
  {
    calls << QStringLiteral("HeightPitchAdjust %1").arg(steps);
    if (onAdjust)
      onAdjust();
    // Negative steps go finer. The clamp can shift later values: from 3.0, three steps down reach
    // 0 and are kept at 0.1, and three steps up then give 3.1.
    heightPitch = Keep(heightPitch + steps * pitchStep);
    return heightPitch;
  }
  float SetZnvWidthPitch(float length) override
  {
    widthPitch = Keep(length);
    return widthPitch;
  }
  float GetZnvWidthPitch() override { return widthPitch; }
  // Follows the height pitch alone; the width pitch has no effect on the time.
  int ZnvPlanarEstimateTime(bool) override { return EstimateSeconds(); }

  // The scan page's commands.
  int scannersFound = 1;  // what a port search finds
  int port = -1;
  int tool = 0;
  bool deleteDumped = false;
  std::wstring dumpName;
  bool imports = true;
  // What Preview and Scan answer: false as without the scanner's record.
  bool requestsAnswer = true;
  twImportExportData importRecord;

  int SetZnvPortID(int asked, int* found) override
  {
    calls << QStringLiteral("SetZnvPortID %1").arg(asked);
    // A negative number is a search: it leaves `port` as it was, hands that back through `found`,
    // and answers `scannersFound`. Any other number is stored and answered with 1.
    if (asked >= 0)
      port = asked;
    if (found)
      *found = port;
    return asked < 0 ? scannersFound : 1;
  }
  int GetZnvPortID() override { return port; }
  int GetCurrentToolID() override { return tool; }
  float SetZnvHeightMax(float length) override
  {
    heightMax = length;
    return length;
  }
  // This limit and the two width limits are echoed without being stored; only the height maximum
  // can be read back.
  float SetZnvHeightMin(float length) override { return length; }
  float SetZnvWidthMin(float length) override { return length; }
  float SetZnvWidthMax(float length) override { return length; }
  bool ZnvPlanarPreview() override
  {
    calls << QStringLiteral("Preview");
    return requestsAnswer;
  }
  bool ZnvPlanarStartScan() override
  {
    calls << QStringLiteral("StartScan");
    return requestsAnswer;
  }
  bool ZnvPlanarStopScan() override
  {
    calls << QStringLiteral("StopScan");
    return true;
  }
  bool SetZnvPlanarAutoStop(bool) override { return true; }
  bool FrameAllViews() override { return true; }
  bool OnRedraw(int) override { return true; }
  bool IsZnvDeleteDumppedModel() override { return deleteDumped; }
  const wchar_t* ScanFileName() override { return dumpName.c_str(); }
  bool ClearAll() override
  {
    calls << QStringLiteral("ClearAll");
    return true;
  }
  // The record stays owned by this object and is the same one on each call, so what a caller
  // writes into it remains for the test to inspect.
  twImportExportData* GetImportData() override { return &importRecord; }
  bool AddImportFile(twImportExportData* record) override
  {
    calls << QStringLiteral("AddImportFile %1").arg(record->fileType);
    return true;
  }
  bool ImportFile(twImportExportData*, int) override
  {
    calls << QStringLiteral("ImportFile");
    return imports;
  }
  bool SetShowAll(bool) override { return true; }
  bool SelectAllMesh(bool) override { return true; }
  bool SetMergeVolumeFillHole(bool) override { return true; }
  bool OneButtonGlobalAlignMerge2(bool, int) override
  {
    calls << QStringLiteral("AlignMerge");
    return false;
  }

  // The scene as the page's edits and unit list see it.
  int sceneUnit = 9;
  SceneRewrite rewrite = SceneRewrite::Nothing;
  int selectedHoles = 0;
  int64_t faces = 0;
  int64_t facesAFillAdds = 0;
  bool planeShown = false;

  // SetLongFlag only logs, so a value set there is not read back here; the unit changes through
  // ConvertSceneUnit or by the test.
  int GetLongFlag(int id) override { return id == 0x26000 ? sceneUnit : 0; }
  SceneRewrite ConvertSceneUnit(int unit) override
  {
    calls << QStringLiteral("ConvertSceneUnit %1").arg(unit);
    // Each answer but Refused takes the new unit, even Nothing: by default, converting to 3 turns
    // 9 into 3 and returns Nothing.
    if (rewrite != SceneRewrite::Refused)
      sceneUnit = unit;
    return rewrite;
  }
  int CountSelectedHoles() override { return selectedHoles; }
  int64_t CountFaces() override { return faces; }
  bool IsPlaneShown() override { return planeShown; }
  bool FillSelectedHole() override
  {
    calls << QStringLiteral("FillSelectedHole");
    // With `faces` at 100 and `facesAFillAdds` at 12, the count becomes 112. Left at 0, the fill
    // reports success while the count stays put. `selectedHoles` is not lowered.
    faces += facesAFillAdds;
    return true;
  }
  bool CapHole() override
  {
    calls << QStringLiteral("CapHole");
    faces += facesAFillAdds;
    return true;
  }
  bool SetDeletePositive() override { return true; }
  bool CutMeshByPlaneWidget() override
  {
    calls << QStringLiteral("PlaneCut");
    return true;
  }
  bool FlipPlane() override
  {
    calls << QStringLiteral("FlipPlane");
    return true;
  }
};
