#include "bindings.h"

#include "registry.h"

extern const zsoap::BindingTable* const zid_service_tables_bindings[];

void registerAllBindings()
{
    zsoap::registerBindings(zid_service_tables_bindings);
}
