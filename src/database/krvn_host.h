/* The record a macro library or plug-in receives from the program in place
 * of a module handle: its size and a look-up of the program's exported API
 * by name. The library keeps the record's address for as long as it is
 * loaded; the program owns it. A name that is not exported gives null.
 *
 * A macro library exports, with C linkage:
 *   void InitDMX(const KrvnHost* host);            optional, called once
 *   int32_t Main(int32_t menu, uint8_t action,     its command states
 *                void* record, void* args);        8100 to 8200
 * Main answers action 3 (the size query) by calling the exported
 * SetLocalSize with its state record's size. Plain C, so that libraries in
 * any language that speaks the C calling convention can include it. */
#ifndef KRVN_MACRO_API_KRVN_HOST_H
#define KRVN_MACRO_API_KRVN_HOST_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*KrvnHostFn)(void);

typedef struct KrvnHost {
  uint32_t size; /* sizeof(KrvnHost) as the program was built */
  KrvnHostFn (*lookup)(const char* name);
} KrvnHost;

typedef void (*KrvnInitDMXFn)(const KrvnHost* host);
typedef int32_t (*KrvnMainFn)(int32_t menu, uint8_t action, void* record, void* args);

#ifdef __cplusplus
}

namespace krvn {
/* The program's record, alive for the whole run. */
const KrvnHost* TheKrvnHost();
}  // namespace krvn
#endif

#endif
