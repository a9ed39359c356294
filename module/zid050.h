#pragma once
// The three entry points of libzid050, for hosts that load it at run time.
// Order: DBSync at least once before the first report; the report any number
// of times; LibExit once; then unload. On 32-bit x86 the arguments travel in
// EAX, EDX and ECX (regparm(3)); elsewhere the platform's C convention holds.

#include <cstdint>

namespace zdb {
struct Handle;
}

#if defined(__i386__)
#define ZID050_CALL __attribute__((regparm(3)))
#else
#define ZID050_CALL
#endif

extern "C" {
// Hands over the host's open database (zdb::Database::handle()) and reads the
// host's "*BDE*" session rows. The first and third arguments are ignored.
typedef void(ZID050_CALL* ZidDBSync)(std::uint32_t, const zdb::Handle* handle, std::uint32_t);
// Opens the report window; only the low byte of modal counts (0 = non-modal).
typedef void(ZID050_CALL* ZidReport)(std::uint32_t, std::uint32_t modal);
// Frees the module's objects before unloading.
typedef void(ZID050_CALL* ZidLibExit)();
}
