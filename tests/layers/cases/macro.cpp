// An include whose name a macro gives.
#define TITLE_HEADER "shell/title.h"
#include TITLE_HEADER
