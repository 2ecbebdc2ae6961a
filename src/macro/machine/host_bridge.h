// The host bridge: everything the program exchanges with an open macro
// image goes through here. Raw transfers between a buffer of the program
// and an image address, typed readers and writers for the machine's value
// types, and the typed push and pop of the machine stack.
//
// Every access is checked against the image: one that leaves it is error 81
// (the macro ends), a read then delivers zeros and a write changes nothing.
// All multi-byte values are little-endian. Reals are singles in the image,
// doubles in the program; a double that does not fit a single is stored as
// 0. A legacy address is one long: page number in the low 16 bits, offset
// in the high 16 bits, both signed.
#pragma once

#include <cstdint>
#include <string>

#include "core/lgl_addr.h"
#include "core/point.h"

namespace krvn {

bool evm_read(void* buffer, int32_t address, int32_t length);
bool evm_write(const void* buffer, int32_t address, int32_t length);
// Copies count bytes inside the image through a 256-byte buffer; nothing
// when count is not positive, and nothing at all when either range leaves
// the image.
void evm_move(int32_t source, int32_t destination, int32_t count);

uint8_t evm_rdbyte(int32_t address);
void evm_wrbyte(int32_t address, uint8_t v);
char evm_rdchar(int32_t address);
void evm_wrchar(int32_t address, char v);
int16_t evm_rdint(int32_t address);
void evm_wrint(int32_t address, int16_t v);
uint16_t evm_rdword(int32_t address);
int32_t evm_rdlong(int32_t address);
void evm_wrlong(int32_t address, int32_t v);
double evm_rdreal(int32_t address);
void evm_wrreal(int32_t address, double v);
lgl_addr evm_rdaddr(int32_t address);
void evm_wraddr(int32_t address, lgl_addr v);
point evm_rdpnt(int32_t address);
void evm_wrpnt(int32_t address, const point& p);
void evm_rdpnts36(int32_t address, point* pts);
void evm_wrpnts36(int32_t address, const point* pts);
// Sixteen singles row by row to and from sixteen doubles.
void evm_rdmat(int32_t address, double m[16]);
void evm_wrmat(int32_t address, const double m[16]);
// The length byte is limited to 255 and to capacity.
std::string evm_rdstr(int32_t address, int32_t capacity);
// Writes the length byte and the characters, cut at capacity and at 255.
void evm_wrstr(int32_t address, const std::string& text, int32_t capacity);
inline constexpr int32_t kEvmFileRecordSize = 144;
inline constexpr int32_t kEvmRec80Size = 80;
void evm_rdfile(int32_t address, void* record);
void evm_wrfile(int32_t address, const void* record);
void evm_rdrec80(int32_t address, void* record);
void evm_wrrec80(int32_t address, const void* record);

// A double as the single the image holds: 0 when it does not fit.
float EvmSingle(double v);
// Legacy addresses.
int32_t EvmPackAddr(lgl_addr a);
lgl_addr EvmUnpackAddr(int32_t v);

void evm_pushbyte(uint8_t v);
uint8_t evm_popbyte();
void evm_pushbool(bool v);
bool evm_popbool();
void evm_pushint(int16_t v);
int16_t evm_popint();
void evm_pushlong(int32_t v);
int32_t evm_poplong();
void evm_pushreal(double v);
double evm_popreal();
void evm_pushaddr(lgl_addr a);
lgl_addr evm_popaddr();
// Pushes the integer 1 when the request ended with a key (answer kind 2).
void evm_pushkeyhit(int32_t answerKind);

// A string operand: the high and low bounds and the address of its length
// byte (on top); its capacity is high - low.
struct EvmStringArg {
  int16_t high = 0;
  int16_t low = 0;
  int32_t address = 0;
  int32_t capacity() const { return static_cast<int32_t>(high) - low; }
};
EvmStringArg evm_popstrarg();

void evm_sethints(bool flag);
// True when no macro is active or a macro lets hints show.
bool evm_hintsallowed();

}  // namespace krvn
