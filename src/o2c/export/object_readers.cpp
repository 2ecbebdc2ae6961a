// The object reader's functions ("ObjectRead.dll" of the object import): one
// file open at a time, its materials, textures and polygons held until it is
// closed. A file that starts with the scene file's signature is read by the
// player's scene reader; any other is handed to assimp's importer (3DS files
// among them). Polygons go out in the reader's frame: metres, turned by half
// a turn about the vertical axis, at most four corners (longer ones split
// into triangles). Textures are read only from the file's own bytes or from
// the file's own folder, and written only to the path the import gave.
#include <assimp/cimport.h>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "o2c/export/object_import.h"
#include "o2c/player/scene_file.h"
#include "platform/paths.h"

namespace krvn {

namespace {

struct OpenFile {
  std::vector<O2cMaterialEntry> materials;
  std::vector<O2cTextureEntry> textures;
  // Per texture entry: the image's bytes when the file carries them, else
  // the file beside the model that holds it ("" when none).
  std::vector<std::string> textureBytes;
  std::vector<std::string> textureSources;
  std::vector<O2cPolygon> polygons;
  size_t next = 0;
};

OpenFile g_file;

std::string FolderOf(const std::string& file) {
  const size_t at = file.find_last_of("\\/");
  return at == std::string::npos ? std::string() : file.substr(0, at + 1);
}

std::string NameOf(const std::string& path) {
  const size_t at = path.find_last_of("\\/");
  return at == std::string::npos ? path : path.substr(at + 1);
}

// The file of that name in the model's folder, when there is one; a name
// of "." or ".." names none.
std::string BesideModel(const std::string& model, const std::string& texture) {
  const std::string name = NameOf(texture);
  if (name.empty() || name == "." || name == "..") return "";
  const std::string file = FolderOf(model) + name;
  return platform::FileExists(file) ? file : "";
}

O2cTextureEntry TextureEntry(const std::string& path) {
  O2cTextureEntry t{};
  std::snprintf(t.path, sizeof t.path, "%s", path.c_str());
  return t;
}

// A polygon of the reader's frame: half a turn about z. Longer outlines
// become a fan of triangles whose inner edges are not shown.
void AddPolygon(const std::vector<std::array<double, 3>>& corners, const std::vector<uint8_t>& visible,
                int32_t material) {
  const size_t n = corners.size();
  if (n < 3) return;
  // A damaged file's corner that is no number would reach the drawing.
  for (const auto& c : corners)
    if (!std::isfinite(c[0]) || !std::isfinite(c[1]) || !std::isfinite(c[2])) return;
  const auto put = [&](std::initializer_list<size_t> idx, std::initializer_list<uint8_t> edges) {
    O2cPolygon p{};
    p.count = static_cast<int32_t>(idx.size());
    p.material = material;
    size_t k = 0;
    auto e = edges.begin();
    for (size_t i : idx) {
      p.vertices[k][0] = -corners[i][0];
      p.vertices[k][1] = -corners[i][1];
      p.vertices[k][2] = corners[i][2];
      p.edgeVisible[k] = *e++;
      ++k;
    }
    g_file.polygons.push_back(p);
  };
  if (n == 3) {
    put({0, 1, 2}, {visible[0], visible[1], visible[2]});
  } else if (n == 4) {
    put({0, 1, 2, 3}, {visible[0], visible[1], visible[2], visible[3]});
  } else {
    for (size_t k = 1; k + 1 < n; ++k)
      put({0, k, k + 1}, {k == 1 ? visible[0] : uint8_t{0}, visible[k], k + 2 == n ? visible[n - 1] : uint8_t{0}});
  }
}

// ---- our scene files ------------------------------------------------------------------

bool IsSceneFile(const std::string& native) {
  std::FILE* f = std::fopen(native.c_str(), "rb");
  if (!f) return false;
  char head[8] = {};
  const size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  return n == sizeof head && std::memcmp(head, "KVSCENE\x1A", 8) == 0;
}

void LoadScene(const std::string& native) {
  Scene scene;
  std::string error;
  if (!ReadSceneFile(native, scene, error)) return;
  for (const SceneTexture& t : scene.textures) {
    g_file.textures.push_back(TextureEntry(t.path));
    g_file.textureBytes.emplace_back(t.bytes.begin(), t.bytes.end());
    g_file.textureSources.push_back(t.bytes.empty() ? BesideModel(native, t.path) : "");
  }
  for (const SceneMaterial& sm : scene.materials) {
    const SceneMaterialBlock& b = sm.block;
    O2cMaterialEntry m{};
    std::copy(b.diffuse, b.diffuse + 3, m.diffuse);
    std::copy(b.reflect, b.reflect + 3, m.reflect);
    m.opacity = b.opacity;
    m.ambient = b.ambient;
    m.diffuseRefl = b.diffuseRefl;
    m.specularRefl = b.specularRefl;
    // The scene keeps the highlight as a hundredth of the material's size.
    m.highlight = b.highlight * 100.0f;
    m.texture = b.texture - 1;
    m.options = b.options;
    g_file.materials.push_back(m);
  }
  for (const SceneObject& o : scene.objects) {
    const std::array<float, 16>& mx = o.matrix;
    for (const ScenePolygon& sp : o.polygons) {
      if (sp.count < 3 || size_t{sp.first} + sp.count > o.points.size()) continue;
      std::vector<std::array<double, 3>> corners;
      std::vector<uint8_t> visible;
      for (size_t i = sp.first; i < size_t{sp.first} + sp.count; ++i) {
        // Row vectors: (x, y, z, 1) times the matrix, row by row.
        const ScenePoint& q = o.points[i];
        corners.push_back({double{q.x} * mx[0] + double{q.y} * mx[4] + double{q.z} * mx[8] + mx[12],
                           double{q.x} * mx[1] + double{q.y} * mx[5] + double{q.z} * mx[9] + mx[13],
                           double{q.x} * mx[2] + double{q.y} * mx[6] + double{q.z} * mx[10] + mx[14]});
        visible.push_back(i < o.hard.size() && o.hard[i] ? 1 : 0);
      }
      AddPolygon(corners, visible, sp.material);
    }
  }
}

// ---- other files, through assimp ------------------------------------------------------

float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

void AddNodeMeshes(const aiScene* scene, const aiNode* node, const aiMatrix4x4& placed, int depth) {
  if (!node || depth > 64) return;
  for (unsigned n = 0; n < node->mNumMeshes; ++n) {
    if (node->mMeshes[n] >= scene->mNumMeshes) continue;
    const aiMesh* mesh = scene->mMeshes[node->mMeshes[n]];
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
      const aiFace& face = mesh->mFaces[f];
      if (face.mNumIndices < 3) continue;
      std::vector<std::array<double, 3>> corners;
      for (unsigned k = 0; k < face.mNumIndices; ++k) {
        if (face.mIndices[k] >= mesh->mNumVertices) {
          corners.clear();
          break;
        }
        const aiVector3D v = placed * mesh->mVertices[face.mIndices[k]];
        corners.push_back({double{v.x}, double{v.y}, double{v.z}});
      }
      AddPolygon(corners, std::vector<uint8_t>(corners.size(), 1), static_cast<int32_t>(mesh->mMaterialIndex));
    }
  }
  for (unsigned c = 0; c < node->mNumChildren; ++c) {
    const aiNode* child = node->mChildren[c];
    if (child) AddNodeMeshes(scene, child, placed * child->mTransformation, depth + 1);
  }
}

void LoadWithAssimp(const std::string& native) {
  const aiScene* scene = aiImportFile(native.c_str(), aiProcess_Triangulate);
  if (!scene) return;
  std::map<std::string, int32_t> textureOf;
  for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
    const aiMaterial* am = scene->mMaterials[i];
    O2cMaterialEntry m{};
    aiColor4D diffuse(1, 1, 1, 1), ambient(0, 0, 0, 1), specular(0, 0, 0, 1);
    aiGetMaterialColor(am, AI_MATKEY_COLOR_DIFFUSE, &diffuse);
    aiGetMaterialColor(am, AI_MATKEY_COLOR_AMBIENT, &ambient);
    aiGetMaterialColor(am, AI_MATKEY_COLOR_SPECULAR, &specular);
    float opacity = 1, shininess = 0;
    aiGetMaterialFloat(am, AI_MATKEY_OPACITY, &opacity);
    aiGetMaterialFloat(am, AI_MATKEY_SHININESS, &shininess);
    int twoSided = 0;
    aiGetMaterialInteger(am, AI_MATKEY_TWOSIDED, &twoSided);
    const float d[3] = {diffuse.r, diffuse.g, diffuse.b};
    const float a[3] = {ambient.r, ambient.g, ambient.b};
    const float s[3] = {specular.r, specular.g, specular.b};
    float ambientShare = 0, specularShare = 0;
    for (int k = 0; k < 3; ++k) {
      m.diffuse[k] = Clamp01(d[k]);
      m.reflect[k] = 1;
      if (d[k] > 0) ambientShare = std::max(ambientShare, Clamp01(a[k] / d[k]));
      specularShare = std::max(specularShare, Clamp01(s[k]));
    }
    m.opacity = Clamp01(opacity);
    m.ambient = ambientShare;
    m.diffuseRefl = 0.4f;
    m.specularRefl = specularShare;
    // The 3DS writer turns a small highlight into a high shininess.
    m.highlight = std::isfinite(shininess) ? 100.0f - std::clamp(shininess, 0.0f, 100.0f) : 1.0f;
    m.texture = -1;
    m.options = twoSided ? kSceneMatTwoSided : 0;
    aiString map;
    if (aiGetMaterialTexture(am, aiTextureType_DIFFUSE, 0, &map) == AI_SUCCESS && map.length > 0 &&
        map.data[0] != '*') {
      const std::string name = map.C_Str();
      auto [it, added] = textureOf.emplace(name, static_cast<int32_t>(g_file.textures.size()));
      if (added) {
        g_file.textures.push_back(TextureEntry(name));
        g_file.textureBytes.emplace_back();
        g_file.textureSources.push_back(BesideModel(native, name));
      }
      m.texture = it->second;
      m.options |= kSceneMatTextured;
    }
    g_file.materials.push_back(m);
  }
  // The loader turns 3DS files to a y-up frame by the root node's matrix:
  // the meshes are placed without it, in the file's own frame.
  AddNodeMeshes(scene, scene->mRootNode, aiMatrix4x4(), 0);
  aiReleaseImport(scene);
}

// ---- the four functions ---------------------------------------------------------------

int32_t o2cLoadFile(const char* fileName, O2cImportOptions /*options*/, O2cImportData* data) {
  g_file = OpenFile{};
  const std::string native = platform::ToNativePath(fileName ? fileName : "");
  if (IsSceneFile(native)) LoadScene(native);
  else LoadWithAssimp(native);
  if (data) {
    data->materialCount = static_cast<int32_t>(g_file.materials.size());
    data->materials = g_file.materials.data();
    data->textureCount = static_cast<int32_t>(g_file.textures.size());
    data->textures = g_file.textures.data();
  }
  return static_cast<int32_t>(g_file.polygons.size());
}

uint8_t GetPolygonData(O2cPolygon* polygon) {
  if (!polygon || g_file.next >= g_file.polygons.size()) return 0;
  *polygon = g_file.polygons[g_file.next++];
  return 1;
}

void o2cCloseFile(O2cImportData* data) {
  g_file = OpenFile{};
  if (data) *data = O2cImportData{};
}

void ProcessTexture(O2cTextureEntry* texture) {
  if (!texture || !texture->write) return;
  size_t index = 0;
  while (index < g_file.textures.size() && &g_file.textures[index] != texture) ++index;
  if (index >= g_file.textures.size()) return;
  texture->path[sizeof texture->path - 1] = '\0';
  const std::string target = texture->path;
  if (!g_file.textureBytes[index].empty()) platform::WriteWholeFile(target, g_file.textureBytes[index]);
  else if (!g_file.textureSources[index].empty() &&
           platform::ToNativePath(g_file.textureSources[index]) != platform::ToNativePath(target))
    platform::CopyFile(g_file.textureSources[index], target);
}

template <typename F>
void* Fn(F f) {
  return reinterpret_cast<void*>(f);
}

}  // namespace

void* ObjectReaderFunction(const char* name) {
  static const std::pair<const char*, void*> kFunctions[] = {
      {"o2cLoadFile", Fn(&o2cLoadFile)},
      {"GetPolygonData", Fn(&GetPolygonData)},
      {"o2cCloseFile", Fn(&o2cCloseFile)},
      {"ProcessTexture", Fn(&ProcessTexture)},
  };
  for (const auto& [n, f] : kFunctions)
    if (name && std::strcmp(n, name) == 0) return f;
  return nullptr;
}

}  // namespace krvn
