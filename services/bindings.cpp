#include "bindings.h"

#include "registry.h"

extern const zsoap::BindingTable *const zid_services_bindings[];

void registerAllBindings()
{
    for (const zsoap::BindingTable *const *b = zid_services_bindings; *b; ++b)
        zsoap::registerBinding(**b);
}
