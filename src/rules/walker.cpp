#include "rules/walker.h"
#include "rules/world.h"
void move_cloud() {}
void update_walker() {}
void draw_walker() {}
