// A path that starts in its own layer and climbs back out of it.
#include "platform/../engine/random.h"
