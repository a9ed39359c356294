#pragma once
#include <QString>

// Reads the host's session parameters: the rows of varko.varko_session whose
// name begins with "*BDE*", in position order, as lines NAME=value each ended
// by CR LF, then deletes those rows on the same connection (no commit: the
// host's transaction decides). Runs on "Data_Base", attached to the host.
QString readHostSessionParams();
