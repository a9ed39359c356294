#pragma once
// Creating the reference host database with demo data, shared by the
// commands demo-db and demo.

#include "hostdb.h"

#include <QString>

struct DemoDbOptions {
    QString url;
    hostdb::DemoSize size = hostdb::DemoSize::Small;
    quint32 seed = 1;
    int history = 1;  // purchase days times the size's, ending on the same day
    bool force = false;
};

// Creates the database and returns a summary of it. Throws zdb::DbError;
// refuses an existing database unless force is set, and then changes nothing.
QString createDemoDatabase(const DemoDbOptions& options);
