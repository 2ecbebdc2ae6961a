// The 3DS file behind lmW3DS: every object of the drawing the polygons
// name becomes a mesh of that name for each of its materials, wherever its
// polygons were placed; polygons that name none make a mesh for each
// material of each placed object. The polygons are fanned into
// triangles and moved by the instance's matrix; every material block is a
// 3DS material; assimp's exporter writes the file. Texture maps follow the texture mode: none, the
// texture files by name, or copies beside the file under 8.3 names.
#include <assimp/Exporter.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "o2c/export/writer_libraries.h"
#include "platform/paths.h"

namespace krvn {

namespace {

struct MeshBuild {
  int32_t material = 0;
  int32_t object = -1;  // the named object, -1 for none
  std::vector<aiVector3D> vertices;
  std::vector<aiVector3D> uvs;
};

struct MaterialKey {
  SceneMaterialBlock block;
  std::string texture;
  bool operator<(const MaterialKey& o) const {
    const int c = std::memcmp(&block, &o.block, sizeof block);
    return c != 0 ? c < 0 : texture < o.texture;
  }
};

aiVector3D Placed(const ScenePoint& p, const std::array<float, 16>& m) {
  // Row vectors: (x, y, z, 1) times the matrix, row by row.
  return aiVector3D(p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
                    p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]);
}

std::string Extension(const std::string& file) {
  const size_t slash = file.find_last_of("\\/");
  const size_t dot = file.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return file.substr(dot + 1, 3);
}

std::string FolderOf(const std::string& file) {
  const size_t slash = file.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

// The map name for the texture file under the mode; empty: no map.
std::string MapName(const std::string& texture, int32_t mode, const std::string& file,
                    std::map<std::string, std::string>& copies) {
  if (texture.empty() || mode == 0) return "";
  if (mode == 1) return texture;
  auto it = copies.find(texture);
  if (it != copies.end()) return it->second;
  char name[16];
  std::snprintf(name, sizeof name, "TEX%05d", static_cast<int>(copies.size() + 1) % 100000);
  std::string shortName = name;
  const std::string ext = Extension(texture);
  if (!ext.empty()) shortName += "." + ext;
  // A texture that cannot be copied keeps its map name: the file still
  // names what it was meant to show.
  platform::CopyFile(texture, FolderOf(file) + shortName);
  copies[texture] = shortName;
  return shortName;
}

aiMaterial* MakeMaterial(const MaterialKey& key, int32_t index, int32_t mode, const std::string& file,
                         std::map<std::string, std::string>& copies) {
  auto* m = new aiMaterial;
  const SceneMaterialBlock& b = key.block;
  const aiString name(("Material" + std::to_string(index + 1)).c_str());
  m->AddProperty(&name, AI_MATKEY_NAME);
  const aiColor3D diffuse(b.diffuse[0], b.diffuse[1], b.diffuse[2]);
  const aiColor3D ambient(b.diffuse[0] * b.ambient, b.diffuse[1] * b.ambient, b.diffuse[2] * b.ambient);
  const aiColor3D specular(b.reflect[0] * b.specularRefl, b.reflect[1] * b.specularRefl,
                           b.reflect[2] * b.specularRefl);
  m->AddProperty(&diffuse, 1, AI_MATKEY_COLOR_DIFFUSE);
  m->AddProperty(&ambient, 1, AI_MATKEY_COLOR_AMBIENT);
  m->AddProperty(&specular, 1, AI_MATKEY_COLOR_SPECULAR);
  const float opacity = b.opacity;
  m->AddProperty(&opacity, 1, AI_MATKEY_OPACITY);
  // A small highlight is a sharp one: the shininess grows as it shrinks.
  const float shininess = std::max(0.0f, 1.0f - b.highlight) * 100.0f;
  m->AddProperty(&shininess, 1, AI_MATKEY_SHININESS);
  const int twoSided = (b.options & kSceneMatTwoSided) != 0 ? 1 : 0;
  m->AddProperty(&twoSided, 1, AI_MATKEY_TWOSIDED);
  const std::string map = MapName(key.texture, mode, file, copies);
  if (!map.empty()) {
    const aiString path(map.c_str());
    m->AddProperty(&path, AI_MATKEY_TEXTURE_DIFFUSE(0));
  }
  return m;
}

// One placed object: its points, polygons and materials, and where it goes.
struct PlacedPart {
  const ScenePoint* points;
  size_t pointCount;
  const ScenePolygon* polygons;
  size_t polygonCount;
  const std::vector<SceneMaterial>* materials;
  std::array<float, 16> matrix;
  const std::vector<LmPart>* parts = nullptr;  // null: no polygon names an object
};

bool WriteParts(const std::string& file, const std::vector<PlacedPart>& parts, int32_t textureMode) {
  if (textureMode < 0 || textureMode > 2) textureMode = 2;
  std::map<MaterialKey, int32_t> materials;
  std::vector<MaterialKey> materialOrder;
  std::vector<MeshBuild> meshes;
  // The named objects in order of their first polygon, and the mesh of
  // each of their materials: an object whose polygons lie in several
  // placed objects (it filled an area object, or its pieces have other
  // materials) still has one mesh for each material.
  std::vector<std::string> objectNames;
  std::map<std::string, int32_t> objectOf;
  std::map<std::pair<int32_t, int32_t>, size_t> meshOfObjectMaterial;
  for (const PlacedPart& part : parts) {
    std::map<int32_t, size_t> meshOfMaterial;
    size_t nextRun = 0;
    int32_t object = -1;
    for (size_t i = 0; i < part.polygonCount; ++i) {
      if (part.parts)
        while (nextRun < part.parts->size() && (*part.parts)[nextRun].first <= i) {
          const std::string& name = (*part.parts)[nextRun++].name;
          auto [nit, newObject] = objectOf.emplace(name, static_cast<int32_t>(objectNames.size()));
          if (newObject) objectNames.push_back(name);
          object = nit->second;
        }
      const ScenePolygon& p = part.polygons[i];
      if (p.count < 3 || static_cast<size_t>(p.material) >= part.materials->size()) continue;
      // A polygon that runs past the object's points is left out.
      if (static_cast<size_t>(p.first) + p.count > part.pointCount) continue;
      const SceneMaterial& material = (*part.materials)[static_cast<size_t>(p.material)];
      MaterialKey key{material.block, material.texture};
      auto [it, added] = materials.emplace(key, static_cast<int32_t>(materialOrder.size()));
      if (added) materialOrder.push_back(key);
      const size_t next = meshes.size();
      const size_t at = object >= 0 ? meshOfObjectMaterial.emplace(std::pair{object, it->second}, next).first->second
                                    : meshOfMaterial.emplace(it->second, next).first->second;
      if (at == next) meshes.push_back(MeshBuild{it->second, object, {}, {}});
      MeshBuild& mesh = meshes[at];
      const ScenePoint* corners = part.points + p.first;
      for (size_t k = 1; k + 1 < p.count; ++k)
        for (size_t c : {size_t{0}, k, k + 1}) {
          mesh.vertices.push_back(Placed(corners[c], part.matrix));
          mesh.uvs.emplace_back(corners[c].u, corners[c].v, 0.0f);
        }
    }
  }
  if (meshes.empty()) return false;

  auto scene = std::make_unique<aiScene>();
  std::map<std::string, std::string> copies;
  scene->mNumMaterials = static_cast<unsigned>(materialOrder.size());
  scene->mMaterials = new aiMaterial*[scene->mNumMaterials];
  for (size_t k = 0; k < materialOrder.size(); ++k)
    scene->mMaterials[k] = MakeMaterial(materialOrder[k], static_cast<int32_t>(k), textureMode, file, copies);
  scene->mNumMeshes = static_cast<unsigned>(meshes.size());
  scene->mMeshes = new aiMesh*[scene->mNumMeshes];
  // Every mesh hangs from the root, an object's named after it: the
  // exporter writes the meshes of several nodes in the order of the nodes'
  // addresses in its own copy of the scene, which would make the same
  // drawing give files of another order from run to run.
  scene->mRootNode = new aiNode("Scene");
  scene->mRootNode->mNumMeshes = scene->mNumMeshes;
  scene->mRootNode->mMeshes = new unsigned[scene->mNumMeshes];
  for (size_t k = 0; k < meshes.size(); ++k) {
    const MeshBuild& b = meshes[k];
    auto* mesh = new aiMesh;
    mesh->mName = aiString(b.object >= 0 ? objectNames[static_cast<size_t>(b.object)].c_str()
                                       : ("Object" + std::to_string(k + 1)).c_str());
    mesh->mMaterialIndex = static_cast<unsigned>(b.material);
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    mesh->mNumVertices = static_cast<unsigned>(b.vertices.size());
    mesh->mVertices = new aiVector3D[mesh->mNumVertices];
    mesh->mTextureCoords[0] = new aiVector3D[mesh->mNumVertices];
    mesh->mNumUVComponents[0] = 2;
    for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
      mesh->mVertices[v] = b.vertices[v];
      mesh->mTextureCoords[0][v] = b.uvs[v];
    }
    mesh->mNumFaces = mesh->mNumVertices / 3;
    mesh->mFaces = new aiFace[mesh->mNumFaces];
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
      mesh->mFaces[f].mNumIndices = 3;
      mesh->mFaces[f].mIndices = new unsigned[3]{3 * f, 3 * f + 1, 3 * f + 2};
    }
    scene->mMeshes[k] = mesh;
    scene->mRootNode->mMeshes[k] = static_cast<unsigned>(k);
  }

  // The exporter writes in place: a temporary file is renamed over the
  // target so that a failed write leaves no file and keeps an older one.
  const std::string native = platform::ToNativePath(file);
  const std::string temp = native + ".part";
  Assimp::Exporter exporter;
  if (exporter.Export(scene.get(), "3ds", temp) != aiReturn_SUCCESS) {
    std::remove(temp.c_str());
    return false;
  }
  if (std::rename(temp.c_str(), native.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool Write3dsFile(const std::string& file, const uint32_t* instances, int32_t textureMode) {
  std::vector<PlacedPart> parts;
  for (const uint32_t* i = instances; *i != 0; ++i) {
    const LmInstanceData* inst = LmInstance(*i);
    const LmObjectData* obj = inst ? LmObject(inst->object) : nullptr;
    if (!obj) return false;
    parts.push_back(PlacedPart{obj->points.data(), obj->points.size(), obj->polygons.data(), obj->polygons.size(),
                               &obj->materials, inst->matrix, obj->parts.empty() ? nullptr : &obj->parts});
  }
  return WriteParts(file, parts, textureMode);
}

bool Write3dsScene(const std::string& file, const Scene& scene, int32_t textureMode) {
  // The scene's materials name their texture by index; the 3DS maps take
  // the file itself.
  std::vector<SceneMaterial> materials = scene.materials;
  for (SceneMaterial& m : materials) {
    const int32_t t = m.block.texture;
    if (m.texture.empty() && t >= 1 && static_cast<size_t>(t) <= scene.textures.size())
      m.texture = scene.textures[static_cast<size_t>(t) - 1].path;
  }
  std::vector<PlacedPart> parts;
  for (const SceneObject& o : scene.objects)
    parts.push_back(
        PlacedPart{o.points.data(), o.points.size(), o.polygons.data(), o.polygons.size(), &materials, o.matrix});
  return WriteParts(file, parts, textureMode);
}

}  // namespace krvn
