#pragma once
// Round trips of data contracts for the binding tests: fill every member of a contract with a value of its
// type, and describe a contract's members (nested ones included) as text to compare what was written with
// what was read back.

#include "registry.h"

#include <QList>
#include <QString>

namespace roundtrip {

// The type classes a binding registers, in registration order (element classes are read as these).
QList<const zsoap::ClassDesc *> typeClasses(const zsoap::BindingTable &table);

// Sets every member: edge values of each plain type (varied by `seed`), enumerations at their first or last
// wire name, lists with two items, and nested contracts while `depth` lasts.
void fill(zsoap::TRemotable &obj, int depth, int seed = 0);

// "Member=value" lines in member order, nested contracts indented; absent members are left out.
QString describe(const zsoap::TRemotable &obj);

}  // namespace roundtrip
