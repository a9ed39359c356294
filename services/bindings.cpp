#include "bindings.h"

#include "registry.h"

extern const zsoap::BindingTable *const zid_services_bindings[];

void registerAllBindings()
{
    zsoap::registerBindings(zid_services_bindings);
}
