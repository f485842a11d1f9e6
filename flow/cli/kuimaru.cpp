// kuimaru: the start-up menu with its mascot, in a window of its own.

#include "flow/cli/start.hpp"

int main(int argc, char** argv) {
  return kuimaru::flow::start(argc, argv);
}
