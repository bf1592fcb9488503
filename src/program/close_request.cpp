/*
 * Defines the one flag shared by all threads, initially false.
 */
#include "program/close_request.h"

std::atomic<bool> close_requested{false};
