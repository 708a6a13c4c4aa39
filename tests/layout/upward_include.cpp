// Compiled as a file of the tool's support folder, it reaches up to the
// batch folder: that must not compile.
#include "batch_pool.h"
