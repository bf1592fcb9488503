// The castle and the field, and the two pieces of the broken gate.
#pragma once

#include "resource_kinds.h"

Picture make_scene(const Picture& terrain);
Picture make_doorway();
Picture make_door_arch();
