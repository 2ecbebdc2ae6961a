// The attribute chains of entities: the entity-owner forms of the chain
// operations in attributes.h. Each passes the entity's own anchors (atrfirst,
// atrlast) and owner kind 1; the record's anchors change, and only the
// operations that say so store the entity's header afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "database/address_space.h"
#include "database/attributes.h"
#include "database/entity_record.h"

namespace krvn {

// Appends the attribute to the entity's chain in the given space (the
// active drawing's for atr_link2ent); false when no blocks can be had.
bool atr_link2entin(AtrRecord& a, EntRecord& e, TKVAddrSpace* space);
bool atr_link2ent(AtrRecord& a, EntRecord& e);
// atr_link2ent, then the entity's header is stored.
bool atr_add2ent(AtrRecord& a, EntRecord& e);
// Unlinks the attribute from the entity's chain and releases its blocks.
void atr_unlinkent(AtrRecord& a, EntRecord& e);
void atr_delent(AtrRecord& a, EntRecord& e);
// Deletes every attribute of the entity; both anchors end nil.
void atr_delentall(EntRecord& e);
// Copies the source entity's attributes onto the target's chain (target's
// space); see atr_copychain.
bool ent_copyatrs(EntRecord& target, const EntRecord& source, bool skipHidden, bool replace);
// A new integer attribute (name cut to 12) linked to the entity in the
// entity's own space.
bool ent_addintatr(std::string_view name, int32_t value, EntRecord& e);
// atr_putstruct on the entity's chain; with storeEntity the header is
// stored when the attribute was written.
bool ent_putstruct(EntRecord& e, std::string_view name, const void* data, AtrRecord& r, bool storeEntity,
                   int32_t length);

// A visible attribute as a text entity: initialised from the current
// properties, weight 1, the attribute's colour, its display point and text
// geometry, z1 and z2 the display point's z, the value text as the text. An
// attribute that is not visible leaves e as it was.
void atr2text(const AtrRecord& a, EntRecord& e);

// Articles on entities: the attribute named for the active article key.
// SetEntArticle updates it or adds it (flag 0) and stores the entity's
// header; false when it cannot be linked.
bool SetEntArticle(EntRecord& e, std::string_view name, std::string_view ext, std::string_view text,
                   int32_t number);
// SetEntArticle with the active article's values, when the drawing header
// holds the active article.
void SetEntCurrArticle(EntRecord& e);
bool GetEntArticle(const EntRecord& e, std::string& name, std::string& ext, std::string& text, int32_t& number);

}  // namespace krvn
