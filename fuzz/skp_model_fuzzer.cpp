// The SketchUp model files the SketchUp import reads.
//
// Input: a model file whole.
// Seeds: models the model layer writes: an empty one, and one with a
// coloured and a textured material.
//
// Checks: no file crashes, over-reads or hangs the reader; a model read
// writes a file that reads back as the same model (the writer's file is a
// fixed point of reading and writing).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "su_objects.h"

using namespace krvn::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    skp::Model empty;
    Check(skp::SaveModel(empty, Native(CaseDir() + "empty.skp"), 15) == SU_ERROR_NONE, "an empty model saves");
    Seed("empty.skp", ReadCaseFile("empty.skp"));
    skp::Model m;
    auto red = std::make_unique<skp::Material>();
    red->name = "Brick";
    red->color = SUColor{200, 40, 30, 255};
    m.materials.push_back(std::move(red));
    auto textured = std::make_unique<skp::Material>();
    textured->name = "Wood";
    textured->type = SUMaterialType_Textured;
    textured->texture = std::make_unique<skp::Texture>();
    textured->texture->fileName = "wood.png";
    textured->texture->bytes = {0x89, 'P', 'N', 'G', 1, 2, 3};
    textured->texture->width = textured->texture->height = 2;
    m.materials.push_back(std::move(textured));
    Check(skp::SaveModel(m, Native(CaseDir() + "materials.skp"), 15) == SU_ERROR_NONE, "a model saves");
    Seed("materials.skp", ReadCaseFile("materials.skp"));
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetCase();
  WriteCaseFile("In.skp", std::string(reinterpret_cast<const char*>(data), size));
  std::unique_ptr<skp::Model> model;
  if (skp::LoadModel(Native(CaseDir() + "In.skp"), model) != SU_ERROR_NONE || !model) return 0;
  const int32_t version = model->major;
  if (skp::SaveModel(*model, Native(CaseDir() + "Out.skp"), version) != SU_ERROR_NONE) return 0;
  std::unique_ptr<skp::Model> again;
  Check(skp::LoadModel(Native(CaseDir() + "Out.skp"), again) == SU_ERROR_NONE && again,
        "a model written does not read back");
  Check(skp::SaveModel(*again, Native(CaseDir() + "Again.skp"), version) == SU_ERROR_NONE,
        "a model read back does not write");
  Check(ReadCaseFile("Out.skp") == ReadCaseFile("Again.skp"), "a model written reads back as another model");
  return 0;
}
