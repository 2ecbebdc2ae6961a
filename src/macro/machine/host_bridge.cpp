#include "macro/machine/host_bridge.h"

#include <algorithm>
#include <cstring>

#include "macro/machine/machine_registers.h"

namespace krvn {

namespace {

bool EvmRangeOk(int32_t address, int32_t length) {
  return EvmRegs.evm_memory && length >= 0 && address >= 0 && address <= kMacroImageSize - length;
}

template <typename T>
T EvmReadValue(int32_t address) {
  T v{};
  evm_read(&v, address, static_cast<int32_t>(sizeof(T)));
  return v;
}

template <typename T>
void EvmWriteValue(int32_t address, T v) {
  evm_write(&v, address, static_cast<int32_t>(sizeof(T)));
}

}  // namespace

bool evm_read(void* buffer, int32_t address, int32_t length) {
  if (length <= 0) return length == 0;
  if (!EvmRangeOk(address, length)) {
    std::memset(buffer, 0, static_cast<size_t>(length));
    evm_error(kEvmErrAddress);
    return false;
  }
  std::memcpy(buffer, EvmRegs.evm_memory + address, static_cast<size_t>(length));
  return true;
}

bool evm_write(const void* buffer, int32_t address, int32_t length) {
  if (length <= 0) return length == 0;
  if (!EvmRangeOk(address, length)) {
    evm_error(kEvmErrAddress);
    return false;
  }
  std::memcpy(EvmRegs.evm_memory + address, buffer, static_cast<size_t>(length));
  return true;
}

void evm_move(int32_t source, int32_t destination, int32_t count) {
  if (count <= 0) return;
  if (!EvmRangeOk(source, count) || !EvmRangeOk(destination, count)) {
    evm_error(kEvmErrAddress);
    return;
  }
  uint8_t buffer[256];
  while (count > 0) {
    const int32_t piece = std::min<int32_t>(count, 256);
    evm_read(buffer, source, piece);
    evm_write(buffer, destination, piece);
    source += piece;
    destination += piece;
    count -= piece;
  }
}

uint8_t evm_rdbyte(int32_t address) { return EvmReadValue<uint8_t>(address); }
void evm_wrbyte(int32_t address, uint8_t v) { EvmWriteValue(address, v); }
char evm_rdchar(int32_t address) { return EvmReadValue<char>(address); }
void evm_wrchar(int32_t address, char v) { EvmWriteValue(address, v); }
int16_t evm_rdint(int32_t address) { return EvmReadValue<int16_t>(address); }
void evm_wrint(int32_t address, int16_t v) { EvmWriteValue(address, v); }
uint16_t evm_rdword(int32_t address) { return EvmReadValue<uint16_t>(address); }
int32_t evm_rdlong(int32_t address) { return EvmReadValue<int32_t>(address); }
void evm_wrlong(int32_t address, int32_t v) { EvmWriteValue(address, v); }
double evm_rdreal(int32_t address) { return EvmReadValue<float>(address); }
void evm_wrreal(int32_t address, double v) { EvmWriteValue(address, EvmSingle(v)); }
lgl_addr evm_rdaddr(int32_t address) { return EvmUnpackAddr(evm_rdlong(address)); }
void evm_wraddr(int32_t address, lgl_addr v) { evm_wrlong(address, EvmPackAddr(v)); }

point evm_rdpnt(int32_t address) {
  float f[3] = {};
  evm_read(f, address, static_cast<int32_t>(sizeof f));
  return point{f[0], f[1], f[2]};
}

void evm_wrpnt(int32_t address, const point& p) {
  const float f[3] = {EvmSingle(p.x), EvmSingle(p.y), EvmSingle(p.z)};
  evm_write(f, address, static_cast<int32_t>(sizeof f));
}

void evm_rdpnts36(int32_t address, point* pts) {
  float f[36 * 3] = {};
  evm_read(f, address, static_cast<int32_t>(sizeof f));
  for (int i = 0; i < 36; ++i) pts[i] = point{f[3 * i], f[3 * i + 1], f[3 * i + 2]};
}

void evm_wrpnts36(int32_t address, const point* pts) {
  float f[36 * 3];
  for (int i = 0; i < 36; ++i) {
    f[3 * i] = EvmSingle(pts[i].x);
    f[3 * i + 1] = EvmSingle(pts[i].y);
    f[3 * i + 2] = EvmSingle(pts[i].z);
  }
  evm_write(f, address, static_cast<int32_t>(sizeof f));
}

void evm_rdmat(int32_t address, double m[16]) {
  float f[16] = {};
  evm_read(f, address, static_cast<int32_t>(sizeof f));
  for (int i = 0; i < 16; ++i) m[i] = f[i];
}

void evm_wrmat(int32_t address, const double m[16]) {
  float f[16];
  for (int i = 0; i < 16; ++i) f[i] = EvmSingle(m[i]);
  evm_write(f, address, static_cast<int32_t>(sizeof f));
}

std::string evm_rdstr(int32_t address, int32_t capacity) {
  uint8_t bytes[256] = {};
  if (!evm_read(bytes, address, 1)) return {};
  const int32_t length = std::min<int32_t>({bytes[0], 255, std::max<int32_t>(capacity, 0)});
  if (length > 0 && !evm_read(bytes + 1, address + 1, length)) return {};
  return std::string(reinterpret_cast<const char*>(bytes + 1), static_cast<size_t>(length));
}

void evm_wrstr(int32_t address, const std::string& text, int32_t capacity) {
  uint8_t bytes[256];
  const size_t length = std::min<size_t>({text.size(), size_t{255}, static_cast<size_t>(std::max<int32_t>(capacity, 0))});
  bytes[0] = static_cast<uint8_t>(length);
  std::memcpy(bytes + 1, text.data(), length);
  evm_write(bytes, address, static_cast<int32_t>(length + 1));
}

void evm_rdfile(int32_t address, void* record) { evm_read(record, address, kEvmFileRecordSize); }
void evm_wrfile(int32_t address, const void* record) { evm_write(record, address, kEvmFileRecordSize); }
void evm_rdrec80(int32_t address, void* record) { evm_read(record, address, kEvmRec80Size); }
void evm_wrrec80(int32_t address, const void* record) { evm_write(record, address, kEvmRec80Size); }

float EvmSingle(double v) { return EvmToSingle(v); }

int32_t EvmPackAddr(lgl_addr a) {
  const uint32_t low = static_cast<uint16_t>(a.page);
  const uint32_t high = static_cast<uint16_t>(a.offset);
  return static_cast<int32_t>(low | (high << 16));
}

lgl_addr EvmUnpackAddr(int32_t v) {
  return lgl_addr{static_cast<int16_t>(v & 0xFFFF), v >> 16};
}

void evm_pushbyte(uint8_t v) { EvmPush(v); }
uint8_t evm_popbyte() { return EvmPop<uint8_t>(); }
void evm_pushbool(bool v) { EvmPush<uint8_t>(v ? 1 : 0); }
bool evm_popbool() { return (EvmPop<uint8_t>() & 1) != 0; }
void evm_pushint(int16_t v) { EvmPush(v); }
int16_t evm_popint() { return EvmPop<int16_t>(); }
void evm_pushlong(int32_t v) { EvmPush(v); }
int32_t evm_poplong() { return EvmPop<int32_t>(); }
void evm_pushreal(double v) { EvmPush(EvmSingle(v)); }
double evm_popreal() { return EvmPop<float>(); }
void evm_pushaddr(lgl_addr a) { EvmPush(EvmPackAddr(a)); }
lgl_addr evm_popaddr() { return EvmUnpackAddr(EvmPop<int32_t>()); }
void evm_pushkeyhit(int32_t answerKind) { evm_pushint(answerKind == 2 ? 1 : 0); }

EvmStringArg evm_popstrarg() {
  EvmStringArg s;
  s.address = evm_poplong();
  s.low = evm_popint();
  s.high = evm_popint();
  return s;
}

void evm_sethints(bool flag) { EvmRegs.evm_showhints = flag; }

bool evm_hintsallowed() { return !MacroActive() || EvmRegs.evm_showhints; }

}  // namespace krvn
