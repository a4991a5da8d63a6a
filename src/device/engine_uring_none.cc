// Where the build has no liburing: the threads engine runs every test.
#include "device/io_engine.h"

const IoEngine* QueueEngine() { return nullptr; }
