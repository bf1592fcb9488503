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
