#include "progress/gamestate.h"
