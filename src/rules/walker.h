// The bonus walker along the bottom of the field, and the drifting cloud.
#pragma once

void move_cloud();
void update_walker();
void draw_walker();
