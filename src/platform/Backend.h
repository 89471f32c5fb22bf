#pragma once
// What the backend-neutral half of the platform layer asks of the backend that
// is built. Not for the window code: it sees only the classes of the layer.

#include <string>

namespace backend {

// Brings the window system up, with no command line of the process.
void Initialize();
void Finalize();
void SetApplicationTitle(const std::string& Title);
// Takes and dispatches messages until the main window closes, or until a
// message is taken while Application.Terminated().
void RunLoop();
// Makes the loop, running or about to run, take one more message.
void WakeLoop();

} // namespace backend
