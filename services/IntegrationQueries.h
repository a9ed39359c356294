#pragma once
// The integration queries of the delivery-routing (Ravex*) and meat-traceability (SafeTrace*) services: fixed
// texts that the module holds for those integrations and never runs itself. Each lives in the statement
// catalog under its name, with its Oracle text (what a production host runs) and a PostgreSQL variant where
// that text does not run there. Parameters are named with a leading colon.

#include "zdb.h"

#include <QStringList>

// Puts the texts into the statement catalog; later calls do nothing.
void loadIntegrationQueries();

// The names, in the order the module holds them: the five delivery-routing queries, then the eight
// traceability queries.
const QStringList& integrationQueryNames();

// The text of one query for a dialect (the Oracle text where the dialect has no variant of its own). Throws
// zdb::DbError for a name that is not an integration query.
QString integrationQueryText(const QString& name, zdb::Dialect dialect = zdb::Dialect::Oracle);
