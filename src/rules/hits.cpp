#include "rules/hits.h"
#include "rules/world.h"
void resolve_hits() {}
