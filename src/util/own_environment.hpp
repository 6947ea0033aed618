// Environment variables the program sets for the libraries it runs itself (a
// setting of Mesa's, say): the programs it starts are given its environment
// without them.
#pragma once

#include <vector>

namespace quill {

// Sets `name` to `value` unless the environment has a value for it already,
// for this process and not the programs it starts. Changes the environment:
// call it before the process starts other threads.
void set_for_this_process(const char* name, const char* value);

// The environment for a program this one starts ("NAME=value" entries, a null
// pointer last): this process's, less what set_for_this_process set. The
// entries are the environment's own; they stay valid while it is not changed.
// Thread: any
std::vector<char*> environment_for_children();

}  // namespace quill
