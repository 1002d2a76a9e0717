#pragma once
namespace app {
// The program: parses the command line, builds the scenes and runs the host.
int GameMain(int argc, char** argv);
}  // namespace app
