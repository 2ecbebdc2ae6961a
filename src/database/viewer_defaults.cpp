#include "database/viewer_defaults.h"

#include <memory>
#include <string>

#include "core/drawing_state.h"
#include "core/ini_file.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/upcalls.h"

namespace krvn {

namespace {
constexpr const char* kSection = "o2cViewer";
}  // namespace

void ObjViewerDefaults(bool loadMaterials) {
  {
    const std::unique_ptr<TKVIniFile> ini = OpenMainIni();
    auto readBool = [&](const char* key, bool def) {
      return IniStrToBool(ini->ReadString(kSection, key, ""), def);
    };

    SetSvViewerObjectsBy(SameTextIgnoringCase(ini->ReadString(kSection, "Objects By", ""), "Layer") ? 0 : 1);
    SetSvViewerUseXRefLights(readBool("UseXRefLights", false));
    SetSvViewerSmoothDistance(ini->ReadFloat(kSection, "Smooth Distance", 0.0));
    SetSvViewerSmoothAngle(ini->ReadFloat(kSection, "Smooth Angle", 30.0));
    const double enlarge = ini->ReadFloat(kSection, "GroundPlaneEnlargeFactor", 0.0);
    SetSvViewerGroundPlaneEnlarge(enlarge > 0.0 ? enlarge : 1.5);
    SetSvViewerGroundPlane(readBool("GroundPlane", false));
    SetSvViewerGroundPlaneAtBase(readBool("GroundPlaneAtBase", true));
    SetSvViewerGroundPlaneHeight(ini->ReadFloat(kSection, "GroundPlaneAtHeight", 0.0));
    SetSavevarViewerGroundMaterialFile(
        TrimBlanks(ini->ReadString(kSection, "GroundPlaneMaterialFile", "Materials\\default.ini")));
    SetSvViewerBackgroundColor(ini->ReadInteger(kSection, "BackGround Color", SessionBackgroundColor()));
    SetSavevarViewerBackgroundBitmap(ini->ReadString(kSection, "BackGround Bitmap", ""));
    SetSvViewerLights(ini->ReadInteger(kSection, "Lights", 31));
    SetSvViewerRememberLastView(readBool("Remember Last View", false));
  }
  lgl_addr none;
  setnil(none);
  SetSavevarViewerMaterials(none);
  // Objects that take their materials by colour need the drawing's
  // per-colour material file.
  if (loadMaterials && SvViewerObjectsBy() == 1) Materials().LoadDrawingMaterialFile();
}

}  // namespace krvn
