#include "platform/start_reason.h"

// In a page the library needs nothing the page does not give it.
const char* library_start_reason()
{
    return "the library could not start in this page";
}

// A page has no configuration file of the library's.
const char* configured_system()
{
    return "";
}

// The library writes nothing on its start in a page.
void hold_start_words()
{
}

void let_start_words_go(bool)
{
}
