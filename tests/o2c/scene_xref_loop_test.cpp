// The scene export over references that loop: a drawing that references a
// drawing which references it back is exported with each box once.
#include <gtest/gtest.h>

#include <string>

#include "files/xref_fixture.h"
#include "o2c/export/scene_export.h"
#include "o2c/export/writer_libraries.h"
#include "o2c/materials/material_files.h"
#include "o2c/player/scene_file.h"
#include "o2c/viewer/viewer_settings.h"

namespace krvn::test {
namespace {

class SceneXrefLoopTest : public XrefTest {
 protected:
  void SetUp() override {
    XrefTest::SetUp();
    if (HasFatalFailure()) return;
    InstallMaterials();
    SetSvViewerObjectsBy(0);
  }
  static void AddBox(double x) {
    EntRecord e;
    ent_init(e, kEntBox);
    EntBox b{};
    b.corners[0] = point{x, 0, 0};
    b.corners[1] = point{x + 1000, 0, 0};
    b.corners[2] = point{x, 1000, 0};
    b.corners[3] = point{x, 0, 1000};
    e.box = b;
    ASSERT_TRUE(ent_add(e));
  }
};

TEST_F(SceneXrefLoopTest, AReferenceBackToTheExportedDrawingIsLeftOut) {
  NewDrawing(path("A.kvd"));
  AddBox(5000);
  Save(path("A.kvd"));
  NewDrawing(path("B.kvd"));
  AddBox(0);
  AddInstance(path("A.kvd"));
  Save(path("B.kvd"));
  // A again, now referencing B, which references A.
  NewDrawing(path("A.kvd"));
  AddBox(5000);
  const EntRecord b = AddInstance(path("B.kvd"));
  ASSERT_TRUE(xref_loaded(b));

  TViewVazez v(false);
  ASSERT_TRUE(v.Export(programDir() + "loop.o2c"));
  Scene s;
  std::string error;
  ASSERT_TRUE(ReadSceneFile(nativePath("loop.o2c"), s, error)) << error;
  size_t faces = 0;
  for (const SceneObject& o : s.objects) faces += o.polygons.size();
  EXPECT_EQ(faces, 12u) << "A's box and B's, each once";
  EXPECT_EQ(LmLiveHandles(), 0);
}

}  // namespace
}  // namespace krvn::test
