// Compiled as a file of the core's decode folder: a header of a folder below
// is found, one of the forms folder above is not, and this must not compile.
#include "returnfile/memory_reader.h"
#include "forms/form_state.h"
