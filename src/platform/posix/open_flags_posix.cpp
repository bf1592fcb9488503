/*
 * Combines POSIX open flags into the game's three ways of opening.
 */
#include "platform/open_flags.h"

#include <fcntl.h>

const int OPEN_TO_READ = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
// With O_CREAT, O_EXCL fails on an existing name (EEXIST).
const int OPEN_NEW_FILE = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
const int OPEN_NEW_PRIVATE_FILE = O_WRONLY | O_CREAT | O_EXCL;
