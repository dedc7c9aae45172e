#pragma once

#include <QtGlobal>

// Bytes relayed by the inbound since start, both ways. Everything runs on one thread.
struct Traffic {
    qint64 up = 0;   // client -> remote
    qint64 down = 0; // remote -> client
};
