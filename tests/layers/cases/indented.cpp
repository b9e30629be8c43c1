// An indented include, with spaces after the hash.
  #  include "stages/stages.h"
