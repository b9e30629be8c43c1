// A higher layer reached through another header.
#include "indirect.h"
