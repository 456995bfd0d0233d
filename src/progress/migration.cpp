#include "progress/migration.h"
