// One named camera of the plug-in's view, and the drawing attributes that
// keep the saved cameras with the host drawing: one header attribute
// "Atr_LMXView" per camera, its value the 176-byte record below, in the
// host's attribute order.
#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace lumbrix {

class SavedView {
 public:
  SavedView();

  std::string name() const { return name_; }
  void setName(const std::string& n) { name_ = n; }
  // The 16 values in the order OpenGL gives GL_MODELVIEW_MATRIX.
  void setModelViewMatrix(const double m[16]);
  void modelViewMatrix(double m[16]) const;
  void setProjection(double left, double right, double bottom, double top, double nearPlane, double farPlane,
                     bool orthographic);
  void projection(double& left, double& right, double& bottom, double& top, double& nearPlane, double& farPlane,
                  bool& orthographic) const;
  void setFixedDistance(bool on) { fixedDistance_ = on; }
  bool fixedDistance() const { return fixedDistance_; }
  // Kept as its absolute value.
  void setCameraDistance(float d);
  double cameraDistance() const { return cameraDistance_; }
  const QImage& picture() const { return picture_; }
  void setPicture(const QImage& p) { picture_ = p; }

 private:
  std::string name_ = "view";
  double matrix_[16];
  double left_ = -1.0, right_ = 1.0, bottom_ = -1.0, top_ = 1.0, near_ = 1.0, far_ = 100.0;
  bool orthographic_ = true;
  bool fixedDistance_ = false;
  double cameraDistance_ = 1500.0;
  QImage picture_;
};

inline constexpr int kSavedViewNameMax = 80;
inline constexpr const char* kSavedViewAtrName = "Atr_LMXView";

#pragma pack(push, 1)
struct SavedViewRecord {
  uint8_t nameLength;  // capped at 81 when written; 81 and more: read up to the zero byte
  char name[81];       // at most 80 characters and a zero byte
  float modelView[16];
  float left, right, bottom, top, nearPlane, farPlane;
  uint8_t orthographic;
  uint8_t fixedDistance;
  float distance;
};
#pragma pack(pop)

static_assert(sizeof(SavedViewRecord) == 176 && std::is_trivially_copyable_v<SavedViewRecord>);
static_assert(offsetof(SavedViewRecord, modelView) == 82 && offsetof(SavedViewRecord, left) == 146);
static_assert(offsetof(SavedViewRecord, orthographic) == 170 && offsetof(SavedViewRecord, fixedDistance) == 171);
static_assert(offsetof(SavedViewRecord, distance) == 172);

void viewToRecord(const SavedView& view, SavedViewRecord& record);
void recordToView(const SavedViewRecord& record, SavedView& view);
// The record's name: at most 80 characters, never past the field.
std::string recordName(const SavedViewRecord& record);

// Through the host's attribute API on the drawing's header chain. A value
// shorter than the record is passed over.
void readSavedViews(std::vector<SavedView>& views);
void writeSavedViews(const std::vector<SavedView>& views);
void deleteSavedView(const std::string& name);

}  // namespace lumbrix
