/* Preloaded into the sanitized test run (tools/krvn.sh sanitize): Mesa's GL
 * drivers ("*_dri.so") stay loaded until the process ends. Mesa unloads its
 * driver with the last context, and what the driver still holds then is
 * reported as a leak of an unknown module, which no suppression can name;
 * loaded, the driver's memory is reachable from its own data. Every other
 * library is closed as usual. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <link.h>
#include <string.h>

int dlclose(void* handle) {
  static int (*real_dlclose)(void*);
  if (!real_dlclose) real_dlclose = (int (*)(void*))dlsym(RTLD_NEXT, "dlclose");
  struct link_map* map = NULL;
  if (handle && dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && strstr(map->l_name, "_dri.so"))
    return 0;
  return real_dlclose(handle);
}
