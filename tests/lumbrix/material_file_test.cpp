// Material files from the host's library into materials, and their texture
// images into OpenGL textures.
#include "lumbrix/core/material_file.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>

#include "lmx_scene.h"
#include "lumbrix/core/plugin_config.h"
#include "lumbrix/core/plugin_state.h"
#include "support/krvn_test.h"

namespace lumbrix {
namespace {

class MaterialFileTest : public krvn::test::KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    writeFile("Lumbrix/NX/Support Files/messages.txt", "0|zero|\n");
    config = std::make_unique<PluginConfig>(QString::fromStdString(programDirNative()));
    state().config = config.get();
  }
  void TearDown() override {
    state().config = nullptr;
    config.reset();
    KrvnTest::TearDown();
  }
  // A material file below the host's "Materials" folder with these keys.
  void material(const std::string& relative, const std::string& keys) {
    writeFile("Materials/" + relative, "[Material]\nName=Look\n[Look]\n" + keys);
  }
  std::unique_ptr<PluginConfig> config;
};

TEST_F(MaterialFileTest, KeysGiveColoursOpacityShininessAndSwitches) {
  // No texture named: the use-texture switch (bit 0) goes off whatever Bits says.
  const struct {
    const char* keys;
    LMX::Color ambient, diffuse, specular;
    int32_t opacity;
    float shininess;
    int32_t flags;
  } cases[] = {
      {"kambient=0.5\nkdiffus=1\nkspiegel=0.25\nalpha=0.5\nOe=100\nRGBDiffus=0.2,0.4,1\nRGBSpiegel=1,1,0.5\nBits=5\n",
       {0.1f, 0.2f, 0.5f, 1}, {0.2f, 0.4f, 1, 0.5f}, {0.25f, 0.25f, 0.125f, 1}, 50, 64, 4},
      {"kdiffus=1\nalpha=0\nRGBDiffus=1,1,1\n", {0, 0, 0, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, 99, 0, 0},
      {"kdiffus=1\nalpha=1\nOe=200\nRGBDiffus=1,1,1\nBits=63\n", {0, 0, 0, 1}, {1, 1, 1, 0}, {0, 0, 0, 1}, 1, 128, 62},
      // Fewer than three colour parts: the missing ones are 0.
      {"kambient=1\nkdiffus=1\nkspiegel=1\nRGBDiffus=0.5\nRGBSpiegel=0.25,0.75\n", {0.5f, 0, 0, 1}, {0.5f, 0, 0, 1},
       {0.25f, 0.75f, 0, 1}, 99, 0, 0},
      // Text in number keys reads as 0.
      {"kambient=lots\nkdiffus=1\nalpha=half\nOe=shiny\nRGBDiffus=red,1,x\nBits=all\n", {0, 0, 0, 1}, {0, 1, 0, 1},
       {0, 0, 0, 1}, 99, 0, 0},
  };
  for (const auto& c : cases) {
    material("Test/Look.ini", c.keys);
    LMX::Material m;
    applyMaterialFlags(63, m);
    // Named relative to the host's "Materials" folder, as the ground's is.
    ASSERT_TRUE(loadMaterialFile("Test/Look.ini", m)) << c.keys;
    EXPECT_EQ(m.ambient(), c.ambient) << c.keys;
    EXPECT_EQ(m.diffuse(), c.diffuse) << c.keys;
    EXPECT_EQ(m.specular(), c.specular) << c.keys;
    EXPECT_EQ(m.opacity(), c.opacity) << c.keys;
    EXPECT_FLOAT_EQ(m.shininess(), c.shininess) << c.keys;
    EXPECT_EQ(materialFlags(m), c.flags) << c.keys;
  }
}

TEST_F(MaterialFileTest, MissingFilesSectionsAndTextures) {
  LMX::Material m;
  m.setOpacity(42);
  EXPECT_FALSE(loadMaterialFile("Nowhere.ini", m));
  EXPECT_EQ(m.opacity(), 42);

  // No "Material" section: every key reads empty, the defaults of 0.
  writeFile("Materials/Bare.ini", "[Other]\nalpha=0.3\n");
  ASSERT_TRUE(loadMaterialFile("Bare.ini", m));
  EXPECT_EQ(m.opacity(), 99);
  EXPECT_EQ(m.diffuse(), LMX::Color(0, 0, 0, 1));

  // Bits -1 keeps the switches; a texture found under "Textures" sets the path.
  writeFile("Textures/Wood.png", "");
  material("Keep.ini", "Bits=-1\nTesttextur=wood.PNG\nTexture Scale=2.5\n");
  applyMaterialFlags(1 | 16, m);
  ASSERT_TRUE(loadMaterialFile("Keep.ini", m));
  EXPECT_EQ(materialFlags(m), 1 | 16);
  EXPECT_EQ(QString::fromStdString(m.texturePath()),
            QFileInfo(QString::fromStdString(nativePath("Textures/Wood.png"))).absoluteFilePath());
  EXPECT_DOUBLE_EQ(m.textureScale(), 2.5);
  // Without Bits every switch is off, also with a texture that exists.
  material("NoBits.ini", "Testtextur=Wood.png\n");
  ASSERT_TRUE(loadMaterialFile("NoBits.ini", m));
  EXPECT_EQ(materialFlags(m), 0);
  EXPECT_FALSE(m.texturePath().empty());
  EXPECT_DOUBLE_EQ(m.textureScale(), 0);
  // A texture nowhere to be found turns it off.
  material("Lost.ini", "Bits=1\nTesttextur=Lost.png\n");
  ASSERT_TRUE(loadMaterialFile("Lost.ini", m));
  EXPECT_FALSE(m.useTexture());
}

TEST(MaterialSwitches, FlagsRoundTripAndTextureSizes) {
  for (int32_t bits = 0; bits < 64; ++bits) {
    LMX::Material m;
    applyMaterialFlags(bits | 64, m);
    EXPECT_EQ(materialFlags(m), bits);
  }
  const struct {
    int32_t w, h, size;
  } cases[] = {{0, 0, 1}, {1, 1, 1}, {300, 200, 512}, {1024, 1024, 512}, {256, 256, 256}, {3, 129, 256}, {5000, 2, 512}};
  for (const auto& c : cases) EXPECT_EQ(textureSize(c.w, c.h), c.size) << c.w << "x" << c.h;
}

class MaterialTextureTest : public MaterialFileTest {
 protected:
  void SetUp() override {
    MaterialFileTest::SetUp();
    krvn::test::EnsureApplication();
    ASSERT_TRUE(gl.Create(16, 16));
  }
  void TearDown() override {
    gl.DoneCurrent();
    MaterialFileTest::TearDown();
  }
  krvn::platform::OffscreenGL gl;
};

TEST_F(MaterialTextureTest, ImagesBecomeSquareTexturesAndBadOnesAreDropped) {
  const struct {
    const char* file;
    int w, h;  // 0: not an image
    bool useTexture;
    int side;  // of the texture made; 0: an empty one
  } cases[] = {
      {"Wide.png", 300, 200, true, 512}, {"Big.png", 1024, 1024, true, 512}, {"Small.png", 256, 256, true, 256},
      {"Long.png", 4000, 3, true, 512},  {"Text.png", 0, 0, false, 0},
  };
  for (const auto& c : cases) {
    const std::string path = nativePath("Materials/" + std::string(c.file));
    if (c.w) {
      QImage img(c.w, c.h, QImage::Format_RGB32);
      img.fill(Qt::red);
      writeFile("Materials/" + std::string(c.file), "");
      ASSERT_TRUE(img.save(QString::fromStdString(path)));
    } else {
      writeFile("Materials/" + std::string(c.file), "this is no picture");
    }
    LMX::Material m;
    m.setUseTexture(true);
    // A path that is not there falls back on the bare name in "Materials".
    m.setTexturePath("/gone/elsewhere/" + std::string(c.file));
    loadMaterialTexture(m);
    EXPECT_EQ(m.useTexture(), c.useTexture) << c.file;
    ASSERT_NE(m.glTextureName(), 0u) << c.file;
    GLint width = -1, height = -1;
    glBindTexture(GL_TEXTURE_2D, m.glTextureName());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, c.side) << c.file;
    EXPECT_EQ(height, c.side) << c.file;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.file;
  }
}

}  // namespace
}  // namespace lumbrix
