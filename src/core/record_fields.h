// The named fields of the drawing's settings records. A field is an
// offset into a packed record with an accessor pair over it; the offsets
// are those stored files hold, so a field never moves. Every header that
// names fields uses these three forms, so a field reads and writes the
// same way wherever it is declared.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#define KRVN_RECORD_VALUE(Rec, Name, Type, Offset)                                         \
  inline constexpr size_t k##Rec##Name = (Offset);                                           \
  static_assert((Offset) + sizeof(Type) <= sizeof(Rec##Record), #Rec " field out of range");  \
  inline Type Rec##Name() { return Rec.Get<Type>(Offset); }                                   \
  inline void Set##Rec##Name(Type v) { Rec.Set<Type>((Offset), v); }

#define KRVN_RECORD_FLAG(Rec, Name, Offset)                                                  \
  inline constexpr size_t k##Rec##Name = (Offset);                                           \
  static_assert((Offset) < sizeof(Rec##Record), #Rec " field out of range");                 \
  inline bool Rec##Name() { return Rec.Flag(Offset); }                                        \
  inline void Set##Rec##Name(bool on) { Rec.SetFlag((Offset), on); }

#define KRVN_RECORD_STRING(Rec, Name, Offset, Len)                                          \
  inline constexpr size_t k##Rec##Name = (Offset);                                           \
  inline constexpr int k##Rec##Name##Width = (Len);                                        \
  static_assert((Offset) + (Len) + 1 <= sizeof(Rec##Record), #Rec " field out of range");  \
  inline std::string Rec##Name() { return Rec.ShortString((Offset), (Len)); }               \
  inline void Set##Rec##Name(std::string_view s) { Rec.SetShortString((Offset), (Len), s); }
