#include "platform/start_reason.h"

// The library starts on any Windows desktop; only its own resources refused
// stop it.
const char* library_start_reason()
{
    return "the library could not start (out of memory, or no thread to be had)";
}

// The library's configuration chooses no system on Windows that the game
// would need to name.
const char* configured_system()
{
    return "";
}

// The library writes nothing on its start in Windows.
void hold_start_words()
{
}

void let_start_words_go(bool)
{
}
