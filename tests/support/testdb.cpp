#include "testdb.h"
// Implemented with the reference host database.
