// talvor: the EHLLAPI command interpreter.
#include "interpreter/program_entry.h"

int main(int argc, char** argv) {
  return interpreter::runTalvor(argc, argv);
}
