/*
 * Holds the shared close flags; signal 15 gives status 143.
 */
#include "platform/close_request.h"

std::atomic<bool> close_requested{false};
std::atomic<int> close_signal{0};

int exit_status(int status)
{
    int sig = close_signal.load();
    return sig ? 128 + sig : status;
}
