// The program's version block: the ten texts a version resource holds,
// compiled into the program, and the texts and number made from them for the
// update check, the About box, in-use files and the PDF producer entry.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace krvn {

enum TVersionType : int {
  vtCompanyName,
  vtFileDescription,
  vtFileVersion,
  vtInternalName,
  vtLegalCopyright,
  vtLegalTradeMark,
  vtOriginalFileName,
  vtProductName,
  vtProductVersion,
  vtComments,
};
inline constexpr int kVersionTypeCount = 10;

// The key of each kind in the block, "CompanyName" ... "Comments".
const char* VersionKeyName(TVersionType kind);

class TrpVersionInfo {
 public:
  TrpVersionInfo() { ReadVersionInfo(); }
  virtual ~TrpVersionInfo() = default;
  virtual std::string GetString(TVersionType kind) const;
  virtual void ReadVersionInfo();

  std::string CompanyName() const { return GetString(vtCompanyName); }
  std::string FileDescription() const { return GetString(vtFileDescription); }
  std::string FileVersion() const { return GetString(vtFileVersion); }
  std::string InternalName() const { return GetString(vtInternalName); }
  std::string LegalCopyright() const { return GetString(vtLegalCopyright); }
  std::string LegalTradeMark() const { return GetString(vtLegalTradeMark); }
  std::string OriginalFileName() const { return GetString(vtOriginalFileName); }
  std::string ProductName() const { return GetString(vtProductName); }
  std::string ProductVersion() const { return GetString(vtProductVersion); }
  std::string Comments() const { return GetString(vtComments); }

 private:
  std::array<std::string, kVersionTypeCount> texts_;
};

// The block's value of a key, empty when the block has none ("LegalTradeMark"
// exactly so spelt).
std::string VersionBlockValue(const std::string& key);

// "Version: " and the product version.
std::string VersionText();
std::string ProductVersionText();
// The internal version number, 210308, without reading the block.
int32_t Korvane_Version();

// "Korvane 21": the product's name and major version.
std::string ProductTitle();

}  // namespace krvn
