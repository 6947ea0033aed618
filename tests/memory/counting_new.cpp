// The counting allocator of the allocation tests, for this program too.
#include "engine_alloc/counting_new.cpp"
