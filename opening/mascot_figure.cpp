#include "opening/mascot_figure.hpp"
namespace kuimaru::opening {
void mascot_figure(console::Operations&, int, int) {}
}  // namespace kuimaru::opening
