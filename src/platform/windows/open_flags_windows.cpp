#include "platform/open_flags.h"

#include <fcntl.h>

// Binary, or the system would turn the bytes 13 10 into 10; nothing else of
// the POSIX flags exists here.
const int OPEN_TO_READ = O_RDONLY | O_BINARY;
const int OPEN_NEW_FILE = O_WRONLY | O_BINARY | O_CREAT | O_EXCL;
const int OPEN_NEW_PRIVATE_FILE = O_WRONLY | O_BINARY | O_CREAT | O_EXCL;
