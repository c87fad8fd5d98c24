/*
 * Hands the command line to Main and returns its result as exit code.
 */
#include "app/App.h"

int main(int argc, char** argv) { return emberfrost::app::Main(argc, argv); }
