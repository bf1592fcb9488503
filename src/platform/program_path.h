// Where the program's own file is, as the system names it: the instrument file
// is looked for beside it.
#pragma once

#include <string>

// The program's path, whatever its length and whatever bytes its folders'
// names hold. program_path_linux.cpp reads it from /proc/self/exe;
// program_path_portable.cpp asks the library.
std::string program_path();
