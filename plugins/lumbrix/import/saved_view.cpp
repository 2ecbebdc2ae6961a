#include "saved_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>

#include "lumbrix/core/host_api.h"

namespace lumbrix {

SavedView::SavedView() {
  for (int i = 0; i < 16; ++i) matrix_[i] = i % 5 == 0 ? 1.0 : 0.0;
}

void SavedView::setModelViewMatrix(const double m[16]) { std::copy(m, m + 16, matrix_); }

void SavedView::modelViewMatrix(double m[16]) const { std::copy(matrix_, matrix_ + 16, m); }

void SavedView::setProjection(double left, double right, double bottom, double top, double nearPlane,
                              double farPlane, bool orthographic) {
  left_ = left, right_ = right, bottom_ = bottom, top_ = top, near_ = nearPlane, far_ = farPlane;
  orthographic_ = orthographic;
}

void SavedView::projection(double& left, double& right, double& bottom, double& top, double& nearPlane,
                           double& farPlane, bool& orthographic) const {
  left = left_, right = right_, bottom = bottom_, top = top_, nearPlane = near_, farPlane = far_;
  orthographic = orthographic_;
}

void SavedView::setCameraDistance(float d) { cameraDistance_ = std::fabs(static_cast<double>(d)); }

std::string recordName(const SavedViewRecord& record) {
  size_t n = record.nameLength;
  if (n > static_cast<size_t>(kSavedViewNameMax)) {
    const void* zero = std::memchr(record.name, 0, kSavedViewNameMax);
    n = zero ? static_cast<size_t>(static_cast<const char*>(zero) - record.name) : kSavedViewNameMax;
  }
  return std::string(record.name, n);
}

void viewToRecord(const SavedView& view, SavedViewRecord& record) {
  record = SavedViewRecord{};
  const std::string name = view.name();
  record.nameLength = static_cast<uint8_t>(std::min<size_t>(name.size(), kSavedViewNameMax + 1));
  std::memcpy(record.name, name.data(), std::min<size_t>(name.size(), kSavedViewNameMax));
  double m[16];
  view.modelViewMatrix(m);
  for (int i = 0; i < 16; ++i) record.modelView[i] = static_cast<float>(m[i]);
  double l, r, b, t, n, f;
  bool ortho;
  view.projection(l, r, b, t, n, f, ortho);
  record.left = static_cast<float>(l);
  record.right = static_cast<float>(r);
  record.bottom = static_cast<float>(b);
  record.top = static_cast<float>(t);
  record.nearPlane = static_cast<float>(n);
  record.farPlane = static_cast<float>(f);
  record.orthographic = ortho ? 1 : 0;
  record.fixedDistance = view.fixedDistance() ? 1 : 0;
  record.distance = static_cast<float>(view.cameraDistance());
}

void recordToView(const SavedViewRecord& record, SavedView& view) {
  view.setName(recordName(record));
  double m[16];
  for (int i = 0; i < 16; ++i) m[i] = record.modelView[i];
  view.setModelViewMatrix(m);
  view.setProjection(record.left, record.right, record.bottom, record.top, record.nearPlane, record.farPlane,
                     record.orthographic != 0);
  view.setFixedDistance(record.fixedDistance != 0);
  view.setCameraDistance(record.distance);
}

namespace {

// A damaged header chain that loops is walked no longer than this.
constexpr int kMaxAttributes = 100000;

// Each "Atr_LMXView" attribute of the header chain in order, with its record
// when its value holds a whole one; the visitor answers whether to go on.
template <typename Visit>
void eachViewAttribute(Visit visit) {
  const HostApi& api = hostApi();
  krvn::lgl_addr start{-1, 0};
  api.atr_sysfirst_C(&start);
  for (int guard = 0; guard < kMaxAttributes; ++guard) {
    krvn::AtrRecord atr{};
    if (!api.atr_find_C(start, kSavedViewAtrName, atr)) return;
    const krvn::lgl_addr next = atr.next;
    SavedViewRecord record{};
    const bool whole = atr.value.lstrVal[0] >= sizeof(SavedViewRecord) &&
                       api.Get_AtrStruct_C(start.page, start.offset, kSavedViewAtrName, &record,
                                           static_cast<int32_t>(sizeof record));
    if (!visit(atr, whole ? &record : nullptr)) return;
    if (krvn::eq_lgl_addr(next, start)) return;
    start = next;
    if (krvn::isnil(start)) return;
  }
}

std::string cutName(const std::string& name) { return name.substr(0, kSavedViewNameMax); }

}  // namespace

void readSavedViews(std::vector<SavedView>& views) {
  views.clear();
  try {
    eachViewAttribute([&](const krvn::AtrRecord&, const SavedViewRecord* record) {
      if (!record) return true;
      SavedView view;
      recordToView(*record, view);
      if (!view.name().empty()) views.push_back(view);
      return true;
    });
  } catch (const std::exception& e) {
    std::printf("\n Exception: %s", e.what());
    std::fflush(stdout);
  }
}

void writeSavedViews(const std::vector<SavedView>& views) {
  try {
    std::vector<SavedView> stored;
    readSavedViews(stored);
    std::vector<std::string> storedNames;
    for (const SavedView& v : stored) storedNames.push_back(v.name());
    const HostApi& api = hostApi();
    for (const SavedView& view : views) {
      SavedViewRecord record;
      viewToRecord(view, record);
      // The stored name is cut to 80 characters: compare with the cut name,
      // or a long name would add one more attribute at every close.
      const std::string name = cutName(view.name());
      if (std::find(storedNames.begin(), storedNames.end(), name) != storedNames.end()) {
        eachViewAttribute([&](const krvn::AtrRecord& atr, const SavedViewRecord* old) {
          if (old && recordName(*old) == name) {
            krvn::AtrRecord written{};
            api.Sys_Update_AtrStruct_C(written, atr, &record, static_cast<int32_t>(sizeof record));
          }
          return true;
        });
      } else {
        krvn::AtrRecord added{};
        api.Sys_Add_AtrStruct_C(added, kSavedViewAtrName, &record, static_cast<int32_t>(sizeof record));
      }
    }
  } catch (const std::exception& e) {
    std::printf("\n Exception: %s", e.what());
    std::fflush(stdout);
  }
}

void deleteSavedView(const std::string& name) {
  try {
    const HostApi& api = hostApi();
    eachViewAttribute([&](const krvn::AtrRecord& atr, const SavedViewRecord* record) {
      if (record && recordName(*record) == name) api.atr_delsys(atr);
      return true;
    });
  } catch (const std::exception& e) {
    std::printf("\n Exception while deleting saved view: %s", e.what());
    std::fflush(stdout);
  }
}

}  // namespace lumbrix
