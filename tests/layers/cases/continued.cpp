// An include continued on the next line.
#include \
    "engine/screen.h"
