// Handlers that the App core and the key dispatcher call but that belong to
// later parts of the user interface: the knob routes, what the keys hand on
// to (trig keys, menus, recording, patterns, chains, songs), live recording,
// scripted runs, the command-line set-up of the panel and the samples
// browser's listing. Each does nothing yet. Whoever builds one
// removes it from this file and defines it in its own library (the library
// then depends on quill_app, and quill_app on it).
#include "ui/app/app.hpp"

namespace quill {

// ---- keys the dispatcher hands on



// ---- screens, patterns, chains and songs



}  // namespace quill
