// A header that brings a higher layer's header with it.
#pragma once
#include "shell/screens.h"
