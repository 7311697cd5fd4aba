/*
 * Passes the command line to runTubedemo and returns its result as exit status.
 */
#include "pipedemo/tubedemo.h"

int main(int argc, char** argv) {
  return pipedemo::runTubedemo(argc, argv);
}
