#pragma once
// The "User Options" dialog: planes, pitches, the dump of the raw scan and
// the automatic clean-up of the scanned meshes.  Planes and pitches reach the
// scanner record while the operator types, so Cancel gives the record back
// what it held when the dialog opened.

#include <QDialog>
#include <QString>

class CKernelCalls;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class CUserOptions : public QDialog {
  Q_OBJECT

public:
  CUserOptions(CKernelCalls& kernel, QWidget* parent = nullptr);

  bool m_bChangeAllowed = false;
  bool m_bDumpFile = true;
  QString m_strFilePath;
  QString m_strBaseName;
  int m_nPlanes = 5;
  float m_fWidthPitch = 3.0f;
  float m_fHeightPitch = 3.0f;
  bool m_bDeleteFloater = true;
  bool m_bDeleteBadFace = true;
  float m_fFaceAngle = 75.0f;
  float m_fAspectRatio = 4.0f;
  // Estimated minutes of the shortest, the longest and the chosen scan,
  // computed on OK.
  float m_fTimeMin = 0.0f;
  float m_fTimeMax = 0.0f;
  float m_fTimeCurrent = 0.0f;

public slots:
  void accept() override;
  void reject() override;

private:
  void BuildControls();
  void OpenFromRecord();
  // Members to controls, and back.  Reading fails only on numbers that do
  // not read as numbers or planes outside 1..20.
  void ShowMembers();
  bool ReadControls();
  void ApplyChangeAllowed();

  void OnPlanesEdited();
  void OnPlanesSpin(int value);
  void OnWidthPitchEdited();
  void OnHeightPitchEdited();
  void OnSelectFolder();
  void OnResetToDefault();

  CKernelCalls& kernel_;
  int savedPlanes_ = 5;
  float savedWidthPitch_ = 3.0f;
  float savedHeightPitch_ = 3.0f;

  QCheckBox* changeAllowed_ = nullptr;   // 1025
  QCheckBox* dumpFile_ = nullptr;        // 1032
  QLineEdit* filePath_ = nullptr;        // 1017
  QLineEdit* baseName_ = nullptr;        // 1043
  QLineEdit* planes_ = nullptr;          // 1027
  QSpinBox* planesSpin_ = nullptr;       // 1026
  QLineEdit* widthPitch_ = nullptr;      // 1014
  QLineEdit* heightPitch_ = nullptr;     // 1024
  QCheckBox* deleteFloater_ = nullptr;   // 1011
  QCheckBox* deleteBadFace_ = nullptr;   // 1012
  QLineEdit* faceAngle_ = nullptr;       // 1013
  QLineEdit* aspectRatio_ = nullptr;     // 1015
  QPushButton* reset_ = nullptr;         // 1034
  QPushButton* select_ = nullptr;        // 1037
};
